#pragma once
// One-call set-up of the animation, audio, rendering, input and UI layers of an engine.
//
//   engine::TypeRegistry types;
//   engine::RegisterMediaTypes(types);
//   engine::Engine engine(config, types);
//   engine::AddMediaSubsystems(engine);   // headless: null audio output, no drawing backend
#include "engine/anim/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/model/model_system.h"
#include "engine/platform/haptics.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_system.h"

namespace engine {

inline void RegisterMediaTypes(TypeRegistry& types) {
  RegisterAnimTypes(types);
  RegisterModelTypes(types);
  RegisterAudioTypes(types);
  RegisterRenderTypes(types);
  RegisterUITypes(types);
}

struct MediaSubsystems {
  Input* input = nullptr;
  UISystem* ui = nullptr;
  AnimationSystem* animation = nullptr;
  ModelSystem* models = nullptr;
  AudioSystem* audio = nullptr;
  RenderSystem* render = nullptr;
};

// Adds input, UI (in that order: input must run first), animation, models, audio and rendering.
// `audioOutput` is not owned; null plays nothing and writes each play to the engine's trace.
inline MediaSubsystems AddMediaSubsystems(Engine& engine, AudioOutput* audioOutput = nullptr) {
  MediaSubsystems m;
  m.input = &AddInputSystem(engine);
  m.ui = &AddUISystem(engine, *m.input);
  m.animation = &AddAnimationSystem(engine);
  m.models = &AddModelSystem(engine);
  m.audio = &AddAudioSystem(engine, audioOutput);
  m.render = &AddRenderSystem(engine);
  return m;
}

}  // namespace engine
