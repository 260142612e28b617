// Prints a libFuzzer dictionary for scene files: the loader's keys and every registered
// component type with its fields and operations, each as a quoted JSON string.
#include <iostream>
#include <set>
#include <string>

#include "app/engine_setup.h"

// Merges a fixed word list with the names in the game's type registry and writes them to standard
// output, one dictionary entry per line. The sorted set keeps a name once however many types share
// it, and gives the same order on each run for the same names.
int main() {
  // These words are not read from the registry, so a new loader key or prefab path has to be added
  // here by hand.
  std::set<std::string> words = {"objects",
                                 "name",
                                 "tag",
                                 "layer",
                                 "active",
                                 "static",
                                 "transform",
                                 "position",
                                 "rotation",
                                 "scale",
                                 "components",
                                 "children",
                                 "type",
                                 "isEnabled",
                                 "prefab",
                                 "overrides",
                                 "floorPlan",
                                 "target",
                                 "operation",
                                 "argument",
                                 "object",
                                 "prefabs/door",
                                 "prefabs/resident",
                                 "prefabs/burglar",
                                 "prefabs/car",
                                 "prefabs/dog",
                                 "prefabs/level_kit"};
  const auto types = burglar::CreateTypeRegistry();
  for (const engine::TypeInfo* type : types->All()) {
    words.insert(type->name);
    for (const engine::FieldInfo& field : type->fields) words.insert(field.name);
    for (const engine::OperationInfo& op : type->operations) words.insert(op.name);
  }
  // The outer quotes delimit the entry and the escaped ones belong to the token, so tag comes out
  // as "\"tag\"". Names go in unescaped and must hold no quote or backslash.
  for (const std::string& w : words) std::cout << "\"\\\"" << w << "\\\"\"\n";
  return 0;
}
