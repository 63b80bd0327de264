/*
 * Opens an SDL window with an OpenGL context in steps, falling back as it goes: it picks the video
 * driver, sets the context's attributes, makes window and context together, then checks what the
 * driver really gave. Dropping multisampling means making both again, since a window's samples are
 * fixed when it is created. Afterwards the window paces frames: on screen by SDL's swap, offscreen
 * by a fence kept from one Swap to the next. Finish and the destructor drop that same fence.
 */
#include "engine/render/gl_context.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/render/raster_threads.h"

namespace km {

std::unique_ptr<GlWindow> GlWindow::Open(const GlWindowOptions& o, std::string& error,
                                         bool* noDisplay) {
  // Cleared first, so that after a failure true means only a missing display, not a refused window
  // or context.
  if (noDisplay) *noDisplay = false;
  const char* envDriver = std::getenv("SDL_VIDEODRIVER");
  bool offscreen = o.offscreen || (envDriver && std::strcmp(envDriver, "offscreen") == 0);
  // SDL reads this hint when its video subsystem starts, so it must come before the init below.
  if (offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  ChooseSoftwareRasterThreads();  // read by the driver when its first context is made
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display: ") + SDL_GetError();
    if (noDisplay) *noDisplay = true;
    return nullptr;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  // With no DISPLAY, SDL quietly picks its offscreen driver: that is no window for a player.
  if (!offscreen && driver && std::strcmp(driver, "offscreen") == 0) {
    error = "no display (SDL chose its offscreen driver)";
    if (noDisplay) *noDisplay = true;
    // Video is shut down by hand here because no GlWindow exists yet whose destructor would do it.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  const char* envEs = std::getenv("KM_OPENGL_ES");
  const bool es = o.openGlEs || (envEs && std::strcmp(envEs, "1") == 0);
  // These attributes shape the next window and context made, so they must all be set before create
  // runs.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | (offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  if (o.resizable && !offscreen) flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen && !offscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Owned from here on: each early return below runs the destructor, which copes with a missing
  // window or context.
  std::unique_ptr<GlWindow> w(new GlWindow());
  w->offscreen_ = offscreen;
  w->offW_ = o.width;
  w->offH_ = o.height;
  bool noContext = false;
  auto create = [&](int samples) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
    w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  o.width, o.height, flags);
    if (w->window_) w->context_ = SDL_GL_CreateContext(w->window_);
    // Tells a refused context from a refused window, for the error text. The window is dropped
    // either way, so with 4 samples asked both failures lead to the retry with 0.
    noContext = w->window_ && !w->context_;
    if (noContext) {
      SDL_DestroyWindow(w->window_);
      w->window_ = nullptr;
    }
    return w->window_ != nullptr;
  };
  // No multisampled window from this driver: the same window without it.
  if (!create(o.samples) && o.samples > 0) create(0);
  if (!w->window_ && !noContext) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  if (!w->context_) {
    error = std::string(es ? "no OpenGL ES 3.0 context: " : "no OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  // The renderer's name can be read only with a context current, so the multisampled window has to
  // exist before it can be turned down.
  if (o.samples > 0 && !o.samplesOnSoftware &&
      IsSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)))) {
    w->samplesDeclined_ = o.samples;
    SDL_GL_DeleteContext(w->context_);
    SDL_DestroyWindow(w->window_);
    w->context_ = nullptr;
    w->window_ = nullptr;
    if (!create(0)) {
      error = std::string("cannot open a window: ") + SDL_GetError();
      return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
  }
  w->es_ = !epoxy_is_desktop_gl();
  // epoxy gives the version as major * 10 + minor, so 3.3 is 33 and ES 3.0 is 30.
  if (w->es_ ? epoxy_gl_version() < 30 : epoxy_gl_version() < 33) {
    error = w->es_ ? "OpenGL ES 3.0 is needed" : "OpenGL 3.3 is needed";
    return nullptr;
  }
  int buffers = 0, samples = 0;
  SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &buffers);
  SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
  w->samples_ = buffers > 0 ? samples : 0;
  if (w->samples_ > 0 && !w->es_) glEnable(GL_MULTISAMPLE);  // always on in OpenGL ES
  w->fullscreen_ = o.fullscreen && !offscreen;
  // Offscreen frames are not shown, so they never wait for a display refresh.
  w->vsync_ = !offscreen && o.vsync && SDL_GL_SetSwapInterval(1) == 0;
  // When vsync was asked for and the driver refused it, neither branch applies: the interval stays
  // as it was and VsyncOn() is false.
  if (offscreen || !o.vsync) SDL_GL_SetSwapInterval(0);
  return w;
}

bool IsSoftwareRenderer(const char* renderer) {
  if (!renderer) return false;
  for (const char* name : {"llvmpipe", "softpipe", "SWR", "swrast", "Software Rasterizer"})
    if (std::strstr(renderer, name)) return true;
  return false;
}

GlWindow::~GlWindow() {
  if (context_ && previousFence_) glDeleteSync(static_cast<GLsync>(previousFence_));
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlWindow::DrawableSize(int& w, int& h) const {
  SDL_GL_GetDrawableSize(window_, &w, &h);
  if (w <= 0 || h <= 0) w = offW_, h = offH_;
}

void GlWindow::Swap() {
  if (!offscreen_) return SDL_GL_SwapWindow(window_);
  // An offscreen surface is never shown, and swapping it lets queued frames pile up without
  // bound (hundreds of MB in seconds under llvmpipe). One frame stays in flight instead, as
  // on a display: this frame is handed to the rasterizer threads while the next one is
  // prepared, and the one before it must be done first.
  GLsync done = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  // Sends the frame and its fence to the driver now; otherwise they could sit queued while the
  // next frame is built.
  glFlush();
  if (previousFence_) {
    GLsync previous = static_cast<GLsync>(previousFence_);
    // Each wait lasts up to a second and is repeated only on a timeout, so a failed wait ends the
    // loop instead of hanging it.
    while (glClientWaitSync(previous, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000) == GL_TIMEOUT_EXPIRED) {
    }
    glDeleteSync(previous);
  }
  previousFence_ = done;
}

void GlWindow::Finish() {
  glFinish();
  // After glFinish the fence has nothing left to wait for, so the next Swap starts with none.
  if (previousFence_) glDeleteSync(static_cast<GLsync>(previousFence_));
  previousFence_ = nullptr;
}

void GlWindow::SetFullscreen(bool on) {
  if (offscreen_ || on == fullscreen_) return;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
    fullscreen_ = on;
  else
    Log::Warning(std::string("window: fullscreen change refused: ") + SDL_GetError());
}

std::string GlWindow::VideoDriver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

}  // namespace km
