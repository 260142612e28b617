// A long headless run holds no more memory for what it has already done: sounds played without
// an audio device are traced and forgotten, and a trace that is written out is not also kept.
#include <malloc.h>

#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/log/game_log.h"
#include "engine/log/trace.h"
#include "engine/setup/media_module.h"

namespace {

// Heap bytes allocated and not yet freed.
size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

TEST(HeadlessMemory, SoundsWithoutADeviceAreNotKept) {
  engine::TypeRegistry types;
  engine::RegisterMediaTypes(types);
  engine::RecordingDiagnostics diagnostics;
  engine::EngineConfig config;
  config.services.diagnostics = &diagnostics;
  engine::Engine world(std::move(config), types);
  engine::AddMediaSubsystems(world);  // no audio output: the headless fallback

  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = "a_clip_name_longer_than_the_short_string_buffer";
  clip->samples.assign(441, 0);
  auto* source = world.CreateObject("Speaker").AddComponent<engine::AudioSource>();
  source->SetClip(clip);
  source->Play();
  world.Step(1.0f / 60.0f);

  const size_t before = HeapInUse();
  for (int i = 0; i < 20000; ++i) source->Play();
  world.Step(1.0f / 60.0f);
  EXPECT_LT(HeapInUse(), before + 256 * 1024) << "every play was kept";
}

// `burglar simulate` writes its trace through a sink and keeps no lines.
TEST(HeadlessMemory, ATraceWrittenOutIsNotAlsoKept) {
  int written = 0;
  engine::Trace trace([&written](const std::string&) { ++written; }, /*keepLines=*/false);
  for (int i = 0; i < 1000; ++i) trace.Log("line");
  EXPECT_EQ(written, 1000);
  EXPECT_TRUE(trace.lines().empty());
}

}  // namespace
