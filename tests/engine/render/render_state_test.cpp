/*
 * Checks camera projection and the choice of main camera, how long a particle effect plays, and
 * the defaults of an outline, all on components added at run time. The projection test goes from
 * pixel to ray to world point and back, so the conversions must agree with one another instead of
 * matching fixed numbers.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/render/camera.h"
#include "engine/render/outline.h"
#include "engine/render/particle_effect.h"
#include "tests/support/media_world.h"

namespace {

using engine::Camera;

TEST(Camera, ScreenPointsAndRaysAgree) {
  test::MediaWorld w;
  engine::SceneObject& o = w.Make("Main Camera");
  o.transform().SetPosition({1, 5, -10});
  o.transform().SetEulerAngles({20, 30, 0});
  auto* cam = o.AddComponent<Camera>();
  cam->isMain = true;
  EXPECT_EQ(Camera::Main(*w.engine), cam);

  // The screen centre looks straight ahead.
  Camera::Ray centre = cam->ScreenPointToRay({540, 960, 0});
  EXPECT_NEAR(glm::dot(centre.direction, o.transform().forward()), 1.0f, 1e-5f);
  // Rays start on the near plane, not at the camera's own position.
  EXPECT_NEAR(glm::length(centre.origin - o.transform().position()), cam->nearClipPlane, 1e-4f);

  // A point on each ray projects back to the pixel it was cast through.
  const glm::vec2 pixels[] = {{0, 0}, {1080, 1920}, {100, 1700}, {540, 960}, {1000, 30}};
  for (glm::vec2 p : pixels) {
    Camera::Ray ray = cam->ScreenPointToRay({p, 0});
    // The distance 7 is arbitrary. The depth comes back in s.z, and ScreenToWorldPoint needs it to
    // find the same point again.
    glm::vec3 s = cam->WorldToScreenPoint(ray.GetPoint(7.0f));
    EXPECT_NEAR(s.x, p.x, 0.05f);
    EXPECT_NEAR(s.y, p.y, 0.05f);
    EXPECT_GT(s.z, 0.0f);
    glm::vec3 back = cam->ScreenToWorldPoint({p, s.z});
    EXPECT_NEAR(glm::length(back - ray.GetPoint(7.0f)), 0.0f, 1e-3f);
  }
  // Up on the screen is up in the world for an unrolled camera.
  EXPECT_GT(cam->ScreenPointToRay({540, 1900, 0}).direction.y, centre.direction.y);
  // A point behind the camera is told apart by its negative z.
  EXPECT_LT(cam->WorldToScreenPoint(o.transform().position() - o.transform().forward()).z, 0.0f);
}

TEST(Camera, MainCameraIsTheFirstActiveOneMarkedMain) {
  test::MediaWorld w;
  auto* side = w.Make("Side").AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(*w.engine), nullptr);
  engine::SceneObject& tagged = w.Make("Tagged");
  tagged.SetTag("MainCamera");
  auto* byTag = tagged.AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(*w.engine), byTag);
  // An inactive object's camera drops out even though its tag stays, and side is then chosen
  // through isMain alone.
  tagged.SetActive(false);
  side->isMain = true;
  EXPECT_EQ(Camera::Main(*w.engine), side);
}

TEST(ParticleEffect, PlaysForItsDurationUnlessLooping) {
  struct Case {
    bool loop;
    bool playingAfter;
  } const cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases) {
    test::MediaWorld w;
    auto* p = w.Make("Burst").AddComponent<engine::ParticleEffect>();
    p->duration = 0.5f;
    p->loop = c.loop;
    EXPECT_FALSE(p->isPlaying());
    p->Play();
    // The half second must run out between frames 29 and 31. That fits 30 steps of 1/60 s and
    // leaves a frame on either side for float rounding.
    w.Frames(29);
    EXPECT_TRUE(p->isPlaying());
    w.Frames(2);
    EXPECT_EQ(p->isPlaying(), c.playingAfter) << "loop " << c.loop;
    p->Stop();
    EXPECT_FALSE(p->isPlaying());
  }
}

TEST(Outline, AddedAtRunTimeWithItsDefaults) {
  test::MediaWorld w;
  engine::SceneObject& loot = w.Make("Vase");
  auto* outline = loot.AddComponent<engine::Outline>();
  EXPECT_EQ(loot.GetComponent<engine::Outline>(), outline);
  EXPECT_EQ(outline->color, glm::vec4(1.0f));
  EXPECT_EQ(outline->width, 2.0f);
}

}  // namespace
