/*
 * Walks the UI system's list of graphics and turns each active image or text into canvas draw
 * calls. An image goes out either as a nine-slice, when its picture has a border and it is upright
 * and fully filled, or as a four-cornered picture whose corners and texture range are first
 * adjusted for aspect and fill. Text is drawn line by line from the lines its element supplies,
 * spaced by the UI system's measurer. Clips are pushed and popped around each element, so none
 * leaks into the next.
 */
#include "engine/render/ui_drawer.h"

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/assets/json_text.h"
#include "engine/assets/resources.h"
#include "engine/core/file_read.h"
#include "engine/core/log.h"

#include "engine/render/font.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace km {

float FontTextMeasurer::LineWidth(std::string_view utf8, int fontSize) {
  if (!Fonts::Shared().Available()) return fallback_.LineWidth(utf8, fontSize);
  return float(Fonts::Shared().Measure(std::string(utf8), fontSize).width);
}

float FontTextMeasurer::LineHeight(int fontSize) {
  if (!Fonts::Shared().Available()) return fallback_.LineHeight(fontSize);
  return float(Fonts::Shared().LineHeight(fontSize));
}

namespace {

// A stretchable picture has a slice file next to it ("Pictures/frame_panel.slice.json":
// {"border": [left, bottom, right, top]} in picture pixels); its corners keep their size.
const std::optional<Vec4>& SliceBorder(const std::string& picture) {
  static std::map<std::string, std::optional<Vec4>> cache;
  auto it = cache.find(picture);
  if (it != cache.end()) return it->second;
  // Inserting the empty entry before looking for the file also remembers failure: a picture
  // without a usable border is looked up, and a bad slice file reported, only once. The returned
  // reference stays good because std::map never moves its entries.
  std::optional<Vec4>& out = cache[picture];
  auto file = Resources::FindFile(picture + ".slice", {".json"});
  if (!file) return out;
  std::string text, error;
  nlohmann::json j;
  if (ReadWholeFile(*file, kMaxSmallFileBytes, text, error))
    if (auto parsed = ParseJson(text, error)) j = std::move(*parsed);
  if (j.is_object() && j.contains("border") && j["border"].is_array() && j["border"].size() == 4) {
    Vec4 b;
    float* f[4] = {&b.x, &b.y, &b.z, &b.w};
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
      if (!j["border"][i].is_number() || !(j["border"][i].get<float>() >= 0) ||
          !std::isfinite(j["border"][i].get<float>()))
        ok = false;
      else *f[i] = j["border"][i].get<float>();
    }
    if (ok) out = b;
  }
  if (!out) Log::Error("picture slice " + *file + ": expected {\"border\": [left, bottom, right, top]}");
  return out;
}

void DrawImage(Image& img, CanvasDrawList& list) {
  UiRect* r = img.rect();
  if (!r) return;
  Color c = img.DrawColor();
  const std::string& tex = img.sprite.path;
  Vec2 k[4] = {r->corners[0], r->corners[1], r->corners[2], r->corners[3]};
  Vec4 uv{0, 0, 1, 1};
  // Example: a 100x100 picture in a 200x100 element has aspect 1 against 2, so sx = 100 / 200 =
  // 0.5 and the origin moves 0.25 of the width, covering 50 to 150 across. The 1e-3 floors keep a
  // flat element from dividing by zero.
  if (img.preserveAspect && !tex.empty()) {
    int pw = 0, ph = 0;
    if (PictureSize(tex, pw, ph) && pw > 0 && ph > 0) {
      // Shrink toward the centre along the element's own axes.
      Vec2 ax = (k[3] - k[0]), ay = (k[1] - k[0]);
      float w = std::sqrt(Dot(ax, ax)), h = std::sqrt(Dot(ay, ay));
      float aspect = float(pw) / float(ph);
      float sx = 1, sy = 1;
      if (w / std::max(h, 1e-3f) > aspect) sx = (h * aspect) / std::max(w, 1e-3f);
      else sy = (w / aspect) / std::max(h, 1e-3f);
      Vec2 o = k[0] + ax * ((1 - sx) * 0.5f) + ay * ((1 - sy) * 0.5f);
      k[0] = o, k[1] = o + ay * sy, k[2] = o + ax * sx + ay * sy, k[3] = o + ax * sx;
    }
  }
  float fill = Clamp01(img.fillAmount);
  if (fill <= 0) return;
  bool upright = r->screenRotation == 0;
  // Nine-slicing works on screenRect, an upright box, so turned, partly filled or aspect-fitted
  // images take the four-corner path, as does a picture whose size cannot be read.
  if (!tex.empty() && fill >= 1 && upright && !img.preserveAspect) {
    const auto& border = SliceBorder(tex);
    int pw = 0, ph = 0;
    if (border && PictureSize(tex, pw, ph)) {
      if (img.clipped) list.PushClip({img.clipRect.x, img.clipRect.y, img.clipRect.w, img.clipRect.h});
      const UiBox& b = r->screenRect;
      list.NineSlice({b.x, b.y, b.w, b.h}, tex, *border, {float(pw), float(ph)}, c, r->scaleFactor);
      if (img.clipped) list.PopClip();
      return;
    }
  }
  if (fill < 1) {
    // Horizontal fills from the left; vertical (and the radial sweep, drawn as a rising
    // fill) from the bottom.
    Vec2 ax = k[3] - k[0], ay = k[1] - k[0];
    // Corners and texture range shrink together, so the picture is cropped rather than squeezed: a
    // fill of 0.25 on a 200 wide image draws the left 50 with the left quarter of the picture.
    if (img.fillMethod == FillMethod::Horizontal) {
      k[2] = k[1] + ax * fill, k[3] = k[0] + ax * fill;
      uv.z = fill;
    } else {
      k[1] = k[0] + ay * fill, k[2] = k[3] + ay * fill;
      uv.y = 1 - fill;
    }
  }
  if (img.clipped) list.PushClip({img.clipRect.x, img.clipRect.y, img.clipRect.w, img.clipRect.h});
  list.TurnedImage(k, tex, c, uv);
  if (img.clipped) list.PopClip();
}

void DrawText(Text& t, CanvasDrawList& list) {
  UiRect* r = t.rect();
  if (!r || t.text.empty()) return;
  const auto& lines = t.Lines();
  float scale = r->scaleFactor;
  int px = std::max(1, int(std::lround(float(t.fontSize) * scale)));
  // Height is measured at the unscaled font size and scaled afterwards, while the glyphs are drawn
  // at the rounded pixel size px.
  float lineH = UiSystem::Get().Measurer().LineHeight(t.fontSize) * t.lineSpacing * scale;
  float total = lineH * float(lines.size());
  const UiBox& box = r->screenRect;
  int a = int(t.alignment);
  int row = a / 3, col = a % 3;  // row 0 upper, 1 middle, 2 lower
  // Example for the middle row: a box at y 100, 60 high, with two lines of 20 gives top = 100 +
  // (60 + 40) / 2 = 150, so the lines fill 110 to 150 with 10 spare on both sides.
  float top = row == 0 ? box.yMax() : row == 1 ? box.y + (box.h + total) * 0.5f : box.y + total;
  CanvasTextAlign h = col == 0 ? CanvasTextAlign::Left
                      : col == 1 ? CanvasTextAlign::Center : CanvasTextAlign::Right;
  if (t.clipped) list.PushClip({t.clipRect.x, t.clipRect.y, t.clipRect.w, t.clipRect.h});
  for (size_t i = 0; i < lines.size(); ++i) {
    float y = top - lineH * float(i + 1);
    list.Text({box.x, y, box.w, lineH}, lines[i], px, t.DrawColor(), h, CanvasTextVAlign::Middle,
              false, t.bold);
  }
  if (t.clipped) list.PopClip();
}

}  // namespace

void InstallUiDrawing(Engine& engine) {
  if (Fonts::Shared().Available())
    engine.Service<UiSystem>().SetTextMeasurer(std::make_shared<FontTextMeasurer>());
  // The callback keeps a reference to the engine, which must outlive it, and asks for the UI
  // system on each call so that a missing one just draws nothing.
  engine.Service<Renderer>().AddCanvasDrawer(0, [&engine](CanvasDrawList& list) {
    UiSystem* ui = engine.GetService<UiSystem>();
    if (!ui) return;
    for (Graphic* g : ui->DrawList()) {
      if (!g->IsActiveAndEnabled()) continue;
      if (auto* img = dynamic_cast<Image*>(g)) DrawImage(*img, list);
      else if (auto* txt = dynamic_cast<Text*>(g)) DrawText(*txt, list);
    }
  });
}

}  // namespace km
