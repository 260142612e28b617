#pragma once
// Writes RGBA pixels (top row first) to a PNG file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// False with the reason in `error` (size mismatch, file not writable).
bool WritePng(const std::filesystem::path& file, int width, int height,
              const std::vector<uint8_t>& rgba, std::string& error);

}  // namespace engine
