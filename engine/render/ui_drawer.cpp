#include "engine/render/ui_drawer.h"

#include <cmath>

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

void DrawImage(Image& img, CanvasDrawList& list) {
  UiRect* r = img.rect();
  if (!r) return;
  Color c = img.DrawColor();
  const std::string tex = img.sprite.path;
  Vec2 k[4] = {r->corners[0], r->corners[1], r->corners[2], r->corners[3]};
  Vec4 uv{0, 0, 1, 1};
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
  if (fill < 1) {
    // Horizontal fills from the left; vertical (and the radial sweep, drawn as a rising
    // fill) from the bottom.
    Vec2 ax = k[3] - k[0], ay = k[1] - k[0];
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
  float lineH = UiSystem::Get().Measurer().LineHeight(t.fontSize) * t.lineSpacing * scale;
  float total = lineH * float(lines.size());
  const UiBox& box = r->screenRect;
  int a = int(t.alignment);
  int row = a / 3, col = a % 3;  // row 0 upper, 1 middle, 2 lower
  float top = row == 0 ? box.yMax() : row == 1 ? box.y + (box.h + total) * 0.5f : box.y + total;
  CanvasTextAlign h = col == 0 ? CanvasTextAlign::Left
                      : col == 1 ? CanvasTextAlign::Center : CanvasTextAlign::Right;
  if (t.clipped) list.PushClip({t.clipRect.x, t.clipRect.y, t.clipRect.w, t.clipRect.h});
  for (size_t i = 0; i < lines.size(); ++i) {
    float y = top - lineH * float(i + 1);
    list.Text({box.x, y, box.w, lineH}, lines[i], px, t.DrawColor(), h, CanvasTextVAlign::Middle);
  }
  if (t.clipped) list.PopClip();
}

}  // namespace

void InstallUiDrawing(Engine& engine) {
  if (Fonts::Shared().Available())
    engine.Service<UiSystem>().SetTextMeasurer(std::make_shared<FontTextMeasurer>());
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
