// The glTF loader on the small fixture files of tests/data/models (see make_fixtures.py there).
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/model/model_asset.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Fixed at compile time through a macro that the build must define.
const fs::path kFixtures = fs::path(BURGLAR_TEST_DATA_DIR) / "models";

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// vector, so callers check the size before they index.
std::vector<unsigned char> Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Parses text held in memory under the name broken.gltf, which the error checks expect as a
// prefix. `folder` is where relative buffer files are looked up.
engine::ModelResult Parse(const std::string& text, const fs::path& folder = {}) {
  return engine::ParseModel(
      std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()), "broken.gltf",
      folder);
}

// A failure inside this helper reports the helper's own line, so `what` has to tell which value
// was wrong.
void ExpectNear(glm::vec3 a, glm::vec3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

void ExpectNear(glm::vec4 a, glm::vec4 b, const char* what) {
  ExpectNear(glm::vec3(a), glm::vec3(b), what);
  EXPECT_NEAR(a.w, b.w, 1e-5f) << what;
}

// Runs each TEST_P once per file name given to the suite below. The binary and the text file must
// pass the same checks, so both have to load as the same model.
class FixtureFile : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    engine::ModelResult r = engine::LoadModelFile(kFixtures / GetParam(), GetParam());
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests can use
    // `model` without checking it for null.
    ASSERT_TRUE(r) << r.error;
    model = r.model;
  }
  std::shared_ptr<const engine::ModelAsset> model;
  // An ASSERT needs a function returning void, so a missing name is recorded with EXPECT and the
  // first node stands in. The test then fails without indexing with -1.
  const engine::ModelNode& Node(const char* name) const {
    int i = model->FindNode(name);
    EXPECT_GE(i, 0) << name;
    return model->nodes.at(static_cast<std::size_t>(i < 0 ? 0 : i));
  }
};

TEST_P(FixtureFile, KeepsTheNodeTreeWithItsNamesAndRestPoses) {
  ASSERT_EQ(model->roots.size(), 2u);
  EXPECT_EQ(model->nodes[static_cast<std::size_t>(model->roots[0])].name, "Figure");
  EXPECT_EQ(model->nodes[static_cast<std::size_t>(model->roots[1])].name, "Lamp");
  EXPECT_EQ(model->NodePath(model->FindNode("Arm")), "Figure/Body/Arm");
  EXPECT_EQ(model->NodePath(model->FindNode("Head")), "Figure/Body/Head");
  EXPECT_EQ(Node("Body").children.size(), 2u);
  // -1 marks a node that has no mesh.
  EXPECT_EQ(Node("Head").mesh, -1);
  // glTF's +X is the asset's left: it arrives as the engine's -X.
  ExpectNear(Node("Figure").translation, {-1, 0, 0}, "Figure");
  ExpectNear(Node("Arm").translation, {-0.6f, 0.5f, 0}, "Arm");
  ExpectNear(Node("Head").scale, {2, 2, 2}, "Head");
  // A quarter turn about +Y in the file turns +Z toward the asset's left (glTF +X), which is
  // the engine's -X.
  glm::vec3 forward = Node("Arm").rotation * glm::vec3(0, 0, 1);
  ExpectNear(forward, {-1, 0, 0}, "Arm forward");
}

TEST_P(FixtureFile, ReadsMeshesWithOutwardTrianglesAndTheirNormals) {
  ASSERT_EQ(model->meshes.size(), 2u);
  const engine::ModelPrimitive& body = model->meshes[0].primitives.at(0);
  // A box has six faces with four corners each, 24 vertices, because corners shared between faces
  // need different normals. Two triangles per face make 6 * 2 * 3 = 36 indices.
  ASSERT_EQ(body.positions.size(), 24u);
  ASSERT_EQ(body.normals.size(), 24u);
  ASSERT_EQ(body.indices.size(), 36u);
  EXPECT_TRUE(body.uvs.empty());
  for (std::size_t t = 0; t < body.indices.size(); t += 3) {
    glm::vec3 a = body.positions[body.indices[t]], b = body.positions[body.indices[t + 1]],
              c = body.positions[body.indices[t + 2]];
    // The engine's outward side is cross(b - a, c - a), as its own primitives are wound.
    glm::vec3 face = glm::normalize(glm::cross(b - a, c - a));
    // Mirroring one axis turns triangles inside out unless their winding is swapped as well;
    // comparing the face with its stored normal catches a loader that does one without the other.
    ExpectNear(face, body.normals[body.indices[t]], "winding");
    // The sum a + b + c is three times the triangle's centre, which points away from the middle of
    // a centred box.
    EXPECT_GT(glm::dot(face, a + b + c), 0.0f) << "outward, the box being centred";
  }
  EXPECT_EQ(model->meshes[1].primitives.at(0).uvs.size(), 24u);
}

TEST_P(FixtureFile, ReadsBaseColourFactorsAndTextures) {
  ASSERT_EQ(model->materials.size(), 2u);
  EXPECT_EQ(model->materials[0].name, "Red");
  ExpectNear(model->materials[0].baseColor, {0.8f, 0.1f, 0.1f, 1}, "Red");
  // -1 means that the material has no texture; otherwise the number is an index into `images`.
  EXPECT_EQ(model->materials[0].image, -1);
  EXPECT_EQ(model->materials[1].name, "Painted");
  ASSERT_EQ(model->materials[1].image, 0);
  ASSERT_EQ(model->images.size(), 1u);
  EXPECT_EQ(model->images[0].mimeType, "image/png");
  // A PNG file opens with an eight-byte signature whose second byte is the letter P, so the size
  // is checked before that byte is read.
  ASSERT_GE(model->images[0].encoded.size(), 8u);
  EXPECT_EQ(model->images[0].encoded[1], 'P');  // kept encoded, decoded only by the window
  EXPECT_EQ(model->meshes[0].primitives[0].material, 0);
  EXPECT_EQ(model->meshes[1].primitives[0].material, 1);
}

TEST_P(FixtureFile, SamplesEachChannelKind) {
  const engine::ModelClip* wave = model->FindClip("wave");
  const engine::ModelClip* hop = model->FindClip("hop");
  const engine::ModelClip* grow = model->FindClip("grow");
  // The lookups return pointers, so all three must be found before the lines below follow them.
  ASSERT_TRUE(wave && hop && grow);
  EXPECT_FLOAT_EQ(wave->length, 1.0f);
  EXPECT_FLOAT_EQ(hop->length, 1.0f);
  EXPECT_FLOAT_EQ(grow->length, 2.0f);
  ASSERT_EQ(wave->channels.size(), 1u);
  EXPECT_EQ(wave->channels[0].node, "Arm");
  EXPECT_EQ(hop->channels[0].node, "Body");
  EXPECT_EQ(grow->channels[0].node, "Head");

  // Rotation, linear: half way is an eighth turn about the file's +Z (the engine's -Z).
  const engine::ModelChannel& r = wave->channels[0];
  EXPECT_EQ(r.path, engine::ModelChannelPath::Rotation);
  glm::vec4 q = r.Sample(0.5f);
  // The sample is ordered x, y, z, w, but this constructor takes w first. Passing the components
  // straight through would give another rotation.
  glm::quat half(q.w, q.x, q.y, q.z);
  // The keys lie a quarter turn apart, so half way is 45 degrees. Mirroring X reverses the sense
  // of turning about Z, hence the axis of -Z below.
  EXPECT_NEAR(glm::degrees(glm::angle(half)), 45.0f, 1e-3f);
  ExpectNear(glm::axis(half), {0, 0, -1}, "wave axis");

  // `grow` runs from scale 1 to 3 over two seconds, so one second gives 2. `hop` is still exactly
  // 1 up at 0.99, where a linear blend towards the last key would be almost down again.
  struct Case {
    const engine::ModelChannel* channel;
    float time;
    glm::vec3 value;
  } const cases[] = {
      // Translation, step: each key holds until the next one.
      {&hop->channels[0], 0.25f, {0, 0, 0}},
      {&hop->channels[0], 0.5f, {0, 1, 0}},
      {&hop->channels[0], 0.99f, {0, 1, 0}},
      {&hop->channels[0], 1.5f, {0, 0, 0}},
      // Scale, linear, held before the first and after the last key.
      {&grow->channels[0], -1.0f, {1, 1, 1}},
      {&grow->channels[0], 1.0f, {2, 2, 2}},
      {&grow->channels[0], 5.0f, {3, 3, 3}},
  };
  // A channel sample has four components; translation and scale use the first three, and the
  // fourth is not checked.
  for (const Case& c : cases) ExpectNear(glm::vec3(c.channel->Sample(c.time)), c.value, "key");
  EXPECT_EQ(hop->channels[0].interpolation, engine::ModelInterpolation::Step);
  EXPECT_EQ(grow->channels[0].path, engine::ModelChannelPath::Scale);
}

INSTANTIATE_TEST_SUITE_P(BinaryAndText, FixtureFile,
                         ::testing::Values("figure.glb", "figure.gltf"));

// A damaged or hostile file is refused with what is wrong and where, never a crash.
TEST(ModelFile, BrokenFilesGiveAClearErrorNamingTheFile) {
  // The cases start from a file that loads, and each makes one edit to its own copy, so a refusal
  // can be traced to that edit.
  std::ifstream in(kFixtures / "figure.gltf");
  const nlohmann::json good = nlohmann::json::parse(in);
  struct Case {
    const char* name;
    // A plain function pointer is enough, as the lambdas capture nothing.
    void (*edit)(nlohmann::json&);
    const char* message;
  } const cases[] = {
      {"accessor too long", [](nlohmann::json& j) { j["accessors"][0]["count"] = 2400; },
       "accessor"},
      {"index past the vertices",
       [](nlohmann::json& j) { j["meshes"][0]["primitives"][0]["indices"] = 0; },
       "meshes[0].primitives[0].indices"},
      {"channel on a missing node",
       [](nlohmann::json& j) { j["animations"][1]["channels"][0]["target"]["node"] = 42; },
       "animations[1].channels[0]: node 42 does not exist"},
      {"cubic keys",
       [](nlohmann::json& j) {
         // A valid glTF mode, but one this loader does not support; it must say so rather than
         // sample the keys wrongly.
         j["animations"][0]["samplers"][0]["interpolation"] = "CUBICSPLINE";
       },
       "LINEAR or STEP"},
      {"a loop of children", [](nlohmann::json& j) { j["nodes"][2]["children"] = {0}; },
       "is its own ancestor"},
      {"two nodes of one name", [](nlohmann::json& j) { j["nodes"][4]["name"] = "Arm"; },
       "a second node named 'Arm'"},
      {"points instead of triangles",
       [](nlohmann::json& j) { j["meshes"][1]["primitives"][0]["mode"] = 0; }, "only triangles"},
      {"a buffer outside the model's folder",
       [](nlohmann::json& j) { j["buffers"][0]["uri"] = "../secret.bin"; }, "broken.gltf: "},
      {"an absolute buffer path",
       [](nlohmann::json& j) { j["buffers"][0]["uri"] = "/etc/hostname"; }, "broken.gltf: "},
  };
  test::TempDir dir;
  std::filesystem::create_directories(dir / "models");
  // This file exists one level above the model's folder, so the refusal of ../secret.bin cannot be
  // put down to a missing file.
  std::ofstream(dir / "secret.bin") << std::string(8000, 'x');
  for (const Case& c : cases) {
    nlohmann::json j = good;
    c.edit(j);
    engine::ModelResult r = Parse(j.dump(), dir.path() / "models");
    ASSERT_FALSE(r) << c.name;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(r.error.rfind("broken.gltf: ", 0), 0u) << c.name << ": " << r.error;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << c.name << ": " << r.error;
  }
  // An empty file, text that is not JSON, an older glTF version, and the four opening letters of a
  // binary file with nothing after them.
  for (const char* text : {"", "not json at all", "{\"asset\": {\"version\": \"1.0\"}}", "glTF"})
    EXPECT_FALSE(Parse(text)) << text;
  // The error uses the name passed as second argument, not the path on disk.
  EXPECT_NE(engine::LoadModelFile(kFixtures / "none.glb", "models/none.glb")
                .error.find("models/none.glb: cannot open"),
            std::string::npos);
  // An image in a buffer view that reaches past the end of its buffer: its bytes were read
  // from outside the buffer.
  const engine::ModelResult past =
      engine::LoadModelFile(kFixtures / "image_view_past_buffer.glb", "models/past.glb");
  ASSERT_FALSE(past);
  EXPECT_NE(past.error.find("reaches past the end of its buffer"), std::string::npos) << past.error;
}

TEST(ModelFile, ReadsABufferFileBesideTheModel) {
  // The binary chunk of the .glb is the text file's buffer.
  const std::vector<unsigned char> glb = Bytes(kFixtures / "figure.glb");
  // The chunk length is read from bytes 12 to 15, so the file must reach beyond the headers.
  ASSERT_GT(glb.size(), 20u);
  // Little-endian length of the JSON chunk, which comes first in a binary glTF file.
  const uint32_t jsonLength = glb[12] | glb[13] << 8 | glb[14] << 16 | glb[15] << 24;
  // Skips the 12-byte file header, the 8-byte header of the JSON chunk, the JSON itself and the
  // 8-byte header of the binary chunk.
  const std::size_t bin = 12 + 8 + jsonLength + 8;
  ASSERT_LT(bin, glb.size());
  test::TempDir dir;
  std::filesystem::create_directories(dir / "models/parts");
  // The temporary stream closes at the end of this statement, so the buffer file is complete
  // before the model is parsed.
  std::ofstream(dir / "models/parts/figure.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(glb.data() + bin),
             static_cast<std::streamsize>(glb.size() - bin));
  std::ifstream in(kFixtures / "figure.gltf");
  nlohmann::json j = nlohmann::json::parse(in);
  // A relative path into a subfolder is accepted and is resolved against the folder given to
  // `Parse`.
  j["buffers"][0]["uri"] = "parts/figure.bin";
  engine::ModelResult r = Parse(j.dump(), dir / "models");
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.model->meshes.size(), 2u);
}

TEST(ModelFile, EveryCutOfABinaryFileIsRefusedOrReadWithoutACrash) {
  const std::vector<unsigned char> bytes = Bytes(kFixtures / "figure.glb");
  ASSERT_GT(bytes.size(), 1000u);
  // Tries every 13th length, starting with an empty span.
  for (std::size_t n = 0; n < bytes.size(); n += 13) {
    engine::ModelResult r = engine::ParseModel(std::span(bytes.data(), n), "cut.glb");
    // A cut is allowed to load; if it is refused, the error must begin with the file's name.
    if (!r) {
      EXPECT_EQ(r.error.rfind("cut.glb: ", 0), 0u) << r.error;
    }
  }
  std::vector<unsigned char> flipped = bytes;
  // Starts at byte 20, past the file header and the first chunk header, so the damage reaches the
  // content instead of being stopped at the header. Flips pile up: each parse also sees the bytes
  // changed before it. The result is ignored, as returning at all is what counts.
  for (std::size_t i = 20; i < flipped.size(); i += 97) {
    flipped[i] ^= 0x5a;
    engine::ParseModel(flipped, "flipped.glb");
  }
}

}  // namespace
