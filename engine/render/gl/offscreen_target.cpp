/*
 * Makes a framebuffer of fixed size to draw into without a window and reads its picture back as
 * RGBA bytes, top row first. Drawing goes to a 4-sample framebuffer where the driver can make one,
 * and ReadPixels then resolves it into a single-sample one; otherwise both handles name the same
 * framebuffer and no resolve is needed. Creation, reading and destruction need the same GL context
 * current, and creation and reading leave framebuffer 0 bound.
 */
#include "engine/render/gl/offscreen_target.h"

#include <algorithm>
#include <cstring>

#include <epoxy/gl.h>

namespace engine {

std::unique_ptr<GlOffscreenTarget> GlOffscreenTarget::Create(int width, int height,
                                                             std::string& error) {
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
    error = "offscreen size must be 1..8192 pixels each way";
    return nullptr;
  }
  std::unique_ptr<GlOffscreenTarget> t(new GlOffscreenTarget());
  t->width_ = width;
  t->height_ = height;
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Falls back to no multisampling when 4 samples are not supported or the build fails. The failed
  // try may have written `error`, so the returned pointer is what tells success.
  if (maxSamples >= 4 && t->Build(4, error)) return t;
  // Frees what a failed first build made, before the second overwrites the handles.
  t->Release();
  if (t->Build(0, error)) return t;
  return nullptr;
}

GlOffscreenTarget::~GlOffscreenTarget() {
  Release();
}

void GlOffscreenTarget::Release() {
  // Without multisampling both handles are equal, and the framebuffer is deleted once, through the
  // resolve handle.
  if (drawFramebuffer_ && drawFramebuffer_ != resolveFramebuffer_)
    glDeleteFramebuffers(1, &drawFramebuffer_);
  if (resolveFramebuffer_) glDeleteFramebuffers(1, &resolveFramebuffer_);
  // GL ignores zero names here, and zeroing the handles afterwards makes a second call harmless.
  glDeleteRenderbuffers(4, renderbuffers_);
  std::fill(std::begin(renderbuffers_), std::end(renderbuffers_), 0u);
  drawFramebuffer_ = resolveFramebuffer_ = 0;
}

bool GlOffscreenTarget::Build(int samples, std::string& error) {
  samples_ = samples;
  // Slot 0 is the resolve colour, 1 its depth and stencil, 2 and 3 the multisampled colour and
  // depth-stencil. Slots a mode does not use get a name but no storage.
  glGenRenderbuffers(4, renderbuffers_);
  // Resolve target: colour, plus depth and stencil when it is drawn into directly.
  glGenFramebuffers(1, &resolveFramebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[0]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                            renderbuffers_[0]);
  if (samples == 0) {
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              renderbuffers_[1]);
  }
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // Set before the result is looked at, so Release handles a half-built target correctly.
  drawFramebuffer_ = resolveFramebuffer_;
  if (ok && samples > 0) {
    glGenFramebuffers(1, &drawFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[2]);
    // Colour and depth-stencil need the same sample count, or the framebuffer is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              renderbuffers_[2]);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[3]);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width_,
                                     height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              renderbuffers_[3]);
    ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) error = "the driver could not make an offscreen framebuffer";
  return ok;
}

std::vector<uint8_t> GlOffscreenTarget::ReadPixels() const {
  // glReadPixels cannot read a multisampled framebuffer, so the samples are first averaged into
  // the resolve one. Source and destination rectangles must be equal in size for that.
  if (drawFramebuffer_ != resolveFramebuffer_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFramebuffer_);
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  std::vector<uint8_t> bottomUp(row * static_cast<std::size_t>(height_));
  // Rows must be packed tightly to match `row`: at width 3 a row is 12 bytes, and an alignment of
  // 8 left by other code would pad it to 16 and overrun the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  std::vector<uint8_t> out(bottomUp.size());
  // GL returns the bottom row first; with height 3, output row 0 comes from row 2.
  for (int y = 0; y < height_; ++y)
    std::memcpy(out.data() + row * static_cast<std::size_t>(y),
                bottomUp.data() + row * static_cast<std::size_t>(height_ - 1 - y), row);
  // Blending can leave partial alpha in the target, so the picture is made opaque.
  for (std::size_t i = 3; i < out.size(); i += 4) out[i] = 255;
  return out;
}

}  // namespace engine
