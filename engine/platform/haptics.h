#pragma once
// Haptic feedback presets and the global on/off switch.
#include <string_view>
#include <vector>

namespace engine {

class Trace;

enum class HapticPreset {
  Selection,
  Success,
  Warning,
  Failure,
  LightImpact,
  MediumImpact,
  HeavyImpact,
  RigidImpact,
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

// Keeps the switch and plays nothing (a device without a vibration motor).
class NullHaptics final : public Haptics {
 public:
  void Play(HapticPreset) override {}
  void SetActive(bool on) override { active_ = on; }
  bool isActive() const override { return active_; }

 private:
  bool active_ = true;
};

// Remembers every preset played while switched on, and writes each to the trace (kind "haptic")
// when one is given. Nothing is recorded while switched off.
class RecordingHaptics final : public Haptics {
 public:
  explicit RecordingHaptics(Trace* trace = nullptr) : trace_(trace) {}
  void Play(HapticPreset preset) override;
  void SetActive(bool on) override { active_ = on; }
  bool isActive() const override { return active_; }

  const std::vector<HapticPreset>& played() const { return played_; }
  void Clear() { played_.clear(); }

 private:
  Trace* trace_;
  bool active_ = true;
  std::vector<HapticPreset> played_;
};

}  // namespace engine
