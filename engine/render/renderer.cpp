/*
 * Runs a frame through a replaceable backend, collects the UI canvas from ordered drawers, and
 * saves pictures as PNG. The engine's Draw stage calls DrawNow, which hands the stored screen size
 * and stats to the backend. Screenshot takes the same path on demand, then reads the pixels back
 * and passes them to WritePng.
 */
#include "engine/render/renderer.h"

#include <png.h>

#include <algorithm>
#include <cstdio>

#include "engine/core/log.h"

namespace km {

// Starting with the null backend keeps backend_ non-null, so calls need no check before Attach.
Renderer::Renderer() : backend_(std::make_unique<NullRenderBackend>()) {}

// The hook's lambda holds this, so it has to go before the renderer does.
Renderer::~Renderer() {
  if (engine_ && hook_) engine_->RemoveStageHook(hook_);
}

void Renderer::Attach(Engine& engine, std::unique_ptr<RenderBackend> backend) {
  if (backend) backend_ = std::move(backend);
  // Attaching again to the same engine only swaps the backend; a second hook would draw each frame
  // twice.
  if (engine_ == &engine) return;
  engine_ = &engine;
  hook_ = engine.AddStageHook(Stage::Draw, [this] {
    if (drawing_) DrawNow(*engine_);
  });
}

void Renderer::SetScreenSize(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

void Renderer::DrawNow(Engine& engine) {
  backend_->DrawFrame(engine, width_, height_, stats_);
  ++framesDrawn_;
}

int Renderer::AddCanvasDrawer(int order, CanvasDrawer drawer) {
  int id = nextDrawer_++;
  // upper_bound puts a drawer after those of equal order: with orders 0 and 100 present, another 0
  // lands between them.
  auto at = std::upper_bound(drawers_.begin(), drawers_.end(), order,
                             [](int o, const Drawer& d) { return o < d.order; });
  drawers_.insert(at, {id, order, std::move(drawer)});
  return id;
}

void Renderer::RemoveCanvasDrawer(int id) {
  std::erase_if(drawers_, [id](const Drawer& d) { return d.id == id; });
}

void Renderer::BuildCanvas(CanvasDrawList& list) {
  list.Clear();
  // A drawer may add or remove drawers: walk by id, so the list may change underneath.
  drawerIds_.clear();
  for (auto& d : drawers_) drawerIds_.push_back(d.id);
  // An id removed by an earlier drawer is no longer found and is skipped; a drawer added meanwhile
  // waits for the next build.
  for (int id : drawerIds_)
    for (auto& d : drawers_)
      if (d.id == id) {
        auto fn = d.fn;  // the drawer may remove itself while it runs
        fn(list);
        break;
      }
}

void Renderer::SetImage(const std::string& name, PixelImage image) {
  // One counter serves all names, so replacing a picture gives it a new version, by which a holder
  // of the old one can tell.
  images_[name] = {std::move(image), ++imageVersion_};
}

const PixelImage* Renderer::FindImage(const std::string& name, uint64_t* version) const {
  auto it = images_.find(name);
  if (it == images_.end()) return nullptr;
  if (version) *version = it->second.version;
  return &it->second.image;
}

bool Renderer::Screenshot(const std::string& path) {
  PixelImage image;
  // Draws first, even while drawing is switched off, so the pixels show the present state.
  if (engine_) DrawNow(*engine_);
  if (!backend_->ReadPixels(image)) {
    Log::Error(std::string("screenshot: nothing is drawn with the ") + backend_->Name() +
               " drawing backend (run in a window or with --offscreen)");
    return false;
  }
  if (!WritePng(path, image)) return false;
  Log::Info("screenshot: " + path + " (" + std::to_string(image.width) + "x" +
            std::to_string(image.height) + ")");
  return true;
}

bool WritePng(const std::string& path, const PixelImage& image) {
  // The rows are read by pointer, so the buffer must match the size exactly: 2x3 needs 24 bytes.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != size_t(image.width) * image.height * 4) {
    Log::Error("screenshot: empty picture, nothing written to " + path);
    return false;
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    Log::Error("screenshot: cannot write " + path);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info;
  // A libpng error in the calls below jumps back here with a non-zero value; ok turns false and
  // the cleanup still runs.
  if (ok && setjmp(png_jmpbuf(png))) ok = false;
  else if (ok) {
    png_init_io(png, f);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
      png_write_row(png, const_cast<png_bytep>(image.At(0, y)));
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered bytes, so a full disk may show up only here.
  if (std::fclose(f) != 0) ok = false;
  if (!ok) Log::Error("screenshot: writing " + path + " failed");
  return ok;
}

}  // namespace km
