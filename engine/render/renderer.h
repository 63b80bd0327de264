#pragma once
// The drawing service of an engine: draws every camera's view of the scene, then the UI
// canvas, through a backend (OpenGL in a window or offscreen; none headless).
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/canvas.h"

namespace km {

struct FrameStats {
  int drawCalls = 0;  // all of them; by pass below
  int shadowDraws = 0;    // into the sun's shadow map
  int meshDraws = 0;      // the cameras' meshes (merged batches and single meshes)
  int skyDraws = 0;       // the sky dome and the sun's glow
  int particleDraws = 0;
  int uiDraws = 0;        // the canvas, and the scaled 3D view brought up to the screen
  int triangles = 0;
  int cameras = 0;
};

// How the drawing trades picture for speed (the game's settings set them).
struct DrawOptions {
  // The share of the screen's width and height the 3D view is drawn at (0.5 to 1; the UI is
  // always drawn at full size). 0 chooses: full size, lowered on a software driver while
  // frames fall behind.
  float renderScale = 0;
  // The sun's shadow map side in texels (256 to 4096); 0 picks by driver (1024 on a software
  // rasterizer, 2048 otherwise).
  int shadowMapSize = 0;
  // Small plain meshes that move (the bike, the rider) drawn together, a draw for all those
  // near each other, instead of one each (the picture is the same; off to compare).
  bool streamMovingMeshes = true;
};

// An RGBA picture, rows from the top.
struct PixelImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual const char* Name() const = 0;
  // Draws one frame of the engine's scene and canvas into the current target.
  virtual void DrawFrame(Engine& engine, int width, int height, FrameStats& stats) = 0;
  // Reads the last drawn frame; false when the backend draws nothing.
  virtual bool ReadPixels(PixelImage& out) = 0;
};

// Draws nothing (headless runs and tests without a GL context).
class NullRenderBackend : public RenderBackend {
 public:
  const char* Name() const override { return "null"; }
  void DrawFrame(Engine&, int, int, FrameStats& stats) override { stats = {}; }
  bool ReadPixels(PixelImage&) override { return false; }
};

class Renderer : public Service {
 public:
  Renderer();
  ~Renderer() override;
  // Installs the backend and hooks drawing into the frame's Draw stage (once).
  void Attach(Engine& engine, std::unique_ptr<RenderBackend> backend);
  RenderBackend& Backend() { return *backend_; }

  // The drawable size in pixels (the window's, or the offscreen target's).
  void SetScreenSize(int width, int height);
  int ScreenWidth() const { return width_; }
  int ScreenHeight() const { return height_; }
  // False skips drawing (minimised window).
  void SetDrawing(bool on) { drawing_ = on; }
  bool Drawing() const { return drawing_; }

  void SetDrawOptions(const DrawOptions& o) { options_ = o; }
  const DrawOptions& Options() const { return options_; }

  // A short jitter of the 3D view until `unscaledTime` (engine time): how a computer shows
  // a phone's vibration.
  void ShakeViewUntil(double unscaledTime) { shakeUntil_ = std::max(shakeUntil_, unscaledTime); }
  bool ViewShaking(double unscaledTime) const { return shakeUntil_ > unscaledTime; }

  const FrameStats& LastFrame() const { return stats_; }
  long long FramesDrawn() const { return framesDrawn_; }

  // Draws the current state and writes it as a PNG; false (logged) when the backend draws
  // nothing or the file cannot be written.
  bool Screenshot(const std::string& path);
  // Draws now, outside the frame (screenshots of a frame that was not drawn yet).
  void DrawNow(Engine& engine);

  // ---- the UI canvas
  // Drawers fill the canvas every drawn frame in order of `order` (lowest first, drawn
  // first: the UI at 0, overlays above). Returns an id for RemoveCanvasDrawer.
  using CanvasDrawer = std::function<void(CanvasDrawList&)>;
  int AddCanvasDrawer(int order, CanvasDrawer drawer);
  void RemoveCanvasDrawer(int id);
  // Fills `list` from every drawer (the backend calls this once per frame).
  void BuildCanvas(CanvasDrawList& list);
  // Pictures made at run time (downloads), drawn by name like a resource path.
  void SetImage(const std::string& name, PixelImage image);
  const PixelImage* FindImage(const std::string& name, uint64_t* version = nullptr) const;

 private:
  std::unique_ptr<RenderBackend> backend_;
  Engine::HookId hook_ = 0;
  Engine* engine_ = nullptr;
  int width_ = 1280, height_ = 720;
  bool drawing_ = true;
  double shakeUntil_ = -1;
  FrameStats stats_;
  DrawOptions options_;
  long long framesDrawn_ = 0;
  struct Drawer {
    int id, order;
    CanvasDrawer fn;
  };
  std::vector<Drawer> drawers_;
  std::vector<int> drawerIds_;
  int nextDrawer_ = 1;
  struct Picture {
    PixelImage image;
    uint64_t version;
  };
  std::map<std::string, Picture> images_;
  uint64_t imageVersion_ = 0;
};

// Writes RGBA rows (top first) as a PNG; false with a logged error.
bool WritePng(const std::string& path, const PixelImage& image);

}  // namespace km
