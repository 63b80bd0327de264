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

  // Batches of quads sharing a picture, a clip and whether they blend, all uploaded at once.
  // Solid quads of full alpha are drawn without blending (a software rasterizer pays for
  // every blended pixel).
  canvasVerts_.clear();
  canvasBatches_.clear();
  auto quad = [&](const PixelRect& r, Vec4 uv, const Color& c, GLuint tex, const CanvasItem& it) {
    if (it.clipped && it.clip.Intersect(r).Empty()) return;
    const bool opaque = tex == whiteTex_ && c.a >= 1.0f;
    CanvasBatch* b = canvasBatches_.empty() ? nullptr : &canvasBatches_.back();
    // An opaque solid quad right after blended solid ones joins them (blending it changes
    // nothing): a draw saved where a panel's opaque marks sit on its translucent fill.
    const bool blended = !opaque || (b && b->blended && b->texture == tex);
    bool same = b && b->texture == tex && b->blended == blended && b->clipped == it.clipped &&
                (!it.clipped || (it.clip.x == b->clip.x && it.clip.y == b->clip.y &&
                                 it.clip.w == b->clip.w && it.clip.h == b->clip.h));
    if (!same) {
      canvasBatches_.push_back({tex, it.clipped, blended, it.clip, GLint(canvasVerts_.size() / 8), 0});
      b = &canvasBatches_.back();
    }
    Vec2 ll{r.x, r.y}, ul{r.x, r.y + r.h}, ur{r.x + r.w, r.y + r.h}, lr{r.x + r.w, r.y};
    if (it.turned) ll = it.corners[0], ul = it.corners[1], ur = it.corners[2], lr = it.corners[3];
    // (x, y, u, v, r, g, b, a): top edge takes v0, bottom edge v1.
    const float v[6][4] = {{ll.x, ll.y, uv.x, uv.w}, {lr.x, lr.y, uv.z, uv.w},
                           {ur.x, ur.y, uv.z, uv.y}, {ll.x, ll.y, uv.x, uv.w},
                           {ur.x, ur.y, uv.z, uv.y}, {ul.x, ul.y, uv.x, uv.y}};
    for (auto& p : v)
      canvasVerts_.insert(canvasVerts_.end(), {p[0], p[1], p[2], p[3], c.r, c.g, c.b, c.a});
    b->count += 6;
  };

  for (const CanvasItem& it : items) {
    if (it.kind == CanvasItem::Kind::Quad) {
      GpuTexture* t = it.texture.empty() ? nullptr : Texture(it.texture, false);
      // A white, opaque picture (the panels' and buttons' plain fill) tints to its colour
      // alone: drawn as a solid quad, without a look-up per pixel (and unblended when opaque).
      quad(it.rect, it.uv, it.color, t && !t->opaqueWhite ? t->id : whiteTex_, it);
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
    // Whole pixels keep glyphs sharp: each screen pixel takes one texel, so drawing only
    // the inked parts gives the same pixels as the whole rectangle (whose clear texels
    // leave the screen as it was) without shading and blending the clear ones.
    x = std::round(x), y = std::round(y);
    for (const InkRect& k : t->ink)
      quad({x + float(k.x), y + h - float(k.y + k.h), float(k.w), float(k.h)},
           {float(k.x) / w, float(k.y) / h, float(k.x + k.w) / w, float(k.y + k.h) / h}, it.color,
           t->id, it);
  }
  if (canvasVerts_.empty()) return;

  state_.Enable(GL_DEPTH_TEST, false);
  state_.Enable(GL_CULL_FACE, false);
  state_.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  auto use = [&](GLuint program, ScreenUniform& screen) {
    state_.UseProgram(program);
    if (screen.size[0] != float(width) || screen.size[1] != float(height)) {
      screen.size[0] = float(width), screen.size[1] = float(height);
      glUniform2f(screen.loc, float(width), float(height));
    }
  };
  state_.BindVertexArray(canvasVao_);
  state_.BindArrayBuffer(canvasVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(canvasVerts_.size() * sizeof(float)), canvasVerts_.data(),
               GL_STREAM_DRAW);
  for (const CanvasBatch& b : canvasBatches_) {
    state_.Enable(GL_SCISSOR_TEST, b.clipped);
    if (b.clipped) {
      int x0 = int(std::floor(b.clip.x)), y0 = int(std::floor(b.clip.y));
      int x1 = int(std::ceil(b.clip.x + b.clip.w)), y1 = int(std::ceil(b.clip.y + b.clip.h));
      state_.Scissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    }
    state_.Enable(GL_BLEND, b.blended);
    if (b.texture == whiteTex_) {
      use(canvasSolidProgram_, canvasSolidScreen_);
    } else {
      use(canvasProgram_, canvasScreen_);
      state_.BindTexture(0, b.texture);
    }
    glDrawArrays(GL_TRIANGLES, b.first, b.count);
    ++stats.drawCalls, ++stats.uiDraws;
  }
  state_.Enable(GL_SCISSOR_TEST, false);
  state_.Enable(GL_BLEND, false);
}

}  // namespace km
