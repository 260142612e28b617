/*
 * Keeps a built navigation mesh in a file and takes it back only when it is whole and belongs to
 * the current build input. WriteBake puts a header of sums and size in front of the mesh's Detour
 * data; ReadBake checks the header, then the length, the data's sum and last the data's own
 * structure through NavMesh::FromData, stopping at the first mismatch with the reason in
 * `problem`. Both sides share Header and DataHash, so changing either makes existing bakes
 * unreadable.
 */
#include "engine/nav/nav_bake.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

namespace engine::nav {
namespace {

constexpr std::array<char, 8> kMagic = {'N', 'A', 'V', 'B', 'A', 'K', 'E', '1'};

// Written and read as raw memory: four fields of 8 bytes, 32 in all, so moving or resizing one
// changes the file format.
struct Header {
  std::array<char, 8> magic;
  uint64_t sourceHash;
  uint64_t dataHash;
  uint64_t dataSize;
};

uint64_t DataHash(std::span<const unsigned char> data) {
  uint64_t sum = 14695981039346656037ull;  // FNV-1a, 64 bits
  for (unsigned char b : data) sum = (sum ^ b) * 1099511628211ull;
  return sum;
}

}  // namespace

std::filesystem::path BakePathFor(const std::filesystem::path& sceneFile) {
  std::filesystem::path bake = sceneFile;
  bake.replace_extension(".navmesh");
  return bake;
}

BakeRead ReadBake(const std::filesystem::path& file, uint64_t sourceHash,
                  const BuildSettings& settings) {
  BakeRead r;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    r.problem = "missing";
    return r;
  }
  Header h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h) || h.magic != kMagic) {
    r.problem = "damaged (not a navigation mesh bake)";
    return r;
  }
  if (h.sourceHash != sourceHash) {
    r.problem = "stale";
    return r;
  }
  // The size comes from the file, so it is bounded before the vector below allocates it: 256 << 20
  // is 268435456 bytes.
  constexpr uint64_t kMostData = 256ull << 20;
  if (h.dataSize == 0 || h.dataSize > kMostData) {
    r.problem = "damaged (bad data size)";
    return r;
  }
  std::vector<unsigned char> data(static_cast<std::size_t>(h.dataSize));
  // The peek rejects bytes left over after the data, just as the read rejects missing ones.
  if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())) ||
      in.peek() != std::ifstream::traits_type::eof()) {
    r.problem = "damaged (its length does not match its header)";
    return r;
  }
  if (DataHash(data) != h.dataHash) {
    r.problem = "damaged (its data does not match its sum)";
    return r;
  }
  std::string error;
  r.mesh = NavMesh::FromData(data, settings, &error);
  if (!r.mesh) r.problem = "damaged (" + error + ")";
  return r;
}

bool WriteBake(const std::filesystem::path& file, uint64_t sourceHash, const NavMesh& mesh,
               std::string* error) {
  const std::span<const unsigned char> data = mesh.data();
  if (data.empty()) {
    if (error) *error = "the mesh has no data";
    return false;
  }
  const Header h{kMagic, sourceHash, DataHash(data), data.size()};
  // Stays in the target's directory ("level1.navmesh.tmp"), which keeps the rename within one file
  // system.
  std::filesystem::path temporary = file;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    // Closing flushes the buffer, so the check below also sees errors that only show up then, as
    // well as a failed open.
    out.close();
    if (!out) {
      if (error) *error = "cannot write " + temporary.string() + ": " + std::strerror(errno);
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    if (error) *error = "cannot write " + file.string() + ": " + ec.message();
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace engine::nav
