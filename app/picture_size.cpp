/*
 * Splits a size text at its first "x" and writes the outputs only once both numbers have passed.
 */
#include "app/picture_size.h"

#include <exception>

namespace burglar {

bool ParseSize(const std::string& text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  try {
    std::size_t used = 0;
    const int w = std::stoi(text.substr(0, x), &used);
    // stoi stops at the first non-digit, so "54a0x960" uses 2 of 4 characters and is refused.
    if (used != x) return false;
    const int h = std::stoi(text.substr(x + 1), &used);
    if (used != text.size() - x - 1) return false;
    if (w < 16 || h < 16 || w > 4096 || h > 4096) return false;
    width = w;
    height = h;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace burglar
