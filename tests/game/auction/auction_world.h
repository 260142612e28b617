#pragma once
// A level scene with a "Canvas" and the standing effects player, for the auction screen tests.
// The screen is the real resource "prefabs/auction", opened the way the level controller opens
// it; lots are offered from the stored settings, which a test fills before opening.
//
//   test::AuctionWorld w({"Television", "Painting"});
//   w.Open();
//   w.Run(0.2);                // the first lot is on show
//   w.Swipe(-200);             // finger to the left: the next lot
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/animation_controller.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/auction/mg_auction.h"
#include "game/auction/sell_object.h"
#include "game/auction/swipe_objects.h"
#include "game/core/game_logic.h"
#include "tests/support/level_world.h"

namespace test {

struct AuctionWorld : LevelWorld {
  static constexpr const char* kScreen = "Canvas/AuctionScreen(Clone)";
  static inline const glm::vec2 kCentre{540.0f, 960.0f};

  explicit AuctionWorld(const std::vector<std::string>& stolen) {
    game::auction::SellObject::ResetStatics();
    for (const std::string& name : stolen) settings.SetInt(name, 1);
    Start();
    EnterScene(4);
    Object("Canvas").AddComponent<engine::Canvas>();
    AddSoundPlayer("AudioMixerObject");
    Frames(1);
  }

  // Clones the screen under "Canvas" as GameLogic.LoadAuction does; the frame after runs its
  // set-up.
  void Open() {
    auto& logic = AddInactive<game::core::GameLogic>("GameLogic");
    logic.LoadAuction();
  }
  engine::SceneObject* screen() const { return world->FindObject(kScreen); }
  engine::SceneObject& Part(const std::string& path) const {
    engine::Transform* t = screen()->transform().Find(path);
    if (!t) throw std::runtime_error("no " + path + " in the auction screen");
    return t->object();
  }
  game::auction::SwipeObjects& carousel() const {
    return *Part("Lots").GetComponent<game::auction::SwipeObjects>();
  }
  game::auction::MGAuction& bidding() const {
    return *Part("Bids").GetComponent<game::auction::MGAuction>();
  }
  std::string Text(const std::string& path) const {
    return Part(path).GetComponent<engine::Text>()->text;
  }
  bool Active(const std::string& path) const { return Part(path).activeSelf(); }

  // The active lots whose "show" is set, comma-separated in child order.
  std::string Shown() const {
    std::string out;
    for (engine::Transform* lot : Part("Lots").transform().children()) {
      auto* anim = lot->object().GetComponent<engine::AnimationController>();
      if (!lot->object().activeSelf() || !anim->GetBool("show")) continue;
      out += (out.empty() ? "" : ",") + lot->object().name();
    }
    return out;
  }

  void Pointer(engine::PointerKind kind, glm::vec2 at) {
    media.input->Push({.pointerId = 0, .kind = kind, .position = at});
    Frames(1);
  }
  // A finger from the screen centre, `dx` pixels sideways (0: a tap), one frame per step.
  void Swipe(float dx) {
    Pointer(engine::PointerKind::Down, kCentre);
    Pointer(engine::PointerKind::Move, kCentre + glm::vec2(dx, 0.0f));
    Pointer(engine::PointerKind::Up, kCentre + glm::vec2(dx, 0.0f));
  }
  // Taps the screen element at `path` (a pointer down and up at its centre), one frame.
  void Press(const std::string& path) {
    media.ui->ClickObject(std::string(kScreen) + "/" + path);
    Frames(1);
  }
  float now() const { return world->time().time; }
  // Runs frames until `done` holds, for at most `seconds`; false when it never did.
  template <class F>
  bool RunUntil(F done, double seconds = 10.0) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
};

}  // namespace test
