#include "engine/nav/nav_mesh.h"

#include <algorithm>
#include <cmath>

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

namespace engine::nav {
namespace {

constexpr int kMaxPathPolys = 512;
constexpr int kMaxStraight = 256;
constexpr int kQueryNodes = 4096;
constexpr long kMaxGridCells = 2048L * 2048L;  // about 400 m square at the default cell size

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
  std::unique_ptr<dtNavMeshQuery, FreeQuery> query;
  dtQueryFilter filter;

  bool Build(const std::vector<glm::vec3>& triangles, std::string* error, BuildStats* stats);
};

bool NavMesh::Impl::Build(const std::vector<glm::vec3>& triangles, std::string* error,
                          BuildStats* stats) {
  const BuildSettings& s = settings;
  if (!(s.cellSize >= 0.02f && s.cellSize <= 1.0f) ||
      !(s.cellHeight >= 0.02f && s.cellHeight <= 1.0f) || !(s.agentHeight > 0.0f) ||
      !(s.agentRadius >= 0.0f) || !(s.agentClimb >= 0.0f) ||
      !(s.agentMaxSlope >= 0.0f && s.agentMaxSlope <= 90.0f))
    return Fail(error, "settings out of range");
  std::vector<float> verts;
  std::vector<int> tris;
  verts.reserve(triangles.size() * 3);
  tris.reserve(triangles.size());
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
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = static_cast<int>(std::max(s.minRegionArea, 0.0f) / (cfg.cs * cfg.cs));
  cfg.mergeRegionArea = static_cast<int>(std::max(s.mergeRegionArea, 0.0f) / (cfg.cs * cfg.cs));
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;
  rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
  // The grid's size in a wide type first: the geometry may span more cells than an int holds,
  // and Recast's own sizing would overflow to a negative size that passes a cell-count check.
  const double gridWidth = std::floor((double{cfg.bmax[0]} - cfg.bmin[0]) / cfg.cs + 0.5);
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

  rcContext ctx(false);
  std::unique_ptr<rcHeightfield, FreeHeightfield> solid(rcAllocHeightfield());
  if (!solid ||
      !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return Fail(error, "out of memory (height field)");
  std::vector<unsigned char> areas(static_cast<std::size_t>(nt), RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt,
                          areas.data());
  if (!rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *solid,
                            cfg.walkableClimb))
    return Fail(error, "could not rasterize the geometry");
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  std::unique_ptr<rcCompactHeightfield, FreeCompact> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return Fail(error, "out of memory (compact height field)");
  solid.reset();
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
  if (poly->nverts >= 0xffff) return Fail(error, "too many vertices for one mesh");

  // The default query filter only walks polygons with a flag set.
  for (int i = 0; i < poly->npolys; ++i)
    poly->flags[i] = poly->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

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

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

std::unique_ptr<NavMesh> NavMesh::Build(const std::vector<glm::vec3>& triangles,
                                        const BuildSettings& settings, std::string* error,
                                        BuildStats* stats) {
  std::unique_ptr<NavMesh> mesh(new NavMesh());
  mesh->impl_->settings = settings;
  if (!mesh->impl_->Build(triangles, error, stats)) return nullptr;
  return mesh;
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
  if (dtStatusFailed(impl_->query->findNearestPoly(&point.x, ext, &impl_->filter, &ref, nearest)) ||
      ref == 0)
    return std::nullopt;
  return glm::vec3(nearest[0], nearest[1], nearest[2]);
}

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
  const bool reached = polys[count - 1] == endRef;
  float target[3] = {endPos[0], endPos[1], endPos[2]};
  if (!reached) q.closestPointOnPoly(polys[count - 1], endPos, target, nullptr);
  float straight[kMaxStraight * 3];
  unsigned char flags[kMaxStraight];
  dtPolyRef refs[kMaxStraight];
  int corners = 0;
  q.findStraightPath(startPos, target, polys, count, straight, flags, refs, &corners, kMaxStraight);
  for (int i = 0; i < corners; ++i)
    out.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
  if (complete) *complete = reached;
}

}  // namespace engine::nav
