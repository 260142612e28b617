/*
 * Names haptic presets and records those played while the switch is on, passing each name to the
 * trace if one is given.
 */
#include "engine/platform/haptics.h"

#include "engine/log/trace.h"

namespace engine {

std::string_view ToString(HapticPreset preset) {
  switch (preset) {
    case HapticPreset::Selection:
      return "Selection";
    case HapticPreset::Success:
      return "Success";
    case HapticPreset::Warning:
      return "Warning";
    case HapticPreset::Failure:
      return "Failure";
    case HapticPreset::LightImpact:
      return "LightImpact";
    case HapticPreset::MediumImpact:
      return "MediumImpact";
    case HapticPreset::HeavyImpact:
      return "HeavyImpact";
    case HapticPreset::RigidImpact:
      return "RigidImpact";
    case HapticPreset::SoftImpact:
      return "SoftImpact";
  }
  // Reached only by a value outside the enumeration; with no default case, compilers can warn when
  // a new preset lacks a name.
  return "Unknown";
}

void RecordingHaptics::Play(HapticPreset preset) {
  if (!active_) return;
  played_.push_back(preset);
  if (trace_) trace_->Haptic(ToString(preset));
}

}  // namespace engine
