#pragma once
// An SDL2 window with an OpenGL 3.3 core (or OpenGL ES 3.0) context: the game's window, or a hidden one drawn
// offscreen (SDL's offscreen video driver: no display needed) for screenshots, the render
// test and the benchmarks.
#include <memory>
#include <string>

struct SDL_Window;

namespace km {

struct GlWindowOptions {
  int width = 1280, height = 720;
  bool offscreen = false;  // SDL_VIDEODRIVER=offscreen gives the same
  bool resizable = true;
  bool fullscreen = false;
  bool vsync = true;
  // An OpenGL ES 3.0 context (what phones have) instead of 3.3 core; the drawing is the
  // same. KM_OPENGL_ES=1 in the environment asks for it too.
  bool openGlEs = false;
  // Multisample anti-aliasing samples (0 off). A driver that offers no such window gets one
  // without, and Samples() says what was given.
  int samples = 0;
  // A software rasterizer pays for every sample of every pixel (four samples cost it more
  // than the rest of the frame): there the window has none unless this is set.
  bool samplesOnSoftware = false;
  std::string title = "Kestrel Moto";
};

// The GL_RENDERER string of a rasterizer that runs on the CPU (llvmpipe and the like).
bool IsSoftwareRenderer(const char* renderer);

class GlWindow {
 public:
  // Null with `error` set (no display, no GL 3.3). `noDisplay` is set when the failure is
  // the missing display, so the program can hint at --headless or xvfb-run.
  static std::unique_ptr<GlWindow> Open(const GlWindowOptions& options, std::string& error,
                                        bool* noDisplay = nullptr);
  ~GlWindow();

  SDL_Window* Sdl() const { return window_; }
  bool Offscreen() const { return offscreen_; }
  bool VsyncOn() const { return vsync_; }
  bool OpenGlEs() const { return es_; }
  int Samples() const { return samples_; }
  // The samples asked for and not given because the rasterizer runs on the CPU (0: none).
  int SamplesDeclined() const { return samplesDeclined_; }
  // The drawable size in pixels.
  void DrawableSize(int& w, int& h) const;
  // Shows the frame (offscreen: lets it finish while the next one is built).
  void Swap();
  // Waits until everything drawn so far is done (before reading pixels).
  void Finish();
  void SetFullscreen(bool on);
  bool Fullscreen() const { return fullscreen_; }
  std::string VideoDriver() const;

 private:
  GlWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool offscreen_ = false;
  bool vsync_ = false;
  bool es_ = false;
  int samples_ = 0, samplesDeclined_ = 0;
  bool fullscreen_ = false;
  int offW_ = 0, offH_ = 0;
  void* previousFence_ = nullptr;
};

}  // namespace km
