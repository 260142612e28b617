/*
 * Names each clip once as a constant and gathers the constants in one array, which the standing
 * effects player walks in AudioPlay::OnStart to load the clips with the level, while playing looks
 * a clip up by name alone.
 */
#pragma once
// Every sound clip the game's code plays through the sound facade (the resource
// "Sounds/" + name); check-content looks for a file for each.
#include <array>

namespace game::audio {

inline constexpr const char* kOpenBoxClip = "CARDBOARD_Open_Box_01_mono";
inline constexpr const char* kStolenClip = "chime_bell_positive_ring_02";
inline constexpr const char* kWinClip = "happy_collect_item_10";
// game::core has a constant of the same name for the car's animation clip, so code there must
// qualify this one with audio::.
inline constexpr const char* kCarDriveOffClip = "car_goOn";
inline constexpr const char* kCarDoorClip = "Car Door (4)";
inline constexpr const char* kLuredClip = "Coins (21)";
inline constexpr const char* kDeviceOnClip = "Coins (20)";
inline constexpr const char* kButtonClickClip = "ui_menu_button_click_05";
inline constexpr const char* kSirenClip = "comedy_siren_whistle_fun_up_03";
inline constexpr const char* kRechargedClip = "gun_rifle_sniper_load_bullet_02";
inline constexpr const char* kScreamClip = "VOICE_Male_41yo_Scream_02_mono";
inline constexpr const char* kLoseClip = "jingle_chime_22_negative";
inline constexpr const char* kCaughtClip = "GRUNT_Male_B_Hurt_Medium_01_mono";
inline constexpr const char* kSoldClip = "collect_item_07";

// The element count is deduced, so a new clip needs just its constant and an entry here; without
// the entry it is not loaded ahead.
inline constexpr std::array kSoundClips = {
    kOpenBoxClip, kStolenClip,   kWinClip,         kCarDriveOffClip, kCarDoorClip,
    kLuredClip,   kDeviceOnClip, kButtonClickClip, kSirenClip,       kRechargedClip,
    kScreamClip,  kLoseClip,     kCaughtClip,      kSoldClip,
};

}  // namespace game::audio
