#pragma once
// Making a mipmapped RGBA texture from decoded pixels, as the mesh and UI pictures need.
#include <cstdint>

namespace engine::gl {

// A new 2D texture holding `width` x `height` RGBA pixels (8 bits a channel, rows top first),
// with mipmaps, linear filtering and `wrap` (a GL wrap mode) on both axes. Leaves no texture
// bound. Needs a current context.
unsigned UploadRgbaTexture(int width, int height, const uint8_t* pixels, int wrap);

}  // namespace engine::gl
