// Every loader input the fuzzers start from, and every input that once broke a check, still
// passes the checks of tests/support/input_checks.h through the same entry points.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/input_checks.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// One test case: the folder name picks the check and the file supplies the bytes.
struct Input {
  std::string target;  // fuzz target name: "scene", "wav", ...
  fs::path file;
};
// GoogleTest finds this by argument-dependent lookup and prints the path instead of the raw bytes
// of the struct.
void PrintTo(const Input& input, std::ostream* os) {
  *os << input.file;
}

// Returns an empty string when the input passes, otherwise what went wrong. Binary formats get a
// view of the same bytes, valid only while the string lives.
std::string CheckInput(const std::string& target, const std::string& bytes) {
  const std::span<const uint8_t> raw(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (target == "scene") return test::CheckSceneText(bytes);
  if (target == "controller") return test::CheckControllerText(bytes);
  if (target == "clip") return test::CheckClipText(bytes);
  if (target == "input_script") return test::CheckInputScriptText(bytes);
  if (target == "wav") return test::CheckWavBytes(raw);
  if (target == "model") return test::CheckModelBytes(raw);
  // This check also needs a folder to work in; a fresh one for each input keeps runs apart.
  if (target == "settings") {
    test::TempDir dir;
    return test::CheckSettingsFile(raw, dir.path());
  }
  // Not empty, so a new corpus folder without a branch above fails its tests instead of passing
  // unchecked.
  return "no check for target " + target;
}

// Seeds in fuzz/corpus/<target>/ and kept inputs in tests/data/robust/<target>/.
std::vector<Input> AllInputs() {
  const fs::path data = BURGLAR_TEST_DATA_DIR;
  // Two levels up from the data folder: /r/tests/data gives /r/fuzz/corpus.
  const fs::path roots[] = {data.parent_path().parent_path() / "fuzz" / "corpus", data / "robust"};
  std::vector<Input> out;
  for (const fs::path& root : roots) {
    // With an error code a missing root gives an empty loop instead of an exception while the
    // tests are being registered.
    std::error_code ec;
    for (const auto& folder : fs::directory_iterator(root, ec)) {
      if (!folder.is_directory()) continue;
      for (const auto& file : fs::directory_iterator(folder.path(), ec)) {
        if (file.is_regular_file()) out.push_back({folder.path().filename().string(), file.path()});
      }
    }
  }
  // Directory order is unspecified; sorting keeps the test order the same between runs.
  std::sort(out.begin(), out.end(), [](const Input& a, const Input& b) { return a.file < b.file; });
  return out;
}

class LoaderInput : public ::testing::TestWithParam<Input> {};

TEST_P(LoaderInput, PassesItsChecks) {
  const Input& input = GetParam();
  EXPECT_EQ(CheckInput(input.target, test::ReadFile(input.file)), "") << input.file;
}

INSTANTIATE_TEST_SUITE_P(
    KeptInputs, LoaderInput, ::testing::ValuesIn(AllInputs()),
    [](const ::testing::TestParamInfo<Input>& param_info) {
      // robust/wav/a-b.bin becomes "robust_wav_a_b", as GoogleTest allows only letters, digits and
      // underscores. Names must be unique, so two files in one folder may not differ only in
      // extension or in replaced characters.
      std::string name = param_info.param.file.parent_path().parent_path().filename().string() +
                         "_" + param_info.param.target + "_" +
                         param_info.param.file.stem().string();
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// Guards against folders that AllInputs skipped silently: each target needs at least one file
// under either root.
TEST(LoaderInputs, AreThere) {
  std::vector<std::string> targets;
  for (const Input& input : AllInputs()) targets.push_back(input.target);
  for (const char* target :
       {"scene", "controller", "clip", "input_script", "wav", "settings", "model"})
    EXPECT_NE(std::find(targets.begin(), targets.end(), target), targets.end()) << target;
}

}  // namespace
