/*
 * Plays pointer input into a small UI scene and checks which objects react and in what order. Each
 * test places boxes in a test::UIWorld, attaches recorders or buttons, and sends presses, moves
 * and releases. Recorders share one log with entries such as "pad:down#0", made of the recorder's
 * name, the event and the pointer's number, so a single comparison covers both the receivers and
 * the order. Where input is sent step by step, Frames() runs before the results are read. The last
 * test needs no input and checks only the limits of an image's fill amount.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/particle_effect.h"
#include "tests/engine/ui/ui_world.h"

namespace {

using Log = std::vector<std::string>;

TEST(EventSystem, ThePointerGoesToTheTopmostRaycastTarget) {
  struct Case {
    const char* what;
    bool topCatches;      // raycastTarget of the later box
    bool topInLowCanvas;  // the later box sits in a later canvas with sort order -1
    std::string expected;
  } const cases[] = {
      {"later in the hierarchy is on top", true, false, "top"},
      {"a non-raycast image lets the pointer through", false, false, "bottom"},
      {"canvas sort order comes before hierarchy order", true, true, "bottom"},
  };
  for (const Case& c : cases) {
    test::UIWorld w;
    // Boxes are given by centre and size: this one spans x 460 to 660 and the later one 440 to
    // 640, so the tap at x 550 lies inside both.
    engine::Image& bottom = w.Box("Bottom", {560, 960}, {200, 200});
    engine::SceneObject* topParent = w.canvasObject;
    if (c.topInLowCanvas) {
      engine::SceneObject& low = w.Make("Low");
      low.AddComponent<engine::UIRect>();
      // "Low" comes later in the hierarchy, so only its sort order of -1 can put it below the
      // first canvas.
      low.AddComponent<engine::Canvas>()->sortingOrder = -1;
      topParent = &low;
    }
    engine::Image& top = w.Box("Top", {540, 960}, {200, 200}, topParent);
    top.raycastTarget = c.topCatches;
    w.Record(top, "top");
    w.Record(bottom, "bottom");
    w.Tap({550, 960});
    ASSERT_FALSE(w.log.empty()) << c.what;
    EXPECT_EQ(w.log.front(), c.expected + ":down#0") << c.what;
    // Raycast must name the same object that received the press, without any input being sent.
    EXPECT_EQ(w.media.ui->Raycast({550, 960}),
              c.expected == "top" ? &top.object() : &bottom.object())
        << c.what;
  }
  test::UIWorld empty;
  EXPECT_EQ(empty.media.ui->Raycast({10, 10}), nullptr);
}

// Graphics are drawn and hit inside a canvas only, in hierarchy order across the top-level
// objects, whatever depth their canvas sits at below a top-level object that is no canvas.
TEST(EventSystem, TheDrawOrderFindsGraphicsInCanvasesBelowAnyTopLevelObject) {
  test::UIWorld w;
  engine::Image& base = w.Box("Base", {540, 960}, {200, 200});
  // "World" and "Holder" carry no canvas, so the search has to go down two plain levels to reach
  // the one on "Deep".
  engine::SceneObject& holder = w.Make("Holder", &w.Make("World"));
  engine::SceneObject& deep = w.Make("Deep", &holder);
  deep.AddComponent<engine::UIRect>();
  deep.AddComponent<engine::Canvas>();
  engine::Image& inDeep = w.Box("InDeep", {540, 960}, {200, 200}, &deep);
  engine::SceneObject& loose = w.Make("Loose");
  engine::Image& outside = w.Box("Outside", {540, 960}, {200, 200}, &loose);
  w.Frames(1);
  const auto order = [&w] {
    const auto drawn = w.media.ui->DrawOrder();
    return std::vector<engine::Graphic*>(drawn.begin(), drawn.end());
  };
  EXPECT_EQ(order(), (std::vector<engine::Graphic*>{&base, &inDeep}))
      << "the image with no canvas above it is not drawn";
  loose.AddComponent<engine::UIRect>();
  loose.AddComponent<engine::Canvas>();
  w.Frames(1);
  EXPECT_EQ(order(), (std::vector<engine::Graphic*>{&base, &inDeep, &outside}))
      << "a canvas added later brings the graphics below it in";
  // Deactivating the canvas object takes the graphics below it out of the order, while the others
  // keep their places.
  deep.SetActive(false);
  w.Frames(1);
  EXPECT_EQ(order(), (std::vector<engine::Graphic*>{&base, &outside}));
}

TEST(EventSystem, EventsBubbleToTheFirstObjectThatHandlesThem) {
  test::UIWorld w;
  engine::Image& panel = w.Box("Panel", {540, 960}, {800, 800});
  engine::Image& label = w.Box("Label", {540, 960}, {300, 100}, &panel.object());
  auto& clicks = w.Record(panel, "panel");
  // `hooks` limits the events a recorder handles. The label lies on top but takes only the press,
  // so the click passes up to its parent, the panel.
  clicks.hooks = engine::kPointerClick;
  auto& downs = w.Record(label, "label");
  downs.hooks = engine::kPointerDown;
  w.Tap({540, 960});
  EXPECT_EQ(w.log, (Log{"label:down#0", "panel:click#0"}));
  ASSERT_EQ(clicks.events.size(), 1u);
  EXPECT_EQ(clicks.events[0].position, glm::vec2(540, 960));
}

TEST(EventSystem, DragBeginsPastTheThresholdAndEndsWithoutAClick) {
  test::UIWorld w;
  engine::Image& pad = w.Box("Pad", {540, 500}, {1080, 1000});
  auto& rec = w.Record(pad, "pad");
  w.Down({300, 300});
  w.Frames(1);
  w.Move({305, 304});  // 6.4 px: under the 10 px threshold
  w.Frames(1);
  // Now 20 px from the press, past the threshold: this one move raises both beginDrag and the
  // first drag.
  w.Move({320, 300});
  w.Frames(1);
  w.Move({400, 300});
  w.Frames(1);
  w.Up({410, 300});
  w.Frames(1);
  EXPECT_EQ(w.log, (Log{"pad:down#0", "pad:beginDrag#0", "pad:drag#0", "pad:drag#0", "pad:up#0",
                        "pad:endDrag#0"}));
  ASSERT_EQ(rec.events.size(), 6u);
  EXPECT_EQ(rec.events[1].position, glm::vec2(320, 300));
  // The delta counts from (305, 304), the last move, although that move raised no event: 320 - 305
  // = 15 and 300 - 304 = -4.
  EXPECT_EQ(rec.events[1].delta, glm::vec2(15, -4)) << "movement since the previous event";
  EXPECT_EQ(rec.events[3].delta, glm::vec2(80, 0));
  EXPECT_EQ(rec.events[3].pressPosition, glm::vec2(300, 300));
  // The release point arrives with endDrag; the last 10 px raise no further drag event.
  EXPECT_EQ(rec.events[5].position, glm::vec2(410, 300));
}

TEST(EventSystem, AClickNeedsTheReleaseOverTheSameObject) {
  test::UIWorld w;
  engine::Image& a = w.Box("A", {200, 200}, {100, 100});
  engine::Image& b = w.Box("B", {200, 204}, {100, 100});
  engine::Image& far = w.Box("Far", {900, 1500}, {100, 100});
  auto& ra = w.Record(a, "a");
  ra.hooks = engine::kPointerDown | engine::kPointerUp | engine::kPointerClick;
  w.Record(far, "far").hooks = engine::kPointerClick;
  // B covers A at the pressed point, so it must let the pointer through for A to be hit.
  b.raycastTarget = false;
  w.Down({200, 200});
  // "Far" handles clicks and lies under the release, yet gets none because the press began on A.
  w.Up({900, 1500});  // released elsewhere: the press still gets its up, nobody a click
  w.Frames(1);
  EXPECT_EQ(w.log, (Log{"a:down#0", "a:up#0"}));
  w.log.clear();
  w.Down({200, 200});
  w.Up({205, 205});  // moved a little, no drag handler: still a click
  w.Frames(1);
  EXPECT_EQ(w.log, (Log{"a:down#0", "a:up#0", "a:click#0"}));
}

TEST(EventSystem, TwoPointersAreTrackedApart) {
  test::UIWorld w;
  engine::Image& left = w.Box("Left", {270, 960}, {540, 1920});
  engine::Image& right = w.Box("Right", {810, 960}, {540, 1920});
  w.Record(left, "left");
  w.Record(right, "right");
  w.Down({100, 500}, 0);
  w.Down({900, 500}, 1);
  w.Frames(1);
  // Pointer 0 moves 100 px and starts a drag, while pointer 1 has not moved and still makes a
  // click. A threshold or press shared by both would mix the two up.
  w.Move({100, 600}, 0);  // drags the left one
  w.Up({900, 500}, 1);    // taps the right one
  w.Frames(1);
  w.Up({100, 600}, 0);
  w.Frames(1);
  EXPECT_EQ(w.log, (Log{"left:down#0", "right:down#1", "left:beginDrag#0", "left:drag#0",
                        "right:up#1", "right:click#1", "left:up#0", "left:endDrag#0"}));
}

TEST(EventSystem, ButtonsInvokeTheirBindingsOnlyWhileInteractable) {
  test::UIWorld w;
  engine::Image& panel = w.Box("Panel", {540, 300}, {1000, 500});
  w.Record(panel, "panel").hooks = engine::kPointerClick;
  engine::Image& face = w.Box("Buy", {540, 300}, {300, 120}, &panel.object());
  auto* button = face.object().AddComponent<engine::Button>();
  engine::SceneObject& effect = w.Make("Confetti");
  auto* burst = effect.AddComponent<engine::ParticleEffect>();
  // The binding names an object and an operation; the click has to reach the ParticleEffect on
  // that object and start it.
  engine::Binding b;
  b.target = &effect;
  b.operation = "Play";
  button->onClick.push_back(b);

  w.Down({540, 300});
  w.Frames(1);
  EXPECT_TRUE(button->isPressed());
  w.Up({540, 300});
  w.Frames(1);
  EXPECT_FALSE(button->isPressed());
  EXPECT_EQ(button->clickCount(), 1);
  EXPECT_TRUE(burst->isPlaying());

  // Stopped first, so that a playing effect after the next tap could only come from the disabled
  // button running its binding.
  burst->Stop();
  button->interactable = false;
  w.Tap({540, 300});
  EXPECT_EQ(button->clickCount(), 1);
  EXPECT_FALSE(burst->isPlaying());
  EXPECT_EQ(button->currentTint(), button->disabledColor);
  // The log is never cleared in this test, so this covers both taps: the panel behind got neither
  // click, whether the button was enabled or not.
  EXPECT_TRUE(w.log.empty()) << "a disabled button still catches the click";
}

TEST(EventSystem, ClickObjectTapsTheCentreOfANamedElement) {
  test::UIWorld w;
  engine::Image& face = w.Box("Start", {700, 400}, {200, 100});
  auto* button = face.object().AddComponent<engine::Button>();
  EXPECT_TRUE(w.media.ui->ClickObject("Start"));
  w.Frames(1);
  EXPECT_EQ(button->clickCount(), 1);
  EXPECT_TRUE(w.diagnostics.warnings.empty());

  EXPECT_FALSE(w.media.ui->ClickObject("Nothing"));
  EXPECT_EQ(w.WarningsContaining("no active object 'Nothing'"), 1);

  // Made later and centred on the same point, the cover lies on top of "Start".
  w.Box("Cover", {700, 400}, {400, 400});
  // True means the object was found and tapped, not that it received the click. The tap goes to
  // whatever is topmost at that point, and a warning names the cover.
  EXPECT_TRUE(w.media.ui->ClickObject("Start"));
  w.Frames(1);
  EXPECT_EQ(button->clickCount(), 1) << "the cover takes the tap";
  EXPECT_EQ(w.WarningsContaining("is covered by 'Canvas/Cover'"), 1);
}

TEST(Image, FillAmountStaysWithinZeroAndOne) {
  test::UIWorld w;
  engine::Image& bar = w.Box("Booster", {100, 100}, {100, 100});
  struct Case {
    // The values are compared exactly: 0.9995 must not be rounded up to 1, and NaN, which compares
    // false with both limits, must read as 0.
    float set, read;
  } const cases[] = {{0.5f, 0.5f},  {1.5f, 1.0f},       {1.0f, 1.0f},
                     {-0.2f, 0.0f}, {0.9995f, 0.9995f}, {std::nanf(""), 0.0f}};
  for (const Case& c : cases) {
    bar.SetFillAmount(c.set);
    EXPECT_EQ(bar.fillAmount(), c.read) << c.set;
  }
  bar.SetFillAmount(0.9995f);
  bar.SetFillAmount(bar.fillAmount() + 0.0005f);
  // The first step brings the bar to about 1 and this one would pass it, so the sum has to be cut
  // back to exactly 1.
  bar.SetFillAmount(bar.fillAmount() + 0.0005f);
  EXPECT_EQ(bar.fillAmount(), 1.0f) << "charging past full stops at exactly 1";
}

}  // namespace
