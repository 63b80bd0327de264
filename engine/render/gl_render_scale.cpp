// The render scale: the 3D view drawn into a smaller target and brought up to the screen's
// size with a sharp filter, before the UI is drawn over it at full size. A software
// rasterizer's frame costs about its pixel count, so on one the scale is lowered while
// frames fall behind and raised again when they have time to spare; elsewhere it is the
// setting (DrawOptions::renderScale), full size by default.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL2/SDL.h>

#include "engine/core/log.h"
#include "engine/render/gl_backend.h"
#include "engine/render/gl_shaders.h"

namespace km {

namespace {
constexpr float kMinScale = 0.5f;
constexpr double kBehind = 1.0 / 50;    // slower than this: behind a 60 Hz display
constexpr double kSpare = 1.0 / 90;     // faster than this: time to spare
constexpr int kSlowToLower = 20;        // frames in a row before a step down
constexpr int kFastToRaise = 180;       // and before a step up (3 s)
}  // namespace

void GlRenderBackend::ChooseRenderScale(const DrawOptions& options) {
  const auto now = std::chrono::steady_clock::now();
  const double dt = lastFrame_.time_since_epoch().count() == 0
                        ? 0.0
                        : std::chrono::duration<double>(now - lastFrame_).count();
  lastFrame_ = now;
  if (options.renderScale > 0) {
    scale_ = std::clamp(options.renderScale, kMinScale, 1.0f);
    return;
  }
  // Offscreen frames (screenshots, benchmarks) are never shown, so none falls behind.
  const char* video = SDL_GetCurrentVideoDriver();
  if (!software_ || (video && std::strcmp(video, "offscreen") == 0)) {
    scale_ = 1;
    return;
  }
  // Pauses (loading, a window dragged) are not slow frames.
  if (dt > 0 && dt < 0.5) {
    if (dt > kBehind) slowFrames_++, fastFrames_ = 0;
    else if (dt < kSpare) fastFrames_++, slowFrames_ = 0;
    else slowFrames_ = fastFrames_ = 0;
  }
  const float before = autoScale_;
  if (slowFrames_ >= kSlowToLower && autoScale_ > kMinScale) {
    autoScale_ = std::max(kMinScale, autoScale_ - 0.125f);
    slowFrames_ = 0;
  } else if (fastFrames_ >= kFastToRaise && autoScale_ < 1) {
    autoScale_ = std::min(1.0f, autoScale_ + 0.125f);
    fastFrames_ = 0;
  }
  // Said once per step, so a player (or a log read after a slow ride) can tell why the
  // view looks softer.
  if (autoScale_ != before)
    Log::Info(std::string("drawing: the 3D view at ") + std::to_string(int(std::lround(autoScale_ * 8))) +
              "/8 of the window's size (" + (autoScale_ < before ? "frames fall behind" : "frames have time to spare") + ")");
  scale_ = autoScale_;
}

bool GlRenderBackend::SceneTarget(int width, int height) {
  if (scale_ >= 0.999f) return false;
  // The upscale program is built the first time the view is drawn smaller: every linked
  // program holds ~2 MB of a software driver's memory, and a view at full size never uses it.
  if (!upscaleProgram_) {
    std::string e;
    if (!upscaleBroken_) upscaleProgram_ = Prepare(gl::BuildProgram(gl::kUpscaleVertex, gl::kUpscaleFragment, e));
    if (!upscaleProgram_) {
      if (!upscaleBroken_)
        Log::Error("drawing: the upscale shader does not build, the 3D view stays at full size: " + e);
      upscaleBroken_ = true;
      scale_ = 1;
      return false;
    }
    upscaleSizeLoc_ = glGetUniformLocation(upscaleProgram_, "uSize");
    std::memset(upscaleSize_, 0, sizeof upscaleSize_);
  }
  const int w = std::max(1, int(std::lround(float(width) * scale_)));
  const int h = std::max(1, int(std::lround(float(height) * scale_)));
  if (sceneFbo_ && w == sceneW_ && h == sceneH_) return true;
  DeleteSceneTarget();
  glGenTextures(1, &sceneColor_);
  state_.BindTexture(0, sceneColor_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenRenderbuffers(1, &sceneDepth_);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glGenFramebuffers(1, &sceneFbo_);
  state_.BindFramebuffer(sceneFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    DeleteSceneTarget();
    scale_ = 1;
    return false;
  }
  sceneW_ = w;
  sceneH_ = h;
  return true;
}

void GlRenderBackend::Upscale(int width, int height, FrameStats& stats) {
  state_.BindFramebuffer(0);
  state_.Viewport(0, 0, width, height);
  state_.Enable(GL_DEPTH_TEST, false);
  state_.Enable(GL_CULL_FACE, false);
  state_.Enable(GL_BLEND, false);
  state_.UseProgram(upscaleProgram_);
  const float size[4] = {float(sceneW_), float(sceneH_), float(width) / float(sceneW_),
                         float(height) / float(sceneH_)};
  if (std::memcmp(size, upscaleSize_, sizeof size) != 0) {
    std::memcpy(upscaleSize_, size, sizeof size);
    glUniform4f(upscaleSizeLoc_, size[0], size[1], size[2], size[3]);
  }
  state_.BindTexture(0, sceneColor_);
  state_.BindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls, ++stats.uiDraws;
}

void GlRenderBackend::DeleteSceneTarget() {
  if (sceneFbo_) {
    state_.BindFramebuffer(0);
    glDeleteFramebuffers(1, &sceneFbo_);
  }
  if (sceneColor_) {
    state_.TextureGone(sceneColor_);
    glDeleteTextures(1, &sceneColor_);
  }
  if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
  sceneFbo_ = sceneColor_ = sceneDepth_ = 0;
  sceneW_ = sceneH_ = 0;
}

}  // namespace km
