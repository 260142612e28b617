#pragma once
// A model read from a glTF 2.0 file (.glb or .gltf): its node tree, meshes, base-colour
// materials and animation clips, in the engine's coordinates.
//
//   ModelResult r = LoadModelFile(contentDir / "models/dog.glb", "models/dog.glb");
//   if (!r) report(r.error);   // "models/dog.glb: animations[0].channels[2]: ..."
//
// glTF is right-handed with the asset's front toward +Z and its right toward -X; the engine is
// left-handed with +X right. Loading mirrors X (positions, normals, translations; rotations
// become (w, x, -y, -z)) and reverses each triangle's winding, so a model that faces +Z in its
// file faces +Z in the game, with its left and right where they belong.
//
// What is read: nodes (name, translation / rotation / scale or a matrix, children, mesh),
// triangle primitives (POSITION, NORMAL, TEXCOORD_0, indices), materials (baseColorFactor and
// baseColorTexture), images kept encoded (PNG / JPEG bytes, decoded only by the window) and
// animations with translation, rotation and scale channels, LINEAR or STEP. Skins and morph
// targets are not used. Buffers and images outside the file may only be files in the model's
// own folder (or below it); anything else is refused.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

struct ModelImage {
  std::string mimeType;                // "image/png", "image/jpeg" ("" when unknown)
  std::vector<unsigned char> encoded;  // the file's bytes, not decoded
};

struct ModelMaterial {
  std::string name;
  glm::vec4 baseColor{1.0f};  // rgba factor, 0..1
  int image = -1;             // base-colour texture image (index into images), -1 for none
};

struct ModelPrimitive {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;  // empty, or one per position (unit length)
  std::vector<glm::vec2> uvs;      // empty, or one per position
  std::vector<uint32_t> indices;   // three per triangle, each < positions.size()
  int material = -1;               // index into materials, -1 for plain white
};

struct ModelMesh {
  std::string name;
  std::vector<ModelPrimitive> primitives;
};

struct ModelNode {
  std::string name;  // unique within the model ("node<i>" for an unnamed node)
  int parent = -1;
  std::vector<int> children;
  int mesh = -1;
  glm::vec3 translation{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};

enum class ModelChannelPath : uint8_t { Translation, Rotation, Scale };
enum class ModelInterpolation : uint8_t { Linear, Step };

struct ModelChannel {
  std::string node;  // the animated node's name
  ModelChannelPath path = ModelChannelPath::Translation;
  ModelInterpolation interpolation = ModelInterpolation::Linear;
  std::vector<float> times;       // [Units: s] non-decreasing, at least one
  std::vector<glm::vec4> values;  // one per time: xyz for translation / scale, xyzw rotation
  // The value at `time` (held before the first and after the last key). Rotations come back as
  // a unit quaternion in (x, y, z, w) order.
  glm::vec4 Sample(float time) const;
};

struct ModelClip {
  std::string name;     // unique within the model ("clip<i>" for an unnamed animation)
  float length = 0.0f;  // [Units: s] the last key time
  std::vector<ModelChannel> channels;
};

class ModelAsset {
 public:
  std::string source;  // the label it was loaded under ("models/dog.glb")
  std::vector<ModelNode> nodes;
  std::vector<int> roots;  // the nodes of the file's scene that have no parent, in file order
  std::vector<ModelMesh> meshes;
  std::vector<ModelMaterial> materials;
  std::vector<ModelImage> images;
  std::vector<ModelClip> clips;

  int FindNode(std::string_view name) const;  // -1 when absent
  const ModelClip* FindClip(std::string_view name) const;
  // "Body/ArmLeft": the node's path from the model's root nodes, as scene objects name it.
  std::string NodePath(int node) const;
};

struct ModelResult {
  std::shared_ptr<const ModelAsset> model;  // null on failure
  std::string error;                        // "label: meshes[1].primitives[0]: ..."
  explicit operator bool() const { return model != nullptr; }
};

// Reads a model from the bytes of a .glb or .gltf file (told apart by the .glb magic).
// `folder` is where buffers and images named by relative URIs are looked for; empty refuses
// every URI that is not embedded.
ModelResult ParseModel(std::span<const unsigned char> bytes, const std::string& label,
                       const std::filesystem::path& folder = {});
ModelResult LoadModelFile(const std::filesystem::path& file, const std::string& label);

// True for a content path naming a model file: "models/x.glb" or "models/x.gltf".
bool IsModelFileName(std::string_view name);

}  // namespace engine
