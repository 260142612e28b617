// Rays through a crowd of bodies of every kind meet what testing each body on its own gives:
// the nearest hit (between bodies met equally near, the earlier made) and every body once, in
// order. That holds however the static bodies went into the ray trees: all in one go, one at a
// time between rays, or changed afterwards (removed, their slots used again, moved, reshaped).
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/internal/collision_world.h"

namespace engine::physics {
namespace {

struct Lcg {
  uint32_t seed = 7;
  float Next(float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  }
};

BodyDesc BoxAt(glm::vec3 pos, glm::vec3 half) {
  BodyDesc d;
  d.shape.kind = ShapeKind::Box;
  d.shape.halfExtents = half;
  d.position = pos;
  return d;
}

// Tiles of a floor, each reaching over its neighbours' edges (rays straight down there meet two
// or four at once, equally near), a tile of triangle mesh and one of convex hull among them,
// and bodies of every kind above.
std::vector<BodyDesc> Crowd(Lcg& rng) {
  std::vector<BodyDesc> out;
  for (int x = 0; x < 12; ++x)
    for (int z = 0; z < 12; ++z) {
      BodyDesc d =
          BoxAt({static_cast<float>(x), -0.25f, static_cast<float>(z)}, {0.75f, 0.25f, 0.75f});
      if (x == 3 && z == 3) {
        d.shape.kind = ShapeKind::TriangleMesh;
        d.shape.mesh = FindPrimitiveMesh("cube");
        d.shape.meshScale = {1.5f, 0.5f, 1.5f};
      } else if (x == 4 && z == 3) {
        d.shape.kind = ShapeKind::ConvexHull;
        d.shape.mesh = FindPrimitiveMesh("cube");
        d.shape.meshScale = {1.5f, 0.5f, 1.5f};
      }
      out.push_back(d);
    }
  for (int i = 0; i < 60; ++i) {
    // Over one half of the floor only, leaving the other's overlaps open to rays from above.
    BodyDesc d = BoxAt({rng.Next(-2, 10), rng.Next(0.5f, 3), rng.Next(-2, 5)},
                       {rng.Next(0.1f, 0.8f), rng.Next(0.1f, 0.8f), rng.Next(0.1f, 0.8f)});
    switch (i % 6) {
      case 1:
        d.rotation = glm::angleAxis(rng.Next(0, 3), glm::normalize(glm::vec3(1, 2, 0.5f)));
        break;
      case 2:
        d.shape.kind = ShapeKind::Sphere;
        d.shape.radius = rng.Next(0.2f, 0.7f);
        break;
      case 3:
        d.shape.kind = ShapeKind::Capsule;
        d.shape.radius = rng.Next(0.2f, 0.5f);
        d.shape.height = d.shape.radius * 2 + rng.Next(0, 1.5f);
        break;
      case 4:
        d.trigger = true;
        break;
      case 5:
        d.motion = Motion::Kinematic;
        break;
    }
    out.push_back(d);
  }
  // Order keys that do not follow the order of adding.
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i].order = (i * 37) % out.size() + 1;
    out[i].user = static_cast<uint32_t>(i);
  }
  return out;
}

struct Ray {
  glm::vec3 origin, direction;
  float length;
  bool hitTriggers;
};

std::vector<Ray> Rays(Lcg& rng) {
  std::vector<Ray> rays;
  for (int x = 0; x <= 12; ++x)  // straight down where tiles overlap
    for (int z = 0; z < 12; ++z) {
      const float fx = static_cast<float>(x), fz = static_cast<float>(z);
      rays.push_back({{fx - 0.5f, 5, fz - 0.5f}, {0, -1, 0}, 10, true});
      rays.push_back({{fx - 0.5f, 5, fz}, {0, -1, 0}, 10, x % 2 == 0});
    }
  for (int i = 0; i < 150; ++i) {
    const glm::vec3 from(rng.Next(-3, 11), rng.Next(0.2f, 4), rng.Next(-3, 11));
    const glm::vec3 dir(rng.Next(-1, 1), rng.Next(-0.6f, 0.3f), rng.Next(-1, 1));
    rays.push_back({from, dir, i % 3 == 0 ? 4.0f : 30.0f, i % 2 == 0});
  }
  return rays;
}

struct Expected {
  uint32_t user = 0;
  float distance = 0.0f;
  uint64_t order = 0;
};

// For each ray, what every body present gives on its own, nearest first (the earlier made
// first when equally near).
std::vector<std::vector<Expected>> Alone(const std::vector<BodyDesc>& descs,
                                         const std::vector<bool>& present,
                                         const std::vector<Ray>& rays) {
  std::vector<std::vector<Expected>> hits(rays.size());
  CollisionWorld alone;
  for (std::size_t i = 0; i < descs.size(); ++i) {
    if (!present[i]) continue;
    const BodyId id = alone.Add(descs[i]);
    for (std::size_t r = 0; r < rays.size(); ++r) {
      QueryFilter filter;
      filter.hitTriggers = rays[r].hitTriggers;
      if (auto hit = alone.Raycast(rays[r].origin, rays[r].direction, rays[r].length, filter))
        hits[r].push_back({hit->user, hit->distance, descs[i].order});
    }
    alone.Remove(id);
  }
  for (auto& list : hits)
    std::sort(list.begin(), list.end(), [](const Expected& a, const Expected& b) {
      return a.distance != b.distance ? a.distance < b.distance : a.order < b.order;
    });
  return hits;
}

enum class Filling { AllAtOnce, OneByOne, ChangedAfterwards };

struct RayCrowdCase {
  const char* name;
  Filling filling;
};

class RaysThroughACrowd : public ::testing::TestWithParam<RayCrowdCase> {};

TEST_P(RaysThroughACrowd, MeetWhatEachBodyAloneGives) {
  Lcg rng;
  std::vector<BodyDesc> descs = Crowd(rng);
  std::vector<bool> present(descs.size(), true);
  std::vector<BodyId> ids(descs.size());
  CollisionWorld world;
  std::vector<ContactEvent> events;
  const Filling filling = GetParam().filling;
  for (std::size_t i = 0; i < descs.size(); ++i) {
    ids[i] = world.Add(descs[i]);
    ASSERT_TRUE(ids[i]) << i;
    if (filling == Filling::OneByOne) world.Raycast({0, 9, 0}, {0, -1, 0}, 20, QueryFilter{});
  }
  world.Step(events);
  if (filling == Filling::ChangedAfterwards) {
    // Most bodies taken out, so that the static tree is made again without them...
    for (std::size_t i = 0; i < descs.size(); ++i) {
      if (i % 5 == 0) continue;
      world.Remove(ids[i]);
      present[i] = false;
    }
    world.Step(events);
    // ...then some put back in other slots (a few at a time, each going in on its own)...
    for (std::size_t i = 1; i < descs.size(); i += 5) {
      ids[i] = world.Add(descs[i]);
      present[i] = true;
      if (i % 2 == 0) world.Raycast({0, 9, 0}, {0, -1, 0}, 20, QueryFilter{});
    }
    // ...and static ones moved, reshaped, or removed and added back, before any ray.
    int k = 0;
    for (std::size_t i = 0; i < descs.size(); ++i) {
      if (!present[i] || descs[i].motion != Motion::Static) continue;
      switch (k++ % 4) {
        case 0:
          descs[i].position += glm::vec3(0.3f, 0.2f, -0.4f);
          world.SetPose(ids[i], descs[i].position, descs[i].rotation);
          break;
        case 1:
          descs[i].shape.halfExtents *= 1.5f;
          descs[i].shape.radius *= 1.5f;
          descs[i].shape.height *= 1.5f;
          descs[i].shape.meshScale *= 1.5f;
          ASSERT_TRUE(world.SetShape(ids[i], descs[i].shape));
          break;
        case 2:
          world.Remove(ids[i]);
          ids[i] = world.Add(descs[i]);
          break;
      }
    }
    // A few gone for good since the last step.
    for (std::size_t i = 2; i < descs.size(); i += 13)
      if (present[i]) {
        world.Remove(ids[i]);
        present[i] = false;
      }
  }
  int met = 0, ties = 0;
  const std::vector<Ray> rays = Rays(rng);
  const std::vector<std::vector<Expected>> expected = Alone(descs, present, rays);
  for (std::size_t r = 0; r < rays.size(); ++r) {
    const Ray& ray = rays[r];
    const std::vector<Expected>& want = expected[r];
    QueryFilter filter;
    filter.hitTriggers = ray.hitTriggers;
    const auto nearest = world.Raycast(ray.origin, ray.direction, ray.length, filter);
    const std::vector<Hit> all = world.RaycastAll(ray.origin, ray.direction, ray.length, filter);
    const std::string where = "ray from " + std::to_string(ray.origin.x) + ", " +
                              std::to_string(ray.origin.y) + ", " + std::to_string(ray.origin.z);
    ASSERT_EQ(nearest.has_value(), !want.empty()) << where;
    ASSERT_EQ(all.size(), want.size()) << where;
    if (want.empty()) continue;
    ++met;
    if (want.size() > 1 && want[0].distance == want[1].distance) ++ties;
    EXPECT_EQ(nearest->user, want[0].user) << where;
    EXPECT_NEAR(nearest->distance, want[0].distance, 1e-5f) << where;
    for (std::size_t k = 0; k < all.size(); ++k) {
      EXPECT_EQ(all[k].user, want[k].user) << where << ", hit " << k;
      EXPECT_NEAR(all[k].distance, want[k].distance, 1e-5f) << where << ", hit " << k;
    }
  }
  EXPECT_GT(met, 150);
  EXPECT_GT(ties, 20)
      << "the overlaps of the floor tiles are meant to give rays two bodies equally near";
}

INSTANTIATE_TEST_SUITE_P(Cases, RaysThroughACrowd,
                         ::testing::Values(RayCrowdCase{"AllAtOnce", Filling::AllAtOnce},
                                           RayCrowdCase{"OneByOne", Filling::OneByOne},
                                           RayCrowdCase{"ChangedAfterwards",
                                                        Filling::ChangedAfterwards}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace engine::physics
