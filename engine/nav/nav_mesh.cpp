/*
 * Turns a triangle soup into a Detour navigation mesh with Recast and answers nearest-point and
 * path queries on it. Build computes the tile data and FromData copies it from an earlier build;
 * both end with the same pair in Impl, a dtNavMesh of one tile and a query bound to it. data()
 * hands that tile out for storing, and SourceHash sums the build's input so a stored mesh can be
 * matched to it. Path searches are const but work in the query's shared node pool, so two threads
 * must not search one mesh at the same time.
 */
#include "engine/nav/nav_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

namespace engine::nav {
namespace {

// Sizes of the stack arrays in FindPath. A route through more than 512 polygons is cut off there
// and counts as not reaching its end.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxStraight = 256;
constexpr int kQueryNodes = 4096;
// Bounds the product of the two sides, 4194304 cells, not each side: a strip of 8192 x 512 cells
// passes too.
constexpr long kMaxGridCells = 2048L * 2048L;  // about 400 m square at the default cell size

// This and the deleters below pair each Recast or Detour object with its library's own free
// function, since these objects come from the library's allocator and not from new.
struct FreeHeightfield {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct FreeCompact {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct FreeContours {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct FreePolyMesh {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct FreeDetail {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
struct FreeNavMesh {
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct FreeQuery {
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};

bool Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

bool Finite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

struct NavMesh::Impl {
  BuildSettings settings;
  int polygons = 0;
  std::unique_ptr<dtNavMesh, FreeNavMesh> mesh;
  // Declared after `mesh` so that it is destroyed first: the query holds a plain pointer to the
  // mesh.
  std::unique_ptr<dtNavMeshQuery, FreeQuery> query;
  // Left at its defaults, which pass polygons with at least one flag set and cost all areas alike.
  dtQueryFilter filter;

  bool Build(const std::vector<glm::vec3>& triangles, std::string* error, BuildStats* stats);
};

// Runs the Recast stages in order, each consuming the result of the one before, and stops at the
// first failure with the reason in `error`. Reads `settings`, so they must be assigned before the
// call. `stats` is filled along the way: a build that fails late still leaves the triangle count
// and grid size there.
bool NavMesh::Impl::Build(const std::vector<glm::vec3>& triangles, std::string* error,
                          BuildStats* stats) {
  const BuildSettings& s = settings;
  // The comparisons are negated so that a NaN, which compares false with everything, is rejected
  // too.
  if (!(s.cellSize >= 0.02f && s.cellSize <= 1.0f) ||
      !(s.cellHeight >= 0.02f && s.cellHeight <= 1.0f) || !(s.agentHeight > 0.0f) ||
      !(s.agentRadius >= 0.0f) || !(s.agentClimb >= 0.0f) ||
      !(s.agentMaxSlope >= 0.0f && s.agentMaxSlope <= 90.0f))
    return Fail(error, "settings out of range");
  std::vector<float> verts;
  std::vector<int> tris;
  verts.reserve(triangles.size() * 3);
  tris.reserve(triangles.size());
  // One or two points left over at the end are ignored, and a triangle with a NaN or infinite
  // corner is dropped whole, since it would spoil the bounds. Corners are not shared: the first
  // triangle kept gets indices 0, 1, 2, the next 3, 4, 5.
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    if (!Finite(triangles[i]) || !Finite(triangles[i + 1]) || !Finite(triangles[i + 2])) continue;
    for (std::size_t k = 0; k < 3; ++k) {
      tris.push_back(static_cast<int>(verts.size() / 3));
      verts.insert(verts.end(), {triangles[i + k].x, triangles[i + k].y, triangles[i + k].z});
    }
  }
  const int nv = static_cast<int>(verts.size() / 3);
  const int nt = static_cast<int>(tris.size() / 3);
  if (stats) stats->triangles = nt;
  if (nt == 0) return Fail(error, "no geometry");

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Sizes become whole cells, rounded to the cautious side: height and radius up, climb down. With
  // the defaults, a radius of 0.3 at a cell size of 0.2 is 1.5 cells and becomes 2, so the mesh
  // keeps 0.4 units from walls.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Areas become cell counts: at a cell size of 0.5, 2 square units are 2 / 0.25 = 8 cells.
  // Negative areas count as zero.
  cfg.minRegionArea = static_cast<int>(std::max(s.minRegionArea, 0.0f) / (cfg.cs * cfg.cs));
  cfg.mergeRegionArea = static_cast<int>(std::max(s.mergeRegionArea, 0.0f) / (cfg.cs * cfg.cs));
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;
  rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
  // The grid's size in a wide type first: the geometry may span more cells than an int holds,
  // and Recast's own sizing would overflow to a negative size that passes a cell-count check.
  const double gridWidth = std::floor((double{cfg.bmax[0]} - cfg.bmin[0]) / cfg.cs + 0.5);
  // Rounds to the nearest cell as rcCalcGridSize does: 1.25 units at a cell size of 0.5 give
  // floor(2.5 + 0.5) = 3 cells.
  const double gridHeight = std::floor((double{cfg.bmax[2]} - cfg.bmin[2]) / cfg.cs + 0.5);
  if (!(gridWidth * gridHeight <= static_cast<double>(kMaxGridCells)))
    return Fail(error,
                "the geometry spans too large an area for the cell size (at most 2048 x "
                "2048 cells)");
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  if (stats) {
    stats->gridWidth = cfg.width;
    stats->gridHeight = cfg.height;
  }

  // Recast's logging and timers are off; failures are told through `error` instead.
  rcContext ctx(false);
  std::unique_ptr<rcHeightfield, FreeHeightfield> solid(rcAllocHeightfield());
  if (!solid ||
      !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return Fail(error, "out of memory (height field)");
  // Marking only touches triangles that are flat enough, so the rest must start as RC_NULL_AREA.
  // They are rasterized all the same, which lets walls and steep faces block the way.
  std::vector<unsigned char> areas(static_cast<std::size_t>(nt), RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt,
                          areas.data());
  if (!rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *solid,
                            cfg.walkableClimb))
    return Fail(error, "could not rasterize the geometry");
  // The order matters: the first filter makes low obstacles walkable so they can be stepped onto,
  // and run after the ledge filter it would undo that one's work. All three must come before the
  // compact field, which takes over only walkable spans.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  std::unique_ptr<rcCompactHeightfield, FreeCompact> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return Fail(error, "out of memory (compact height field)");
  // Only the compact field is used from here on; freeing the solid one now lowers the peak memory.
  solid.reset();
  // Eroding by the agent's radius first lets queries treat the agent as a point. The regions grow
  // from the distance field, so that has to exist before them. The 0 is the border size: a single
  // tile has no neighbours to overlap.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
      !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    return Fail(error, "could not build regions");

  std::unique_ptr<rcContourSet, FreeContours> contours(rcAllocContourSet());
  if (!contours ||
      !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
    return Fail(error, "could not build contours");
  std::unique_ptr<rcPolyMesh, FreePolyMesh> poly(rcAllocPolyMesh());
  if (!poly || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *poly))
    return Fail(error, "could not build polygons");
  std::unique_ptr<rcPolyMeshDetail, FreeDetail> detail(rcAllocPolyMeshDetail());
  if (!detail || !rcBuildPolyMeshDetail(&ctx, *poly, *chf, cfg.detailSampleDist,
                                        cfg.detailSampleMaxError, *detail))
    return Fail(error, "could not build the detail mesh");
  if (poly->npolys == 0) return Fail(error, "no walkable area");
  // Detour indexes vertices with 16 bits and would refuse this mesh as well; checking here gives a
  // clearer reason.
  if (poly->nverts >= 0xffff) return Fail(error, "too many vertices for one mesh");

  // The default query filter only walks polygons with a flag set.
  for (int i = 0; i < poly->npolys; ++i)
    poly->flags[i] = poly->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

  // Borrows the arrays of `poly` and `detail`, which must live until dtCreateNavMeshData has
  // copied them into a block of its own.
  dtNavMeshCreateParams params{};
  params.verts = poly->verts;
  params.vertCount = poly->nverts;
  params.polys = poly->polys;
  params.polyAreas = poly->areas;
  params.polyFlags = poly->flags;
  params.polyCount = poly->npolys;
  params.nvp = poly->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  // In world units, unlike the cell counts of the same names in `cfg`.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentClimb;
  rcVcopy(params.bmin, poly->bmin);
  rcVcopy(params.bmax, poly->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize))
    return Fail(error, "could not create the navigation data");
  mesh.reset(dtAllocNavMesh());
  // With DT_TILE_FREE_DATA the mesh owns `data` once init succeeds and frees it with the tile.
  // When init fails the block still belongs to this function, hence the dtFree.
  if (!mesh || dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
    dtFree(data);
    mesh.reset();
    return Fail(error, "could not initialise the navigation mesh");
  }
  query.reset(dtAllocNavMeshQuery());
  if (!query || dtStatusFailed(query->init(mesh.get(), kQueryNodes)))
    return Fail(error, "could not initialise the navigation query");
  polygons = poly->npolys;
  if (stats) stats->polygons = polygons;
  return true;
}

namespace {

// FNV-1a, 64 bits.
struct Fnv {
  uint64_t sum = 14695981039346656037ull;
  void Add(const void* bytes, std::size_t size) {
    const auto* b = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) sum = (sum ^ b[i]) * 1099511628211ull;
  }
  // Sums the raw bytes of the value, so use it for plain numbers only: padding inside a struct
  // could change the sum between equal values.
  template <class T>
  void AddValue(const T& v) {
    Add(&v, sizeof v);
  }
};

// Bumped when the build itself changes (its fixed parameters, the flags it sets), so bakes made
// before are seen as stale.
constexpr uint32_t kBuildVersion = 1;

// The size Detour's data of one tile has for the counts in its header (the layout
// dtCreateNavMeshData writes and dtNavMesh::addTile reads).
std::size_t TileDataSize(const dtMeshHeader& h) {
  // Rounds up to a multiple of four, as Detour aligns each section: 13 becomes (13 + 3) & ~3 = 16.
  auto a4 = [](std::size_t n) { return (n + 3) & ~std::size_t{3}; };
  // Widens before multiplying so that large counts do not overflow an int. Counts must not be
  // negative, or they would turn into huge sizes; FromData checks that first.
  auto n = [](int count) { return static_cast<std::size_t>(count); };
  return a4(sizeof(dtMeshHeader)) + a4(sizeof(float) * 3 * n(h.vertCount)) +
         a4(sizeof(dtPoly) * n(h.polyCount)) + a4(sizeof(dtLink) * n(h.maxLinkCount)) +
         a4(sizeof(dtPolyDetail) * n(h.detailMeshCount)) +
         a4(sizeof(float) * 3 * n(h.detailVertCount)) +
         a4(sizeof(unsigned char) * 4 * n(h.detailTriCount)) +
         a4(sizeof(dtBVNode) * n(h.bvNodeCount)) +
         a4(sizeof(dtOffMeshConnection) * n(h.offMeshConCount));
}

}  // namespace

// Depends on the order of the triangles and on exact bits, so 0.0 and -0.0 give different sums. A
// new setting that affects the build must join the list here, or bakes made with another value of
// it would still match.
uint64_t SourceHash(const std::vector<glm::vec3>& triangles, const BuildSettings& settings) {
  Fnv f;
  f.AddValue(kBuildVersion);
  f.AddValue(DT_NAVMESH_MAGIC);
  f.AddValue(DT_NAVMESH_VERSION);
  for (float v :
       {settings.agentRadius, settings.agentHeight, settings.agentClimb, settings.agentMaxSlope,
        settings.cellSize, settings.cellHeight, settings.minRegionArea, settings.mergeRegionArea})
    f.AddValue(v);
  // A fixed 64-bit type keeps the sum independent of the width of size_t.
  const uint64_t count = triangles.size();
  f.AddValue(count);
  if (!triangles.empty()) f.Add(triangles.data(), triangles.size() * sizeof(glm::vec3));
  return f.sum;
}

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

std::unique_ptr<NavMesh> NavMesh::Build(const std::vector<glm::vec3>& triangles,
                                        const BuildSettings& settings, std::string* error,
                                        BuildStats* stats) {
  // The constructor is private, which rules out std::make_unique here.
  std::unique_ptr<NavMesh> mesh(new NavMesh());
  mesh->impl_->settings = settings;
  if (!mesh->impl_->Build(triangles, error, stats)) return nullptr;
  return mesh;
}

// Checks the header and the total size before Detour sees the data, because Detour takes the
// counts in the header as given when it lays out its pointers. `settings` is only stored, not
// compared with the data: matching the two is up to the caller, as ReadBake does through the
// source sum.
std::unique_ptr<NavMesh> NavMesh::FromData(std::span<const unsigned char> data,
                                           const BuildSettings& settings, std::string* error) {
  dtMeshHeader header;
  if (data.size() < sizeof header) {
    Fail(error, "too short for a navigation mesh");
    return nullptr;
  }
  // Copied out rather than cast, since the span's bytes need not be aligned for a dtMeshHeader.
  std::memcpy(&header, data.data(), sizeof header);
  if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION) {
    Fail(error, "not navigation data of this version");
    return nullptr;
  }
  // The sign checks come first because TileDataSize relies on them. A mesh without polygons is
  // refused, as Build refuses one.
  if (header.vertCount < 0 || header.polyCount <= 0 || header.maxLinkCount < 0 ||
      header.detailMeshCount < 0 || header.detailVertCount < 0 || header.detailTriCount < 0 ||
      header.bvNodeCount < 0 || header.offMeshConCount < 0 || TileDataSize(header) != data.size()) {
    Fail(error, "navigation data whose size does not match its counts");
    return nullptr;
  }
  std::unique_ptr<NavMesh> mesh(new NavMesh());
  Impl& m = *mesh->impl_;
  m.settings = settings;
  // Detour releases tile data with dtFree, so the copy must come from dtAlloc. The caller's span
  // may go away after the call.
  auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(data.size()), DT_ALLOC_PERM));
  if (!copy) {
    Fail(error, "out of memory (navigation data)");
    return nullptr;
  }
  std::memcpy(copy, data.data(), data.size());
  m.mesh.reset(dtAllocNavMesh());
  if (!m.mesh ||
      dtStatusFailed(m.mesh->init(copy, static_cast<int>(data.size()), DT_TILE_FREE_DATA))) {
    dtFree(copy);
    Fail(error, "could not initialise the navigation mesh");
    return nullptr;
  }
  m.query.reset(dtAllocNavMeshQuery());
  if (!m.query || dtStatusFailed(m.query->init(m.mesh.get(), kQueryNodes))) {
    Fail(error, "could not initialise the navigation query");
    return nullptr;
  }
  m.polygons = header.polyCount;
  return mesh;
}

// The mesh is initialised from a single tile, so tile 0 holds all of it. The span points into the
// mesh's own memory and is valid only as long as this NavMesh lives.
std::span<const unsigned char> NavMesh::data() const {
  const dtNavMesh* mesh = impl_->mesh.get();
  const dtMeshTile* tile = mesh ? mesh->getTile(0) : nullptr;
  if (!tile || !tile->data || tile->dataSize <= 0) return {};
  return {tile->data, static_cast<std::size_t>(tile->dataSize)};
}

const BuildSettings& NavMesh::settings() const {
  return impl_->settings;
}
int NavMesh::polygonCount() const {
  return impl_->polygons;
}
dtNavMesh* NavMesh::detourMesh() const {
  return impl_->mesh.get();
}
dtNavMeshQuery* NavMesh::detourQuery() const {
  return impl_->query.get();
}

std::optional<glm::vec3> NavMesh::Nearest(glm::vec3 point, glm::vec3 halfExtents) const {
  if (!Finite(point) || !Finite(halfExtents)) return std::nullopt;
  dtPolyRef ref = 0;
  float nearest[3];
  const float ext[3] = {std::abs(halfExtents.x), std::abs(halfExtents.y), std::abs(halfExtents.z)};
  // The search also succeeds when no polygon lies in the box; only a zero `ref` tells, and
  // `nearest` is then not set.
  if (dtStatusFailed(impl_->query->findNearestPoly(&point.x, ext, &impl_->filter, &ref, nearest)) ||
      ref == 0)
    return std::nullopt;
  return glm::vec3(nearest[0], nearest[1], nearest[2]);
}

// Searches the cube around the sphere, then drops what lies outside the sphere: with a
// `maxDistance` of 1, a mesh point offset by (0.9, 0, 0.9) is in the cube but about 1.27 away. The
// small tolerance absorbs rounding, so a distance of 0 still accepts a point on the mesh.
std::optional<glm::vec3> NavMesh::SamplePosition(glm::vec3 point, float maxDistance) const {
  if (!(maxDistance >= 0.0f) || !std::isfinite(maxDistance)) return std::nullopt;
  auto nearest = Nearest(point, glm::vec3(maxDistance));
  if (!nearest || glm::distance(*nearest, point) > maxDistance + 1e-4f) return std::nullopt;
  return nearest;
}

std::vector<glm::vec3> NavMesh::FindPath(glm::vec3 from, glm::vec3 to, glm::vec3 halfExtents,
                                         bool* complete) const {
  std::vector<glm::vec3> out;
  FindPath(from, to, halfExtents, out, complete);
  return out;
}

// Works in two steps: findPath lists the polygons to cross, then findStraightPath pulls a line
// taut through them and yields its corners. Each early return leaves `out` empty and `complete`
// false.
void NavMesh::FindPath(glm::vec3 from, glm::vec3 to, glm::vec3 halfExtents,
                       std::vector<glm::vec3>& out, bool* complete) const {
  out.clear();
  if (complete) *complete = false;
  if (!Finite(from) || !Finite(to) || !Finite(halfExtents)) return;
  const float ext[3] = {std::abs(halfExtents.x), std::abs(halfExtents.y), std::abs(halfExtents.z)};
  dtNavMeshQuery& q = *impl_->query;
  dtPolyRef startRef = 0, endRef = 0;
  float startPos[3], endPos[3];
  q.findNearestPoly(&from.x, ext, &impl_->filter, &startRef, startPos);
  q.findNearestPoly(&to.x, ext, &impl_->filter, &endRef, endPos);
  if (!startRef || !endRef) return;
  dtPolyRef polys[kMaxPathPolys];
  int count = 0;
  q.findPath(startRef, endRef, startPos, endPos, &impl_->filter, polys, &count, kMaxPathPolys);
  if (count == 0) return;
  // When the end cannot be reached, or the search runs out of room, Detour's list ends at the
  // polygon it got nearest with instead of at `endRef`.
  const bool reached = polys[count - 1] == endRef;
  float target[3] = {endPos[0], endPos[1], endPos[2]};
  // The straight path must end inside the last polygon listed, so the target moves to that
  // polygon's point closest to the wanted end.
  if (!reached) q.closestPointOnPoly(polys[count - 1], endPos, target, nullptr);
  float straight[kMaxStraight * 3];
  unsigned char flags[kMaxStraight];
  dtPolyRef refs[kMaxStraight];
  int corners = 0;
  q.findStraightPath(startPos, target, polys, count, straight, flags, refs, &corners, kMaxStraight);
  // The corners include the start point and the end point, both already moved onto the mesh.
  for (int i = 0; i < corners; ++i)
    out.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
  if (complete) *complete = reached;
}

}  // namespace engine::nav
