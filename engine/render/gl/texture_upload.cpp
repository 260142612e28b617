/*
 * Copies RGBA pixels into a new mipmapped 2D texture and returns its name, which the caller has to
 * delete.
 */
#include "engine/render/gl/internal/texture_upload.h"

#include <epoxy/gl.h>

namespace engine::gl {

unsigned UploadRgbaTexture(int width, int height, const uint8_t* pixels, int wrap) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  // Has to follow glTexImage2D: the smaller levels are computed from level 0, and the minifying
  // filter below samples them.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

}  // namespace engine::gl
