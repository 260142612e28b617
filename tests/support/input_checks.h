#pragma once
// Checks that every input to a loader must pass, whatever its bytes: the fuzz targets run them
// on generated inputs, and the robustness tests run them on the inputs the fuzzers once broke.
// Each takes one input to the entry point it names and returns "" when all held, else what broke.
// A crash or a sanitizer report is a failure too, of course.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace test {

// Engine::LoadSceneFromText with every engine and game type registered and the real content
// folder; a scene that loads is run for a few frames.
std::string CheckSceneText(std::string_view text);
// ParseControllerAssetText; a controller that parses drives an AnimationController for a while.
std::string CheckControllerText(std::string_view text);
// One clip, as a clip file holds it, on a ClipAnimation in a small scene, played for a while.
std::string CheckClipText(std::string_view text);
// ParseInputScript: wholly read, in time order, or refused at a line of the text.
std::string CheckInputScriptText(std::string_view text);
// ParseModel on the bytes of a .glb or .gltf file: a model it accepts is consistent (indices,
// parents, clip keys), becomes scene objects under a Model and is posed by a controller playing
// each of its clips.
std::string CheckModelBytes(std::span<const uint8_t> bytes);
// ParseWav: a clip it accepts is whole and consistent.
std::string CheckWavBytes(std::span<const uint8_t> bytes);
// The bytes as a settings database file in `folder` (emptied first), opened with SqliteSettings:
// a damaged file is kept aside as it was, written values read back, and while the store says it
// is saving they are there when the file is opened again.
std::string CheckSettingsFile(std::span<const uint8_t> bytes, const std::filesystem::path& folder);

}  // namespace test
