#pragma once
// The "WIDTHxHEIGHT" of a window or a picture on the command line.
#include <string>

namespace burglar {

// "540x960" -> 540, 960. False for anything else or sizes outside 16..4096.
bool ParseSize(const std::string& text, int& width, int& height);

}  // namespace burglar
