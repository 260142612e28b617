// The window's game clock: steps of kFrameStep whatever the display's pace, and the replay keys.
#include "app/record/step_pacer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/simulate.h"

namespace burglar {
namespace {

SDL_Event Key(SDL_Keycode key, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

int StepsOver(StepPacer& pacer, double shownFrame, int frames) {
  int steps = 0;
  for (int i = 0; i < frames; ++i) steps += pacer.StepsFor(shownFrame);
  return steps;
}

TEST(StepPacer, StepsFollowRealTimeWhateverTheDisplaysPace) {
  const struct {
    double shownFrame;  // [Units: s]
    int frames;
    int steps;
  } cases[] = {
      {1.0 / 60.0, 60, 60},    // one step a frame
      {1.0 / 144.0, 144, 60},  // a fast display: most frames show no new step
      {1.0 / 30.0, 30, 60},    // a slow one: two a frame
      {1.0 / 50.0, 50, 60},
      {0.5, 2, 16},   // a long stall: at most kMostStepsPerFrame each, the rest dropped
      {-1.0, 10, 0},  // a clock running backwards steps nothing
  };
  for (const auto& c : cases) {
    StepPacer pacer;
    EXPECT_EQ(StepsOver(pacer, c.shownFrame, c.frames), c.steps) << c.shownFrame;
  }
  // A display at the game's rate whose frames come a little early or late: one step each.
  StepPacer pacer;
  for (int i = 0; i < 600; ++i)
    ASSERT_EQ(pacer.StepsFor(1.0 / 60.0 + (i % 3 == 0 ? 0.0008 : -0.0004)), 1) << "frame " << i;
}

TEST(StepPacer, ReplayKeysPauseStepAndChangeTheSpeedOnlyWhenTurnedOn) {
  StepPacer off;
  EXPECT_FALSE(off.Handle(Key(SDLK_SPACE)));
  EXPECT_EQ(off.StepsFor(1.0 / 60.0), 1);

  StepPacer pacer(/*controls=*/true);
  EXPECT_TRUE(pacer.Handle(Key(SDLK_SPACE)));
  EXPECT_TRUE(pacer.paused());
  EXPECT_TRUE(pacer.Handle(Key(SDLK_SPACE, /*repeat=*/true))) << "a held key does not toggle";
  EXPECT_TRUE(pacer.paused());
  EXPECT_EQ(pacer.StepsFor(10.0), 0);
  pacer.Handle(Key(SDLK_PERIOD));
  pacer.Handle(Key(SDLK_PERIOD));
  EXPECT_EQ(pacer.StepsFor(0.0), 2) << "each '.' one step";
  EXPECT_EQ(pacer.StepsFor(1.0), 0);
  pacer.Handle(Key(SDLK_SPACE));
  pacer.Handle(Key(SDLK_PERIOD));  // not paused: nothing kept for later
  EXPECT_EQ(StepsOver(pacer, 1.0 / 60.0, 60), 60);

  const std::vector<std::pair<SDL_Keycode, double>> speeds = {{SDLK_LEFTBRACKET, 0.5},
                                                              {SDLK_LEFTBRACKET, 0.25},
                                                              {SDLK_RIGHTBRACKET, 0.5},
                                                              {SDLK_RIGHTBRACKET, 1.0},
                                                              {SDLK_RIGHTBRACKET, 2.0}};
  for (const auto& [key, speed] : speeds) {
    pacer.Handle(Key(key));
    EXPECT_EQ(pacer.speed(), speed);
    EXPECT_EQ(StepsOver(pacer, 1.0 / 60.0, 60), static_cast<int>(60 * speed)) << speed;
  }
  for (int i = 0; i < 20; ++i) pacer.Handle(Key(SDLK_RIGHTBRACKET));
  EXPECT_EQ(pacer.speed(), StepPacer::kFastest);
  for (int i = 0; i < 20; ++i) pacer.Handle(Key(SDLK_LEFTBRACKET));
  EXPECT_EQ(pacer.speed(), StepPacer::kSlowest);
  EXPECT_FALSE(pacer.Handle(Key(SDLK_a)));
}

}  // namespace
}  // namespace burglar
