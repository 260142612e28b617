// `burglar check-content` over the real content and over copies of it with one fault each.
#include "app/check_content.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/content_rules.h"
#include "tests/support/game_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The status stays -1 until the check has returned, so it cannot be mistaken for a real result of
// 0 or 1.
struct Checked {
  int status = -1;
  std::string out;
};

// Joins normal output and errors into one text, so the tests do not depend on which stream a
// problem is written to.
Checked Check(const fs::path& content) {
  std::ostringstream out, err;
  Checked c;
  c.status = burglar::RunCheckContent(content, out, err);
  c.out = out.str() + err.str();
  test::ResetGameStatics();  // the check loads levels live, which publishes their controller
  return c;
}

// Throws when the file is missing or is not valid JSON, which fails the test at once instead of
// editing an empty document.
Json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return Json::parse(in);
}
void WriteJson(const fs::path& file, const Json& j) {
  std::ofstream(file) << j.dump(1);
}

// The top-level object of a scene file with that name (or prefab instance of that prefab).
Json& Top(Json& scene, const std::string& nameOrPrefab) {
  // Returns a reference into the scene, so what a case changes through it ends up in the file.
  // Adding to or removing from the same array can make the reference invalid.
  for (Json& o : scene["objects"])
    if (o.value("name", "") == nameOrPrefab || o.value("prefab", "") == nameOrPrefab) return o;
  // A name that is no longer in the content stops the case here, instead of letting it run on
  // without its fault.
  throw std::runtime_error("no top-level " + nameOrPrefab);
}
// Looks for loot by its prefab among the direct children of HiddenObject, so a case can rename the
// piece it finds.
Json& Loot(Json& scene, const std::string& prefab) {
  for (Json& o : Top(scene, "HiddenObject")["children"])
    if (o.value("prefab", "") == prefab) return o;
  throw std::runtime_error("no loot " + prefab);
}
// These are the children of the first object under Driveway, the car that the check searches for
// the twin of each large item.
Json& Twins(Json& scene) {
  return Top(scene, "Driveway")["children"][0]["children"];
}
// The "." entry overrides the root of the prefab instance. Indexing with [] creates keys that are
// missing, so this also works for a resident whose scene has no such override yet.
Json& ResidentFields(Json& scene, const std::string& name) {
  return Top(scene, name)["overrides"]["."]["components"]["NpcController"];
}

// One fault, made in a single file. The expected text is only a part of the output, so a case may
// leave out the file name or the end of a message.
struct FaultCase {
  const char* label;
  const char* file;                 // relative to the content folder
  std::function<void(Json&)> edit;  // null: the file is removed
  const char* expected;
};

const FaultCase kFaults[] = {
    {"LargeItemWithoutTwin", "scenes/level2.json", [](Json& s) { Twins(s).clear(); },
     R"(scenes/level2.json: object 'HiddenObject/Television': "Car_01" needs a direct child "Television")"},
    {"LargeItemWithoutLot", "scenes/level2.json",
     [](Json& s) {
       // The loot and its twin on the car are renamed together. With only one of them renamed, the
       // rule about twins would be broken as well; this way just the missing auction lot is left
       // to report.
       Loot(s, "prefabs/loot/television")["name"] = "Toaster";
       Twins(s)[0]["name"] = "Toaster";
     },
     R"(object 'HiddenObject/Toaster': the auction screen has no lot named "Toaster")"},
    {"LargeItemNamedLikeAStoredKey", "scenes/level2.json",
     [](Json& s) {
       // Both are renamed again to keep the pair matched. A large item's name is also its key in
       // the save, so a name already used there would make two values share one entry.
       Loot(s, "prefabs/loot/television")["name"] = "LevelFake";
       Twins(s)[0]["name"] = "LevelFake";
     },
     R"(object 'HiddenObject/LevelFake': a large item's name is its stored key; "LevelFake" is taken)"},
    {"LootOffTheNavigationMesh", "scenes/level1.json",
     [](Json& s) {
       // The new piece is put far from the house at (40, 0, 40). It has no name of its own here,
       // and the report calls it Vase.
       Top(s, "HiddenObject")["children"].push_back(
           {{"prefab", "prefabs/loot/vase"}, {"transform", {{"position", {40, 0, 40}}}}});
     },
     "object 'HiddenObject/Vase': no path on the navigation mesh from the burglar's start"},
    {"NoArrow", "scenes/level1.json",
     [](Json& s) {
       // The arrow is switched off and not removed, which shows that an inactive object does not
       // count as present.
       Top(s, "prefabs/level_kit")["overrides"]["arrow"] = {{"active", false}};
     },
     R"(scenes/level1.json: no active object named "arrow")"},
    {"BurglarOutsideTheCar", "scenes/level1.json",
     [](Json& s) {
       Top(s, "prefabs/level_kit")["overrides"]["Burglar"]["transform"]["position"] = {-3, 0, 2};
     },
     "the burglar does not start inside the car's volume"},
    {"ResidentWithoutBurglar", "scenes/level1.json",
     [](Json& s) { ResidentFields(s, "Resident1")["Player"] = nullptr; },
     "object 'Resident1': field Player (the burglar) is not set"},
    {"FewerWaitsThanWaypoints", "scenes/level1.json",
     [](Json& s) {
       // Two waits are fewer than this resident's waypoints, and each waypoint needs one.
       ResidentFields(s, "Resident1")["time"] = {1, 2};
     },
     "object 'Resident1': time needs a wait for every waypoint"},
    {"ResidentStartsOnHisFirstWaypoint", "scenes/level1.json",
     [](Json& s) {
       // The position is read from the waypoint and not written as numbers, so the case keeps
       // working when that waypoint is moved in the scene.
       Top(s, "Resident1")["transform"]["position"] =
           Top(s, "Resident1Patrol")["children"][0]["transform"]["position"];
     },
     R"(object 'Resident1': starts inside the volume of his first waypoint "W1", so he never sets off)"},
    {"ResidentStartsInADevice", "scenes/level2.json",
     [](Json& s) {
       // This and the next two cases use fixed coordinates that fall inside a volume of the real
       // level: the tap here, then the armchair, then the car. If one of those is moved in the
       // content, its case needs a new position.
       Top(s, "Resident2")["transform"]["position"] = {6, 0, 3};
     },
     R"(scenes/level2.json: object 'Resident2': the "bot" sphere of Resident2 starts inside the device volume "Tap")"},
    {"ResidentStartsInLoot", "scenes/level4.json",
     [](Json& s) {
       Top(s, "Resident1")["transform"]["position"] = {-6, 0, 4};
     },
     R"(scenes/level4.json: object 'Resident1': the "bot" sphere of Resident1 starts inside the loot volume "HiddenObject/Armchair")"},
    {"ResidentStartsInTheCar", "scenes/level1.json",
     [](Json& s) {
       Top(s, "Resident1")["transform"]["position"] = {-3, 0, -4.1};
     },
     R"(object 'Resident1': the "bot" sphere of Resident1 starts inside the car volume "Driveway/Car_01/Volume")"},
    {"DeviceWithoutResident", "scenes/level2.json",
     [](Json& s) {
       // The field is set to null in the instance's override, so the prefab stays as it is and
       // only this one device loses its resident.
       Top(s, "prefabs/device_water")["overrides"]["."]["components"]["InteractionObjects"]["bot"] =
           nullptr;
     },
     "object 'Tap': field bot (the resident it lures) is not set"},
    {"MissingPlayedClip", "resources/Sounds/car_goOn.wav", nullptr,
     "resources/Sounds/car_goOn.wav: no clip file for a sound the game plays"},
    {"MalformedScene", "scenes/level4.json", [](Json& s) { s["objects"][0]["colour"] = 1; },
     "scenes/level4.json: line 4, column 4: objects[0].colour: field 'colour': unknown key"},
    {"FlatBoxCollider", "scenes/level1.json",
     [](Json& s) {
       // One side of zero is enough to be refused, even though the other two are valid.
       s["objects"].push_back(
           {{"name", "Flat"}, {"components", {{{"type", "BoxCollider"}, {"size", {0, 1, 1}}}}}});
     },
     "scenes/level1.json: object 'Flat': a box collider's size (0, 1, 1) must be above zero"},
    {"NegativeSphereRadius", "scenes/level1.json",
     [](Json& s) {
       s["objects"].push_back(
           {{"name", "Ball"}, {"components", {{{"type", "SphereCollider"}, {"radius", -1}}}}});
     },
     "object 'Ball': a sphere collider's radius -1 must be above zero"},
    {"ZeroCapsuleRadius", "scenes/level1.json",
     [](Json& s) {
       // Only the radius is given here; the height of 2 in the message is the collider's default.
       s["objects"].push_back(
           {{"name", "Pill"}, {"components", {{{"type", "CapsuleCollider"}, {"radius", 0}}}}});
     },
     "object 'Pill': a capsule collider's radius 0 and height 2 must be above zero"},
    {"TwoCarsByOneName", "scenes/level1.json",
     [](Json& s) {
       // Adds a second active object under the car's name. The game looks the car up by name and
       // gets one of them, so the check must count them.
       s["objects"].push_back(
           {{"name", "Car_01"}, {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}}}}});
     },
     R"(2 active objects are named "Car_01" (the getaway car); the game finds only one)"},
};

class CheckContentFault : public testing::TestWithParam<FaultCase> {};

// Works on a full copy of the content, so the real files stay as they are and each case starts
// from the same state with just its own fault added.
TEST_P(CheckContentFault, IsReportedWithFileAndObject) {
  const FaultCase& c = GetParam();
  test::TempDir dir;
  const fs::path content = dir / "content";
  fs::copy(BURGLAR_CONTENT_DIR, content, fs::copy_options::recursive);
  if (c.edit) {
    Json j = ReadJson(content / c.file);
    c.edit(j);
    WriteJson(content / c.file, j);
  } else {
    fs::remove(content / c.file);
  }
  const Checked r = Check(content);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
  // Problems must be named by their path inside the content folder; the temporary folder's own
  // path may not show up anywhere in the output.
  EXPECT_EQ(r.out.find(dir.path().string()), std::string::npos) << "named from the content folder";
}

INSTANTIATE_TEST_SUITE_P(Content, CheckContentFault, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<FaultCase>& param_info) {
                           // The label becomes part of the test's name, so it must be unique in
                           // the table and hold only letters, digits and underscores.
                           return param_info.param.label;
                         });

// Faults of models and of the clips controllers play: each case changes a copy of the content.
struct ModelFault {
  const char* label;
  // A plain function pointer, so the lambdas in the table cannot capture anything. It gets the
  // whole folder, because some of these faults need changes in several files.
  void (*edit)(const fs::path& content);
  const char* expected;
};

// The dog's controller plays `clip` in its first state.
void DogPlays(const fs::path& content, const std::string& clip) {
  // Changes only the clip's name in the controller. Whether a model provides that clip is left to
  // the caller, which is how one case gets a clip that nothing provides.
  Json c = ReadJson(content / "anim/dog.controller.json");
  c["states"][0]["clip"] = clip;
  WriteJson(content / "anim/dog.controller.json", c);
}

const ModelFault kModelFaults[] = {
    {"ModelFileThatDoesNotLoad",
     [](const fs::path& content) { std::ofstream(content / "models/figure.glb") << "glTF?"; },
     "models/figure.glb: "},
    {"ClipThatNoModelProvides", [](const fs::path& content) { DogPlays(content, "dog_wag"); },
     "plays clip 'dog_wag', which no model on the object or below it provides"},
    {"ModelWithoutTheNodesItsClipsAnimate",
     [](const fs::path& content) {
       // A file of shared clips whose "wag" moves a "Wing" that the dog's model lacks.
       Json clips = ReadJson(fs::path(BURGLAR_TEST_DATA_DIR) / "models/figure.gltf");
       // Renaming the node makes the clip animate something the dog does not have. The clip gets
       // the name "wag" and its file is listed in the dog's Model component, so the search for the
       // clip succeeds and only the missing node is left to report.
       clips["nodes"][2]["name"] = "Wing";
       clips["animations"][0]["name"] = "wag";
       WriteJson(content / "models/tail.gltf", clips);
       Json dog = ReadJson(content / "prefabs/dog.json");
       dog["components"].push_back(
           {{"type", "Model"}, {"file", "models/figure.glb"}, {"clips", {"models/tail.gltf"}}});
       WriteJson(content / "prefabs/dog.json", dog);
       // The controller has to play the clip too, so that it is one of the played clips whose
       // nodes are checked.
       DogPlays(content, "wag");
     },
     "models/tail.gltf: clip 'wag' animates node 'Wing', which no model on the object or below "
     "it has"},
    {"AuctionLotWithoutItsModel",
     [](const fs::path& content) {
       // The lots' turn and rest come from their items' models, like every other clip.
       Json auction = ReadJson(content / "resources/prefabs/auction.json");
       // Only the first lot loses its children. The model that provided its clips goes with them,
       // while the controller that plays them stays.
       for (Json& child : auction["children"])
         if (child["name"] == "Lots") child["children"][0].erase("children");
       WriteJson(content / "resources/prefabs/auction.json", auction);
     },
     "plays clip 'lot_hide', which no model on the object or below it provides"},
};

class CheckModelFault : public testing::TestWithParam<ModelFault> {};

TEST_P(CheckModelFault, IsReportedWithTheFileAndTheClipOrNode) {
  test::TempDir dir;
  const fs::path content = dir / "content";
  fs::copy(BURGLAR_CONTENT_DIR, content, fs::copy_options::recursive);
  GetParam().edit(content);
  const Checked r = Check(content);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find(GetParam().expected), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Content, CheckModelFault, testing::ValuesIn(kModelFaults),
                         [](const testing::TestParamInfo<ModelFault>& param_info) {
                           return param_info.param.label;
                         });

// A played clip whose file is there but does not decode is reported, not only a missing one.
TEST(CheckContent, ADamagedPlayedClipIsReported) {
  test::TempDir dir;
  const fs::path content = dir / "content";
  fs::copy(BURGLAR_CONTENT_DIR, content, fs::copy_options::recursive);
  // The clip is overwritten under its own name, so the search for the file succeeds and only
  // decoding can fail.
  std::ofstream(content / "resources/Sounds/car_goOn.wav", std::ios::binary | std::ios::trunc)
      << "RIFF\x10\0\0\0WAVEdata";
  const Checked r = Check(content);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("resources/Sounds/car_goOn.wav: the clip does not decode"),
            std::string::npos)
      << r.out;
}

// A fault in a prefab that every level includes is told once, with the files it fails, and a
// number too large to hold is told with its line and field.
TEST(CheckContent, APrefabFaultIsToldOnceWithTheFilesThatIncludeIt) {
  // The prefab is edited as text and not through Json. The expected lines and columns are those of
  // the file as it is laid out, which writing it out again would change, and 1e999 does not fit in
  // the double that Json would hold it in.
  const struct {
    const char* find;
    const char* replace;
    const char* expected;
  } cases[] = {
      {R"("type": "BoxCollider")", R"("type": "BoxColliderX")",
       "prefabs/door.json: line 8, column 31: children[0].components[0].type: object 'Door/Hinge': "
       "unknown component type 'BoxColliderX' (included from scenes/level1.json, "},
      {R"("size": [1.7, 2.2, 0.08])", R"("size": [1e999, 2.2, 0.08])",
       "prefabs/door.json: line 8, column 55: field 'size': the number 1e999 is too large to hold "
       "(included from scenes/level1.json, "},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    const fs::path content = dir / "content";
    fs::copy(BURGLAR_CONTENT_DIR, content, fs::copy_options::recursive);
    std::string text = test::ReadFile(content / "prefabs/door.json");
    const size_t at = text.find(c.find);
    // Stops the case when the door's text has changed and there is nothing left to replace;
    // otherwise the check would run on content without the fault.
    ASSERT_NE(at, std::string::npos) << c.find;
    text.replace(at, std::string(c.find).size(), c.replace);
    std::ofstream(content / "prefabs/door.json", std::ios::trunc) << text;
    const Checked r = Check(content);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
    // The comma after level1.json in the expected text shows that more than one scene includes the
    // door, and still the count must be 1: the same fault is not told again for each scene.
    EXPECT_NE(r.out.find("1 problem found"), std::string::npos) << r.out;
  }
}

// The fault cases rely on this one. They expect status 1 after a single change, which proves
// little unless the content gives 0 without it. It reads the real folder and not a copy.
TEST(CheckContent, TheGamesContentIsClean) {
  const Checked r = Check(BURGLAR_CONTENT_DIR);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("content ok"), std::string::npos) << r.out;
}

TEST(CheckContent, TakesARelativeContentFolderFromTheWorkingDirectory) {
  // Worked out from the directory the test runs in, so it holds wherever the test is started.
  const fs::path relative = fs::relative(BURGLAR_CONTENT_DIR, fs::current_path());
  ASSERT_TRUE(relative.is_relative());
  const Checked r = Check(relative);
  EXPECT_EQ(r.status, 0) << r.out;
}

}  // namespace
