#pragma once
// The names of the scene objects the game's code looks up; scenes and prefabs use the same.

namespace game::core {

// Found in the scene by name.
inline constexpr const char* kCarName = "Car_01";                    // the getaway car
inline constexpr const char* kControlsCanvasName = "QJAMLC_Canvas";  // the drag canvas
inline constexpr const char* kLootListName = "HiddenObject";         // the loot list
inline constexpr const char* kArrowName = "arrow";                   // the way-to-go arrow
inline constexpr const char* kPlayerTrailName = "playerPart";        // the burglar's trail
inline constexpr const char* kCarPromptName = "GetItToTheCar";       // "get it to the car" prompt
inline constexpr const char* kCameraAnchorName = "CL";               // what the camera follows
inline constexpr const char* kCanvasName = "Canvas";                 // the level's canvas

// Found under another object by name.
inline constexpr const char* kCarVolumeName = "Volume";                 // the car's door volume
inline constexpr const char* kLargeLootMountName = "UO_parent";         // on the burglar's back
inline constexpr const char* kStealPartName = "StealPart";              // a loot item's particles
inline constexpr const char* kLootLightName = "Additive_light(Clone)";  // a loot item's glow

}  // namespace game::core
