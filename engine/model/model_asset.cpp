/*
 * Turns the bytes of a glTF file, text or binary, into a ModelAsset in the engine's axes, and
 * samples its animation channels. ParseModel lets tinygltf do the parsing, with callbacks that
 * keep file access inside the model's folder and leave images encoded. The Read functions then
 * copy the result into the asset, checking indices, counts and ranges on the way; a problem is
 * thrown as a Failure, which ParseModel turns into an error text. CopyViewImages must run before
 * ReadMaterials, which copies the image bytes, and ReadNodes before ReadClips, which takes node
 * names from the asset.
 */
#include "engine/model/model_asset.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>

#include <fmt/format.h>
#include <tiny_gltf.h>
#include <glm/gtx/matrix_decompose.hpp>

namespace engine {

namespace {

namespace fs = std::filesystem;

// 64 MiB for each file by itself, so a model with several buffers can add up to more. The limit
// also lets ParseModel narrow the size to unsigned int without loss.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;  // a model or one of its buffers

// Thrown by the readers and caught in ParseModel, which joins the parts as "where: what". It does
// not derive from std::exception, so a reader called outside that try block needs its own handler.
struct Failure {
  std::string where;
  std::string what;
};

// ---- files outside the model: only inside its folder ----

struct Folder {
  fs::path given;  // as the caller named it, empty for "refuse every file"
  // Weakly canonical, found when a file is first asked for (most models name none); empty when
  // every file is refused.
  std::optional<fs::path> root;
  // Resolves the folder once and keeps the answer. A failure is kept too, as an empty path, which
  // Inside takes as "refuse".
  const fs::path& Root() {
    if (!root) {
      std::error_code ec;
      root = given.empty() ? fs::path() : fs::weakly_canonical(given, ec);
      if (ec) root->clear();
    }
    return *root;
  }
};

// Returns the resolved path if `file` is a regular file below the folder, else nothing. Both paths
// are resolved first, so ".." and symbolic links are judged by where they lead.
std::optional<fs::path> Inside(const std::string& file, Folder& folder) {
  const fs::path& root = folder.Root();
  // Calls that take C strings stop at a zero byte, so the name checked and the name opened could
  // otherwise differ.
  if (root.empty() || file.empty() || file.find('\0') != std::string::npos) return std::nullopt;
  std::error_code ec;
  fs::path real = fs::weakly_canonical(fs::path(file), ec);
  if (ec) return std::nullopt;
  // Compares whole path components, not characters: with the root /content/models,
  // /content/models2/a.bin fails at "models2", though the text begins the same. The file is inside
  // only if the root's components are used up.
  auto [end, _] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
  if (end != root.end()) return std::nullopt;
  if (!fs::is_regular_file(real, ec)) return std::nullopt;
  return real;
}

// `user` is the Folder that ParseModel registers. A file outside it is reported as absent, the
// same as one that does not exist.
bool FileExists(const std::string& file, void* user) {
  return Inside(file, *static_cast<Folder*>(user)).has_value();
}

// The name comes back as it is, so '~' and environment variables in a model's file names are not
// expanded.
std::string ExpandFilePath(const std::string& file, void*) {
  return file;
}

// Checks the path again through Inside instead of relying on an earlier FileExists call, and opens
// the resolved path, not the name as given.
bool ReadWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& file,
                   void* user) {
  std::optional<fs::path> real = Inside(file, *static_cast<Folder*>(user));
  if (!real) {
    if (err) *err += "refused to read '" + file + "': not a file in the model's folder\n";
    return false;
  }
  std::error_code ec;
  // On an error file_size returns the largest possible value, so a file whose size cannot be found
  // ends up here as well.
  if (fs::file_size(*real, ec) > kMaxFileBytes || ec) {
    if (err) *err += "'" + file + "' is too large\n";
    return false;
  }
  const std::uintmax_t size = fs::file_size(*real, ec);
  std::ifstream in(*real, std::ios::binary);
  if (!in || ec) return false;
  out->resize(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(out->size()));
  // A short read, for instance of a file that shrank after its size was taken, counts as a failure
  // rather than leaving zeros at the end.
  return static_cast<std::uintmax_t>(in.gcount()) == size;
}

bool WriteWholeFile(std::string* err, const std::string&, const std::vector<unsigned char>&,
                    void*) {
  if (err) *err += "models are never written\n";
  return false;
}

// Images stay encoded: headless runs never decode them, the window does when it draws.
// The bytes of an image kept in a buffer view are not read here: the loader hands them over
// without checking the view against its buffer, so they are copied by CopyViewImages once the
// view has been checked.
bool KeepImageBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                    const unsigned char* bytes, int size, void*) {
  // No decoder runs, so there are no dimensions to give; as_is marks the bytes as still in their
  // file format.
  image->width = image->height = 0;
  image->as_is = true;
  if (image->bufferView >= 0) return true;
  // A negative size would put the end of the range below before its start.
  if (size < 0) return false;
  image->image.assign(bytes, bytes + size);
  return true;
}

// Copies the bytes of each image kept in a buffer view; an empty string when all lie inside
// their buffers, else what is wrong.
std::string CopyViewImages(tinygltf::Model& m) {
  for (std::size_t i = 0; i < m.images.size(); ++i) {
    tinygltf::Image& image = m.images[i];
    // Images with bytes of their own were already filled by KeepImageBytes.
    if (image.bufferView < 0) continue;
    const auto where = fmt::format("images[{}]", i);
    if (static_cast<std::size_t>(image.bufferView) >= m.bufferViews.size())
      return fmt::format("{}: buffer view {} does not exist", where, image.bufferView);
    const tinygltf::BufferView& view = m.bufferViews[static_cast<std::size_t>(image.bufferView)];
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= m.buffers.size())
      return fmt::format("{}: buffer {} does not exist", where, view.buffer);
    const std::vector<unsigned char>& data = m.buffers[static_cast<std::size_t>(view.buffer)].data;
    // Subtracting instead of adding offset and length avoids a sum that wraps around. In a buffer
    // of 100 bytes, offset 90 with length 20 fails because 20 is more than the 10 left; the first
    // test keeps the subtraction from going below zero.
    if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset)
      return fmt::format("{}: buffer view {} reaches past the end of its buffer", where,
                         image.bufferView);
    const auto first = data.begin() + static_cast<std::ptrdiff_t>(view.byteOffset);
    image.image.assign(first, first + static_cast<std::ptrdiff_t>(view.byteLength));
  }
  return {};
}

// ---- accessors ----

int ComponentCount(int type) {
  switch (type) {
    case TINYGLTF_TYPE_SCALAR:
      return 1;
    case TINYGLTF_TYPE_VEC2:
      return 2;
    case TINYGLTF_TYPE_VEC3:
      return 3;
    case TINYGLTF_TYPE_VEC4:
      return 4;
    // Matrix types end here too; View takes 0 as "unknown element type".
    default:
      return 0;
  }
}

// Size of one component, or 0 for a type not listed, which View refuses before it divides by a
// stride made from it.
int ComponentBytes(int componentType) {
  switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
    case TINYGLTF_COMPONENT_TYPE_BYTE:
      return 1;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
    case TINYGLTF_COMPONENT_TYPE_SHORT:
      return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
      return 4;
    default:
      return 0;
  }
}

// Places in the file ("meshes[1].primitives[0].attributes.POSITION") are put into words only
// when something is wrong there: `what` is called for the text.
using What = std::function<std::string()>;

// The bytes of each element of accessor `index`, checked against its buffer.
struct ElementView {
  // Points into the tinygltf model's buffer, so the view must not outlive that model or a change
  // to its buffers.
  const unsigned char* first = nullptr;
  // Bytes from the start of one element to the start of the next; at least the element's size, and
  // more where attributes are interleaved.
  std::size_t stride = 0;
  std::size_t count = 0;
  int componentType = 0;
  int components = 0;
};

// Follows accessor, buffer view and buffer, checking each link before using it. `what` names the
// place that refers to the accessor and is used only when the index is bad; later problems are
// reported against the accessor itself.
ElementView View(const tinygltf::Model& m, int index, const What& what) {
  if (index < 0 || static_cast<std::size_t>(index) >= m.accessors.size())
    throw Failure{what(), fmt::format("accessor {} does not exist", index)};
  const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
  // Converts to text only when a Failure is built from it, so a good accessor costs no formatting.
  struct {
    int index;
    operator std::string() const { return fmt::format("accessors[{}]", index); }
  } const where{index};
  if (a.sparse.isSparse) throw Failure{where, "sparse accessors are not supported"};
  ElementView v;
  v.componentType = a.componentType;
  v.components = ComponentCount(a.type);
  v.count = a.count;
  const int bytes = ComponentBytes(a.componentType);
  if (v.components == 0 || bytes == 0) throw Failure{where, "unknown element type"};
  // Later code relies on at least one element: count - 1 below must not wrap, and ReadClips takes
  // the last key time.
  if (a.count == 0) throw Failure{where, "has no elements"};
  if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= m.bufferViews.size())
    throw Failure{where, "names no buffer view"};
  const tinygltf::BufferView& bv = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
  if (bv.buffer < 0 || static_cast<std::size_t>(bv.buffer) >= m.buffers.size())
    throw Failure{where, "its buffer view names no buffer"};
  const std::vector<unsigned char>& data = m.buffers[static_cast<std::size_t>(bv.buffer)].data;
  const std::size_t element = static_cast<std::size_t>(bytes) * v.components;
  // A stride of 0 means that the elements are packed one after another.
  v.stride = bv.byteStride ? bv.byteStride : element;
  if (v.stride < element) throw Failure{where, "its buffer view's stride is below one element"};
  if (bv.byteOffset > data.size() || bv.byteLength > data.size() - bv.byteOffset)
    throw Failure{where, "its buffer view runs past the end of the buffer"};
  // Bytes left in the view after the accessor's offset; an offset past the view gives 0, which is
  // less than one element and so fails below.
  const std::size_t room = a.byteOffset <= bv.byteLength ? bv.byteLength - a.byteOffset : 0;
  // The last element needs only its own bytes, not a full stride. With 44 bytes of room, 12-byte
  // elements and a stride of 32, (44 - 12) / 32 = 1, so count may be at most 2. Dividing avoids a
  // product of count and stride that could overflow.
  if (room < element || (a.count - 1) > (room - element) / v.stride)
    throw Failure{where, "runs past the end of its buffer view"};
  v.first = data.data() + bv.byteOffset + a.byteOffset;
  return v;
}

// Copies the bytes instead of casting the pointer, because an element may start at an address not
// aligned for a float.
float ReadFloat(const unsigned char* p) {
  float f;
  std::memcpy(&f, p, sizeof f);
  return f;
}

// Returns the values as one flat list with the stride removed: element i starts at i * components.
// Only float accessors are taken; integer encodings are refused.
std::vector<float> ReadFloats(const tinygltf::Model& m, int index, int components,
                              const What& what) {
  ElementView v = View(m, index, what);
  if (v.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || v.components != components)
    throw Failure{what(), fmt::format("expected {} float{} per element", components,
                                      components == 1 ? "" : "s")};
  std::vector<float> out;
  out.reserve(v.count * static_cast<std::size_t>(components));
  for (std::size_t i = 0; i < v.count; ++i)
    for (int c = 0; c < components; ++c) {
      float f = ReadFloat(v.first + i * v.stride + static_cast<std::size_t>(c) * 4);
      // NaN would slip through later comparisons, such as the order check on key times, since each
      // comparison with it is false.
      if (!std::isfinite(f)) throw Failure{what(), fmt::format("element {} is not finite", i)};
      out.push_back(f);
    }
  return out;
}

// Widens each index to 32 bits. Whether it names an existing vertex is checked by ReadPrimitive,
// which knows the vertex count.
std::vector<uint32_t> ReadIndices(const tinygltf::Model& m, int index, const What& what) {
  ElementView v = View(m, index, what);
  if (v.components != 1) throw Failure{what(), "expected one index per element"};
  std::vector<uint32_t> out;
  out.reserve(v.count);
  for (std::size_t i = 0; i < v.count; ++i) {
    const unsigned char* p = v.first + i * v.stride;
    switch (v.componentType) {
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        out.push_back(*p);
        break;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t s;
        std::memcpy(&s, p, sizeof s);
        out.push_back(s);
        break;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        uint32_t u;
        std::memcpy(&u, p, sizeof u);
        out.push_back(u);
        break;
      }
      // View guarantees at least one element, so a wrong type always gets here and cannot pass as
      // an empty list.
      default:
        throw Failure{what(), "indices must be unsigned bytes, shorts or ints"};
    }
  }
  return out;
}

// ---- conversion to the engine's left-handed axes ----

glm::vec3 Mirror(glm::vec3 v) {
  // Flipping x changes the handedness. Positions, normals and translations go through here; scales
  // do not, because a factor along x is the same on either side of the mirror.
  return {-v.x, v.y, v.z};
}
// The rotation that matches the mirrored axes: turns about x stay, turns about y and z reverse. A
// quarter turn about y takes +z to +x; with y negated it takes +z to -x, the mirror image of that.
glm::quat Mirror(glm::quat q) {
  return {q.w, q.x, -q.y, -q.z};
}

// In the result, normals and uvs are either empty or as many as the positions, and the indices
// come in threes that each name an existing vertex.
ModelPrimitive ReadPrimitive(const tinygltf::Model& m, const tinygltf::Primitive& p,
                             const What& place) {
  // The returned function refers to `place`, so it must be used before ReadPrimitive returns.
  auto at = [&](const char* member) -> What {
    return [&place, member] { return place() + member; };
  };
  if (p.mode != TINYGLTF_MODE_TRIANGLES)
    throw Failure{place(), fmt::format("mode {}: only triangles (4) are drawn", p.mode)};
  auto position = p.attributes.find("POSITION");
  if (position == p.attributes.end()) throw Failure{place(), "has no POSITION"};
  ModelPrimitive out;
  std::vector<float> f = ReadFloats(m, position->second, 3, at(".attributes.POSITION"));
  out.positions.reserve(f.size() / 3);
  for (std::size_t i = 0; i + 2 < f.size(); i += 3)
    out.positions.push_back(Mirror(glm::vec3(f[i], f[i + 1], f[i + 2])));
  if (auto n = p.attributes.find("NORMAL"); n != p.attributes.end()) {
    f = ReadFloats(m, n->second, 3, at(".attributes.NORMAL"));
    if (f.size() != out.positions.size() * 3)
      throw Failure{place() + ".attributes.NORMAL", "count differs from POSITION's"};
    out.normals.reserve(out.positions.size());
    for (std::size_t i = 0; i + 2 < f.size(); i += 3) {
      glm::vec3 normal = Mirror(glm::vec3(f[i], f[i + 1], f[i + 2]));
      float length = glm::length(normal);
      // A normal of almost no length cannot be scaled to 1 without dividing by nearly zero, so it
      // becomes straight up instead.
      out.normals.push_back(length > 1e-8f ? normal / length : glm::vec3(0, 1, 0));
    }
  }
  if (auto uv = p.attributes.find("TEXCOORD_0"); uv != p.attributes.end()) {
    f = ReadFloats(m, uv->second, 2, at(".attributes.TEXCOORD_0"));
    if (f.size() != out.positions.size() * 2)
      throw Failure{place() + ".attributes.TEXCOORD_0", "count differs from POSITION's"};
    for (std::size_t i = 0; i + 1 < f.size(); i += 2) out.uvs.emplace_back(f[i], f[i + 1]);
  }
  if (p.indices >= 0) {
    out.indices = ReadIndices(m, p.indices, at(".indices"));
    for (std::size_t i = 0; i < out.indices.size(); ++i)
      if (out.indices[i] >= out.positions.size())
        throw Failure{place() + ".indices", fmt::format("index {} at {} is past the {} vertices",
                                                        out.indices[i], i, out.positions.size())};
  } else {
    // Without indices the vertices are used in file order, 0, 1, 2 and so on, so the checks and
    // the winding swap below serve both cases.
    out.indices.resize(out.positions.size());
    for (uint32_t i = 0; i < out.positions.size(); ++i) out.indices[i] = i;
  }
  if (out.indices.size() % 3 != 0)
    throw Failure{place(),
                  fmt::format("{} indices do not make whole triangles", out.indices.size())};
  // Mirroring turned every triangle inside out; turn it back.
  for (std::size_t i = 0; i + 2 < out.indices.size(); i += 3)
    std::swap(out.indices[i + 1], out.indices[i + 2]);
  if (p.material >= 0 && static_cast<std::size_t>(p.material) >= m.materials.size())
    throw Failure{place(), fmt::format("material {} does not exist", p.material)};
  // -1 is kept and means no material.
  out.material = p.material;
  return out;
}

// A matrix, when present, is used alone and the separate parts are ignored. Parts the file leaves
// out keep the values `out` already has.
void ReadNodeTransform(const tinygltf::Node& n, ModelNode& out, const What& where) {
  auto finite = [&](const std::vector<double>& v) {
    for (double d : v)
      if (!std::isfinite(d)) throw Failure{where(), "transform values must be finite"};
  };
  if (!n.matrix.empty()) {
    if (n.matrix.size() != 16) throw Failure{where() + ".matrix", "expected 16 numbers"};
    finite(n.matrix);
    glm::mat4 matrix;
    // The 16 numbers are stored column by column, as glm indexes them: numbers 12, 13 and 14 land
    // in matrix[3][0] to matrix[3][2], the translation.
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r)
        matrix[c][r] = static_cast<float>(n.matrix[static_cast<std::size_t>(c * 4 + r)]);
    glm::vec3 skew;
    glm::vec4 perspective;
    glm::vec3 scale, translation;
    glm::quat rotation;
    if (!glm::decompose(matrix, scale, rotation, translation, skew, perspective))
      throw Failure{where() + ".matrix", "is not a translation, rotation and scale"};
    out.translation = Mirror(translation);
    out.rotation = Mirror(glm::normalize(rotation));
    out.scale = scale;
    return;
  }
  if (!n.translation.empty()) {
    if (n.translation.size() != 3) throw Failure{where() + ".translation", "expected 3 numbers"};
    finite(n.translation);
    out.translation = Mirror(glm::vec3(n.translation[0], n.translation[1], n.translation[2]));
  }
  if (!n.rotation.empty()) {
    if (n.rotation.size() != 4) throw Failure{where() + ".rotation", "expected 4 numbers"};
    finite(n.rotation);
    // glTF writes x, y, z, w but glm's constructor takes w first: [0, 0, 0, 1] becomes quat(1, 0,
    // 0, 0), no rotation.
    glm::quat q(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2]));
    // Tested before normalising, which would divide by this length; written as a negation so that
    // NaN fails too.
    if (!(glm::length(q) > 1e-6f)) throw Failure{where() + ".rotation", "is not a rotation"};
    out.rotation = Mirror(glm::normalize(q));
  }
  if (!n.scale.empty()) {
    if (n.scale.size() != 3) throw Failure{where() + ".scale", "expected 3 numbers"};
    finite(n.scale);
    out.scale = glm::vec3(n.scale[0], n.scale[1], n.scale[2]);
  }
}

// Works in passes: names, transforms and meshes, then parent links, then the search for loops,
// then the roots. Nodes keep their index from the file, so child, root and channel numbers can be
// used unchanged.
void ReadNodes(const tinygltf::Model& m, ModelAsset& out) {
  std::set<std::string, std::less<>> names;
  out.nodes.resize(m.nodes.size());
  for (std::size_t i = 0; i < m.nodes.size(); ++i) {
    const tinygltf::Node& n = m.nodes[i];
    const What where = [i] { return fmt::format("nodes[{}]", i); };
    ModelNode& node = out.nodes[i];
    node.name = n.name.empty() ? fmt::format("node{}", i) : n.name;
    // NodePath joins names with '/', so a name holding one would make its paths ambiguous.
    if (node.name.find('/') != std::string::npos)
      throw Failure{where(), fmt::format("name '{}' holds a '/'", node.name)};
    // Channels and FindNode identify nodes by name, so names must be unique. Made-up names count
    // as well: if node 3 has no name, another node called "node3" is refused.
    if (!names.insert(node.name).second)
      throw Failure{where(), fmt::format("a second node named '{}'", node.name)};
    ReadNodeTransform(n, node, where);
    if (n.mesh >= 0 && static_cast<std::size_t>(n.mesh) >= m.meshes.size())
      throw Failure{where(), fmt::format("mesh {} does not exist", n.mesh)};
    node.mesh = n.mesh;
  }
  for (std::size_t i = 0; i < m.nodes.size(); ++i) {
    for (int child : m.nodes[i].children) {
      const std::string where = fmt::format("nodes[{}].children", i);
      if (child < 0 || static_cast<std::size_t>(child) >= m.nodes.size())
        throw Failure{where, fmt::format("node {} does not exist", child)};
      ModelNode& c = out.nodes[static_cast<std::size_t>(child)];
      // Catches a child claimed by two nodes, one listed twice by the same node, and a node that
      // lists itself.
      if (c.parent >= 0 || static_cast<std::size_t>(child) == i)
        throw Failure{where, fmt::format("node {} has more than one parent", child)};
      c.parent = static_cast<int>(i);
      out.nodes[i].children.push_back(child);
    }
  }
  // A loop of parents has no root: walk up from each node at most once per node.
  for (std::size_t i = 0; i < out.nodes.size(); ++i) {
    int at = static_cast<int>(i);
    for (std::size_t steps = 0; at >= 0; ++steps) {
      // With 3 nodes a chain without a loop ends after 3 steps at most, while a loop goes on until
      // steps reaches 4. NodePath needs this check, as it follows parents with no limit of its
      // own.
      if (steps > out.nodes.size())
        throw Failure{fmt::format("nodes[{}]", i), "is its own ancestor"};
      at = out.nodes[static_cast<std::size_t>(at)].parent;
    }
  }
  // The roots: those of the default scene (or the first), else every node without a parent.
  std::vector<int> listed;
  if (!m.scenes.empty()) {
    std::size_t scene =
        m.defaultScene >= 0 && static_cast<std::size_t>(m.defaultScene) < m.scenes.size()
            ? static_cast<std::size_t>(m.defaultScene)
            : 0;
    // Nodes that this scene does not reach stay in out.nodes but not under a root, so Model::Build
    // makes no objects for them.
    listed = m.scenes[scene].nodes;
  } else {
    for (std::size_t i = 0; i < out.nodes.size(); ++i)
      if (out.nodes[i].parent < 0) listed.push_back(static_cast<int>(i));
  }
  std::set<int> seen;
  for (int root : listed) {
    if (root < 0 || static_cast<std::size_t>(root) >= out.nodes.size())
      throw Failure{"scenes", fmt::format("node {} does not exist", root)};
    // A root that also has a parent, or is listed twice, would be built more than once.
    if (out.nodes[static_cast<std::size_t>(root)].parent >= 0 || !seen.insert(root).second)
      throw Failure{"scenes", fmt::format("node {} is not a root node", root)};
    out.roots.push_back(root);
  }
}

// Images are copied in file order, so an image's index in the file is also its index in the asset.
void ReadMaterials(const tinygltf::Model& m, ModelAsset& out) {
  for (const tinygltf::Image& image : m.images)
    out.images.push_back(ModelImage{image.mimeType, image.image});
  for (std::size_t i = 0; i < m.materials.size(); ++i) {
    const tinygltf::Material& mat = m.materials[i];
    const std::string where = fmt::format("materials[{}]", i);
    ModelMaterial material;
    material.name = mat.name;
    const std::vector<double>& f = mat.pbrMetallicRoughness.baseColorFactor;
    if (f.size() != 4) throw Failure{where, "baseColorFactor: expected 4 numbers"};
    for (int c = 0; c < 4; ++c) {
      double v = f[static_cast<std::size_t>(c)];
      // Checked before the clamp because std::clamp passes NaN through.
      if (!std::isfinite(v)) throw Failure{where, "baseColorFactor: expected finite numbers"};
      material.baseColor[c] = std::clamp(static_cast<float>(v), 0.0f, 1.0f);
    }
    int texture = mat.pbrMetallicRoughness.baseColorTexture.index;
    if (texture >= 0) {
      if (static_cast<std::size_t>(texture) >= m.textures.size())
        throw Failure{where, fmt::format("texture {} does not exist", texture)};
      // A material names a texture and the texture names an image; only the image index is kept.
      // If texture 2 has source 0, the material's image is 0.
      int source = m.textures[static_cast<std::size_t>(texture)].source;
      if (source < 0 || static_cast<std::size_t>(source) >= out.images.size())
        throw Failure{fmt::format("textures[{}]", texture), "names no image"};
      material.image = source;
    }
    out.materials.push_back(std::move(material));
  }
}

// Meshes and primitives keep their order, because a node's mesh number and the names made by
// ModelMeshName refer to them by index.
void ReadMeshes(const tinygltf::Model& m, ModelAsset& out) {
  for (std::size_t i = 0; i < m.meshes.size(); ++i) {
    ModelMesh mesh;
    mesh.name = m.meshes[i].name;
    for (std::size_t p = 0; p < m.meshes[i].primitives.size(); ++p)
      mesh.primitives.push_back(ReadPrimitive(m, m.meshes[i].primitives[p], [i, p] {
        return fmt::format("meshes[{}].primitives[{}]", i, p);
      }));
    out.meshes.push_back(std::move(mesh));
  }
}

void ReadClips(const tinygltf::Model& m, ModelAsset& out) {
  std::set<std::string, std::less<>> names;
  for (std::size_t a = 0; a < m.animations.size(); ++a) {
    const tinygltf::Animation& anim = m.animations[a];
    const std::string where = fmt::format("animations[{}]", a);
    ModelClip clip;
    clip.name = anim.name.empty() ? fmt::format("clip{}", a) : anim.name;
    if (!names.insert(clip.name).second)
      throw Failure{where, fmt::format("a second animation named '{}'", clip.name)};
    for (std::size_t c = 0; c < anim.channels.size(); ++c) {
      const tinygltf::AnimationChannel& ch = anim.channels[c];
      auto at = [&where, c] { return fmt::format("{}.channels[{}]", where, c); };
      // Skipped before the sampler is looked at, so a clip made only of such channels still loads,
      // with no channels.
      if (ch.target_path == "weights") continue;  // morph targets are not used
      ModelChannel channel;
      int components = 3;
      if (ch.target_path == "translation") {
        channel.path = ModelChannelPath::Translation;
      } else if (ch.target_path == "rotation") {
        channel.path = ModelChannelPath::Rotation;
        components = 4;
      } else if (ch.target_path == "scale") {
        channel.path = ModelChannelPath::Scale;
      } else {
        throw Failure{at(), fmt::format("unknown target path '{}'", ch.target_path)};
      }
      if (ch.target_node < 0 || static_cast<std::size_t>(ch.target_node) >= out.nodes.size())
        throw Failure{at(), fmt::format("node {} does not exist", ch.target_node)};
      // The name is stored rather than the index, so that the clip can also move the nodes of
      // another model whose numbering differs.
      channel.node = out.nodes[static_cast<std::size_t>(ch.target_node)].name;
      if (ch.sampler < 0 || static_cast<std::size_t>(ch.sampler) >= anim.samplers.size())
        throw Failure{at(), fmt::format("sampler {} does not exist", ch.sampler)};
      const tinygltf::AnimationSampler& s = anim.samplers[static_cast<std::size_t>(ch.sampler)];
      auto sat = [&where, &ch] { return fmt::format("{}.samplers[{}]", where, ch.sampler); };
      if (s.interpolation == "LINEAR" || s.interpolation.empty())
        channel.interpolation = ModelInterpolation::Linear;
      else if (s.interpolation == "STEP")
        channel.interpolation = ModelInterpolation::Step;
      else
        throw Failure{sat(), fmt::format("interpolation '{}': LINEAR or STEP", s.interpolation)};
      channel.times = ReadFloats(m, s.input, 1, [&sat] { return sat() + ".input"; });
      // Sample searches the times by halving, which needs them sorted. Equal neighbours are
      // allowed: 0, 0.5, 0.5, 1 passes, while 0, 0.5, 0.4 does not.
      for (std::size_t k = 0; k < channel.times.size(); ++k)
        if (channel.times[k] < 0.0f || (k > 0 && channel.times[k] < channel.times[k - 1]))
          throw Failure{sat() + ".input", "key times must be positive and never decrease"};
      std::vector<float> values =
          ReadFloats(m, s.output, components, [&sat] { return sat() + ".output"; });
      // One value per key: 3 rotation keys need 12 floats. Sample relies on times and values
      // having the same length.
      if (values.size() != channel.times.size() * static_cast<std::size_t>(components))
        throw Failure{sat() + ".output", "count differs from the input's"};
      for (std::size_t k = 0; k < channel.times.size(); ++k) {
        // Start of key k in the flat list; for rotations, key 2 starts at float 8.
        const float* v = values.data() + k * static_cast<std::size_t>(components);
        switch (channel.path) {
          case ModelChannelPath::Translation:
            // Values are mirrored here like the nodes' rest poses, so both are in the same axes.
            // The fourth number is unused filler.
            channel.values.emplace_back(Mirror(glm::vec3(v[0], v[1], v[2])), 0.0f);
            break;
          case ModelChannelPath::Scale:
            channel.values.emplace_back(v[0], v[1], v[2], 0.0f);
            break;
          case ModelChannelPath::Rotation: {
            glm::quat q(v[3], v[0], v[1], v[2]);
            if (!(glm::length(q) > 1e-6f))
              throw Failure{sat() + ".output", fmt::format("key {} is not a rotation", k)};
            q = Mirror(glm::normalize(q));
            // Stored as x, y, z, w, the order in which Sample takes it apart.
            channel.values.emplace_back(q.x, q.y, q.z, q.w);
            break;
          }
        }
      }
      // The clip lasts as long as its longest channel: last keys at 0.8 and 1.2 give 1.2. back()
      // is valid because View refuses empty accessors.
      clip.length = std::max(clip.length, channel.times.back());
      clip.channels.push_back(std::move(channel));
    }
    out.clips.push_back(std::move(clip));
  }
}

}  // namespace

// Value of the channel at `time`, held at the first key before the start and at the last key after
// the end; it does not loop. Rotations come back as x, y, z, w, other paths in the first three
// numbers.
glm::vec4 ModelChannel::Sample(float time) const {
  if (times.empty() || values.size() != times.size()) return glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
  // Written as a negation so that a NaN time gives the first key instead of reaching the search.
  if (!(time > times.front())) return values.front();
  if (time >= times.back()) return values.back();
  // Finds the first key later than `time`. The checks above put `time` between the first and last
  // keys, so both `prev` and `next` exist. For keys 0, 0.5, 1 and time 0.6, next is 2, prev is 1
  // and u is 0.1 / 0.5 = 0.2. Of two keys at the same time, the later one wins.
  const std::size_t next =
      static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
  const std::size_t prev = next - 1;
  if (interpolation == ModelInterpolation::Step) return values[prev];
  const float span = times[next] - times[prev];
  const float u = span > 0.0f ? (time - times[prev]) / span : 0.0f;
  if (path != ModelChannelPath::Rotation) return glm::mix(values[prev], values[next], u);
  const glm::vec4& a = values[prev];
  const glm::vec4& b = values[next];
  glm::quat qa(a.w, a.x, a.y, a.z), qb(b.w, b.x, b.y, b.z);
  glm::quat q = glm::slerp(qa, qb, u);  // the shorter way
  return {q.x, q.y, q.z, q.w};
}

// Index into `nodes`, or -1 when no node has the name. ReadNodes keeps names unique, so the first
// match is the only one.
int ModelAsset::FindNode(std::string_view name) const {
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].name == name) return static_cast<int>(i);
  return -1;
}

// The pointer refers into `clips`, so it is valid only while the asset lives and its list is
// unchanged.
const ModelClip* ModelAsset::FindClip(std::string_view name) const {
  for (const ModelClip& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

// Walks from the node up to its root, putting each parent's name in front: a hand below an arm
// below a body gives "body/arm/hand". An index out of range gives an empty string.
std::string ModelAsset::NodePath(int node) const {
  std::string path;
  for (int at = node; at >= 0 && static_cast<std::size_t>(at) < nodes.size();
       at = nodes[static_cast<std::size_t>(at)].parent)
    path = path.empty() ? nodes[static_cast<std::size_t>(at)].name
                        : nodes[static_cast<std::size_t>(at)].name + "/" + path;
  return path;
}

// Returns either a model with an empty error, or no model and an error that starts with `label`.
// `folder` is where buffers and images named by the file may be read from; when it is empty, such
// files are refused.
ModelResult ParseModel(std::span<const unsigned char> bytes, const std::string& label,
                       const fs::path& folder) {
  auto fail = [&](const std::string& what) { return ModelResult{nullptr, label + ": " + what}; };
  if (bytes.empty()) return fail("the file is empty");
  if (bytes.size() > kMaxFileBytes) return fail("the file is too large");
  // The callbacks receive a pointer to this object, so it must live until loading is done.
  Folder root{folder, std::nullopt};
  tinygltf::TinyGLTF loader;
  loader.SetImageLoader(&KeepImageBytes, nullptr);
  loader.SetFsCallbacks({&FileExists, &ExpandFilePath, &ReadWholeFile, &WriteWholeFile, &root});
  tinygltf::Model m;
  std::string err, warn;
  // A binary glTF file starts with these four characters; other input is parsed as JSON text.
  const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
  const std::string base = folder.string();
  bool ok = false;
  // An exception from the parser becomes an ordinary load error instead of reaching the caller.
  try {
    ok = binary ? loader.LoadBinaryFromMemory(&m, &err, &warn, bytes.data(),
                                              static_cast<unsigned int>(bytes.size()), base)
                : loader.LoadASCIIFromString(&m, &err, &warn,
                                             reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<unsigned int>(bytes.size()), base);
  } catch (const std::exception& e) {
    ok = false;
    err = e.what();
  }
  if (!ok) {
    while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
    // Makes the message a single line: "a", newline, "b", newline is trimmed and becomes "a;b".
    std::replace(err.begin(), err.end(), '\n', ';');
    return fail(err.empty() ? "not a glTF 2.0 file" : err);
  }
  if (const std::string bad = CopyViewImages(m); !bad.empty()) return fail(bad);
  // rfind with position 0 tests just the beginning: "2.0" passes, "1.0" and "20" do not.
  if (m.asset.version.rfind("2.", 0) != 0)
    return fail(fmt::format("glTF version '{}': only 2.x is read", m.asset.version));
  if (m.nodes.empty()) return fail("the file has no nodes");
  auto model = std::make_shared<ModelAsset>();
  model->source = label;
  // The asset is handed out only if every reader finishes, so a caller never sees one that is half
  // filled.
  try {
    ReadNodes(m, *model);
    ReadMaterials(m, *model);
    ReadMeshes(m, *model);
    ReadClips(m, *model);
  } catch (const Failure& f) {
    return fail(f.where + ": " + f.what);
  }
  return {std::move(model), ""};
}

// Reads the whole file and lets ParseModel use the file's own folder for whatever it refers to.
// `label` is the name used in messages and as the model's source; it need not be the path on disk.
ModelResult LoadModelFile(const fs::path& file, const std::string& label) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return {nullptr, label + ": cannot open the model file"};
  if (fs::file_size(file, ec) > kMaxFileBytes) return {nullptr, label + ": the file is too large"};
  const std::uintmax_t size = fs::file_size(file, ec);
  std::ifstream in(file, std::ios::binary);
  if (!in || ec) return {nullptr, label + ": cannot open the model file"};
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Part of a file is refused here, rather than being reported by the parser as a malformed model.
  if (static_cast<std::uintmax_t>(in.gcount()) != size)
    return {nullptr, label + ": cannot read the model file"};
  return ParseModel(bytes, label, file.parent_path());
}

// Compares the ending exactly, so "dog.GLB" does not count, and something must come before the
// extension, so ".glb" alone does not either.
bool IsModelFileName(std::string_view name) {
  auto ends = [&](std::string_view s) {
    return name.size() > s.size() && name.substr(name.size() - s.size()) == s;
  };
  return ends(".glb") || ends(".gltf");
}

}  // namespace engine
