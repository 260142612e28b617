#pragma once
// A framebuffer that is not a window: frames drawn into it are read back as RGBA pixels
// (screenshots, tests). Multisampled when the driver allows it, resolved on reading.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GlOffscreenTarget {
 public:
  // Needs a current OpenGL 3.3 context. Null, with the reason in `error`, when the driver cannot
  // make the framebuffer.
  static std::unique_ptr<GlOffscreenTarget> Create(int width, int height, std::string& error);
  ~GlOffscreenTarget();
  GlOffscreenTarget(const GlOffscreenTarget&) = delete;
  GlOffscreenTarget& operator=(const GlOffscreenTarget&) = delete;

  unsigned framebuffer() const { return drawFramebuffer_; }  // draw here (GlRenderer::SetTarget)
  int width() const { return width_; }
  int height() const { return height_; }
  int samples() const { return samples_; }
  // The last frame: width × height RGBA pixels, top row first, alpha 255.
  std::vector<uint8_t> ReadPixels() const;

 private:
  GlOffscreenTarget() = default;
  bool Build(int samples, std::string& error);
  void Release();

  int width_ = 0;
  int height_ = 0;
  int samples_ = 0;
  unsigned drawFramebuffer_ = 0;  // multisampled, or the resolve one
  unsigned resolveFramebuffer_ = 0;
  unsigned renderbuffers_[4] = {0, 0, 0, 0};
};

}  // namespace engine
