/*
 * A play without a clip leaves no mark; any other is recorded and traced, as far as each is on.
 */
#include "engine/audio/audio_output.h"

#include "engine/log/trace.h"

namespace engine {

void NullAudioOutput::Play(ObjectId source, const AudioClipRef& clip,
                           const PlaybackSettings& settings) {
  if (!clip) return;
  if (keepPlays_) plays_.push_back(PlayRecord{source, clip->name, settings});
  if (trace_) trace_->Sound(clip->name);
}

}  // namespace engine
