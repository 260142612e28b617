#pragma once
// Haptic feedback presets and the global on/off switch.
#include <string_view>

namespace engine {

enum class HapticPreset {
  Selection, Success, Warning, Failure, LightImpact, MediumImpact, HeavyImpact, RigidImpact,
  SoftImpact
};
std::string_view ToString(HapticPreset preset);  // "Selection", "Success", ...

class Haptics {
 public:
  virtual ~Haptics() = default;
  virtual void Play(HapticPreset preset) = 0;  // nothing while switched off
  virtual void SetActive(bool on) = 0;
  virtual bool isActive() const = 0;
};

}  // namespace engine
