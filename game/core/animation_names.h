#pragma once
// The animation clips and animation-controller parameters the game's code names; the clip
// and controller files under content/ use the same.

namespace game::core {

// Clips of the getaway car.
inline constexpr const char* kCarDoorOpenClip = "new_car_DoorOpen";
inline constexpr const char* kCarDriveOffClip = "new_car_goOn";

// Controller parameters of the characters.
inline constexpr const char* kStayParam = "stay";        // standing still
inline constexpr const char* kThiefParam = "voryet";     // the burglar's stealing pose
inline constexpr const char* kBlendParam = "Blend";      // the burglar's walk blend
inline constexpr const char* kRunParam = "run";          // a resident running
inline constexpr const char* kWalkingParam = "walking";  // a resident walking
inline constexpr const char* kSleepParam = "sleep";      // the dog asleep
inline constexpr const char* kBarkParam = "gavkaet";     // the dog barking at the burglar
inline constexpr const char* kFallParam = "padaet";      // the burglar falling when caught

// Controller parameters of bars and lots.
inline constexpr const char* kShowParam = "show";                   // an auction lot shown
inline constexpr const char* kBarSpeedParam = "speed";              // the steal bar's fill speed
inline constexpr const char* kInteractionBarSpeedParam = "speed2";  // an interaction bar's

}  // namespace game::core
