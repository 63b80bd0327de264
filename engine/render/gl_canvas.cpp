// The UI canvas pass of the OpenGL backend: batches of textured, tinted quads with
// scissor clipping, drawn in list order with premultiplied alpha.
#include <cmath>

#include "engine/render/font.h"
#include "engine/render/gl_backend.h"

namespace km {

void GlRenderBackend::DrawCanvas(Engine& engine, int width, int height, FrameStats& stats) {
  Renderer* renderer = engine.GetService<Renderer>();
  if (!renderer) return;
  renderer->BuildCanvas(canvasList_);
  const auto& items = canvasList_.Items();
  if (items.empty()) return;

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(canvas_.id);
  glUniform2f(canvas_["uScreen"], float(width), float(height));
  glUniform1i(canvas_["uTexture"], 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(canvasVao_);
  glBindBuffer(GL_ARRAY_BUFFER, canvasVbo_);

  GLuint batchTex = 0;
  bool batchClipped = false;
  PixelRect batchClip;
  canvasVerts_.clear();
  auto flush = [&] {
    if (canvasVerts_.empty()) return;
    if (batchClipped) {
      glEnable(GL_SCISSOR_TEST);
      int x0 = int(std::floor(batchClip.x)), y0 = int(std::floor(batchClip.y));
      int x1 = int(std::ceil(batchClip.x + batchClip.w)), y1 = int(std::ceil(batchClip.y + batchClip.h));
      glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, batchTex);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(canvasVerts_.size() * sizeof(float)),
                 canvasVerts_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(canvasVerts_.size() / 8));
    ++stats.drawCalls;
    canvasVerts_.clear();
  };
  auto quad = [&](const PixelRect& r, Vec4 uv, const Color& c, GLuint tex, const CanvasItem& it) {
    if (it.clipped && it.clip.Intersect(r).Empty()) return;
    bool sameClip = it.clipped == batchClipped &&
                    (!it.clipped || (it.clip.x == batchClip.x && it.clip.y == batchClip.y &&
                                     it.clip.w == batchClip.w && it.clip.h == batchClip.h));
    if (tex != batchTex || !sameClip) {
      flush();
      batchTex = tex;
      batchClipped = it.clipped;
      batchClip = it.clip;
    }
    Vec2 ll{r.x, r.y}, ul{r.x, r.y + r.h}, ur{r.x + r.w, r.y + r.h}, lr{r.x + r.w, r.y};
    if (it.turned) ll = it.corners[0], ul = it.corners[1], ur = it.corners[2], lr = it.corners[3];
    // (x, y, u, v, r, g, b, a): top edge takes v0, bottom edge v1.
    const float v[6][4] = {{ll.x, ll.y, uv.x, uv.w}, {lr.x, lr.y, uv.z, uv.w},
                           {ur.x, ur.y, uv.z, uv.y}, {ll.x, ll.y, uv.x, uv.w},
                           {ur.x, ur.y, uv.z, uv.y}, {ul.x, ul.y, uv.x, uv.y}};
    for (auto& p : v)
      canvasVerts_.insert(canvasVerts_.end(), {p[0], p[1], p[2], p[3], c.r, c.g, c.b, c.a});
  };

  for (const CanvasItem& it : items) {
    if (it.kind == CanvasItem::Kind::Quad) {
      GpuTexture* t = it.texture.empty() ? nullptr : Texture(it.texture, false);
      quad(it.rect, it.uv, it.color, t ? t->id : whiteTex_, it);
      continue;
    }
    int wrap = it.wrap ? std::max(1, int(it.rect.w)) : 0;
    GpuTexture* t = TextTexture(it.text, it.fontSize, wrap, it.bold);
    if (!t) continue;
    float w = float(t->width), h = float(t->height);
    float x = it.align == CanvasTextAlign::Left     ? it.rect.x
              : it.align == CanvasTextAlign::Right ? it.rect.x + it.rect.w - w
                                             : it.rect.x + (it.rect.w - w) * 0.5f;
    float y = it.valign == CanvasTextVAlign::Top      ? it.rect.y + it.rect.h - h
              : it.valign == CanvasTextVAlign::Bottom ? it.rect.y
                                                : it.rect.y + (it.rect.h - h) * 0.5f;
    // Whole pixels keep glyphs sharp.
    quad({std::round(x), std::round(y), w, h}, {0, 0, 1, 1}, it.color, t->id, it);
  }
  flush();
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

}  // namespace km
