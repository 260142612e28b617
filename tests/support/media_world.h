#pragma once
// A headless engine with the media layers (input, UI, animation, audio, rendering state),
// recording services and a content folder of its own, for the engine's media tests.
//
//   test::MediaWorld w;
//   auto& o = w.Make("Door");
//   w.Frames(3);
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/core/engine.h"
#include "engine/log/game_log.h"
#include "engine/log/trace.h"
#include "engine/platform/haptics.h"
#include "engine/setup/media_module.h"
#include "tests/support/temp_dir.h"

namespace test {

struct MediaWorld {
  static constexpr float kFrame = 1.0f / 60.0f;

  TempDir content;  // holds resources/, anim/, materials/ as a test writes them
  engine::Trace trace;
  engine::RecordingGameLog log;
  engine::RecordingDiagnostics diagnostics;
  engine::RecordingHaptics haptics{&trace};
  engine::NullAudioOutput audioOut{&trace};
  engine::TypeRegistry types;
  std::unique_ptr<engine::Engine> engine;
  engine::MediaSubsystems media;

  explicit MediaWorld(glm::vec2 screen = {1080.0f, 1920.0f}) {
    engine::RegisterMediaTypes(types);
    engine::EngineConfig config;
    config.contentDir = content.path();
    config.screenSize = screen;
    config.services.log = &log;
    config.services.diagnostics = &diagnostics;
    config.services.haptics = &haptics;
    config.services.trace = &trace;
    engine = std::make_unique<engine::Engine>(std::move(config), types);
    trace.SetTime(&engine->time());
    media = engine::AddMediaSubsystems(*engine, &audioOut);
  }

  // Registers one more component type (a test behaviour) before anything is loaded.
  template <class T>
  void Register(const std::string& name) {
    types.Add<T>(name);
  }

  engine::SceneObject& Make(const std::string& name, engine::SceneObject* parent = nullptr) {
    return engine->CreateObject(name, parent);
  }

  void Frames(int count, float dt = kFrame) {
    for (int i = 0; i < count; ++i) engine->Step(dt);
  }

  // Writes a file below the content folder, making its folders.
  std::filesystem::path Write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path p = content / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
  }

  int WarningsContaining(const std::string& text) const {
    int n = 0;
    for (const std::string& w : diagnostics.warnings)
      if (w.find(text) != std::string::npos) ++n;
    return n;
  }

  std::vector<std::string> TraceLinesOfKind(const std::string& kind) const {
    std::vector<std::string> out;
    for (const std::string& l : trace.lines())
      if (l.find("\"kind\":\"" + kind + "\"") != std::string::npos) out.push_back(l);
    return out;
  }
};

// The bytes of a PCM WAV file: `frames` frames of a quiet square wave.
inline std::string MakeWav(int channels, int sampleRate, int bits, int frames) {
  auto u16 = [](std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
  };
  auto u32 = [&](std::string& s, uint32_t v) {
    u16(s, v & 0xffff);
    u16(s, v >> 16);
  };
  const int blockAlign = channels * bits / 8;
  const uint32_t dataBytes = static_cast<uint32_t>(frames * blockAlign);
  std::string w = "RIFF";
  u32(w, 36 + dataBytes + (dataBytes & 1u));
  w += "WAVEfmt ";
  u32(w, 16);
  u16(w, 1);
  u16(w, static_cast<uint32_t>(channels));
  u32(w, static_cast<uint32_t>(sampleRate));
  u32(w, static_cast<uint32_t>(sampleRate * blockAlign));
  u16(w, static_cast<uint32_t>(blockAlign));
  u16(w, static_cast<uint32_t>(bits));
  w += "data";
  u32(w, dataBytes);
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) {
      bool high = (f / 50) % 2 == 0;
      if (bits == 8)
        w += static_cast<char>(high ? 0xa0 : 0x60);
      else
        u16(w, high ? 0x2000u : 0xe000u);
    }
  if (dataBytes & 1u) w += '\0';
  return w;
}

}  // namespace test
