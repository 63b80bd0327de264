// The sun's shadow map. Its box is fitted to the main camera's view out to the shadow
// distance, its size rounded up and its centre snapped to a coarse step, so the box stays
// put while the view moves within a step. The still casters (the merged meshes) are drawn
// into a kept map only when the box moves or the batches change; each frame the moving
// casters (the bike, the rider) go into one stream in world space and are drawn, in one
// draw, over a copy of the kept map. With none in reach the kept map is used as it is.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/frustum.h"
#include "engine/render/gl_backend.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"

namespace km {

namespace {
// How far from the camera shadows are drawn (beyond it the fog has begun).
constexpr float kShadowDistance = 80;
// Casters this far toward the sun beyond the view's slice still throw shadows into it.
constexpr float kCasterReach = 150;

GLuint DepthTexture(int size) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // 16 bits: steps of ~6 mm over the shadow box's depth, and half the memory of 24.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  return tex;
}

bool DepthTarget(GLuint tex, GLuint& fbo) {
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}
}  // namespace

bool GlRenderBackend::MakeShadowMaps(int size, std::string& error) {
  DeleteShadowMaps();
  staticShadowTex_ = DepthTexture(size);
  shadowTex_ = DepthTexture(size);
  const bool ok = DepthTarget(staticShadowTex_, staticShadowFbo_) && DepthTarget(shadowTex_, shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  state_.Forget();  // textures and framebuffers were bound behind the cache
  state_.FrontFace(GL_CW);
  if (!ok) {
    error = "the shadow map framebuffer is incomplete";
    return false;
  }
  // The restore reads depths, not comparisons: a sampler on its unit overrides the map's own
  // comparing mode there.
  glGenSamplers(1, &keptMapSampler_);
  glSamplerParameteri(keptMapSampler_, GL_TEXTURE_COMPARE_MODE, GL_NONE);
  glSamplerParameteri(keptMapSampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(keptMapSampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindSampler(kKeptMapUnit, keptMapSampler_);
  glGenVertexArrays(1, &movingVao_);
  glGenBuffers(1, &movingVbo_);
  state_.BindVertexArray(movingVao_);
  state_.BindArrayBuffer(movingVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
  state_.BindVertexArray(0);
  shadowSize_ = size;
  staticShadowStale_ = true;
  liveStale_ = true;
  return true;
}

void GlRenderBackend::DeleteShadowMaps() {
  for (GLuint* f : {&staticShadowFbo_, &shadowFbo_})
    if (*f) glDeleteFramebuffers(1, f), *f = 0;
  for (GLuint* t : {&staticShadowTex_, &shadowTex_})
    if (*t) state_.TextureGone(*t), glDeleteTextures(1, t), *t = 0;
  if (keptMapSampler_) glBindSampler(kKeptMapUnit, 0), glDeleteSamplers(1, &keptMapSampler_), keptMapSampler_ = 0;
  if (movingVao_) glDeleteVertexArrays(1, &movingVao_), movingVao_ = 0;
  if (movingVbo_) glDeleteBuffers(1, &movingVbo_), movingVbo_ = 0;
  state_.Forget();
  state_.FrontFace(GL_CW);
}

void GlRenderBackend::MakeCasterCells() {
  DeleteCasterCells();
  const auto& batches = static_.Batches();
  struct Cell {
    int cx, cz;
    std::vector<float> verts;
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  };
  std::vector<Cell> cells;
  for (const StaticBatches::Batch& b : batches) {
    const MeshRenderer& r = *b.material;
    if (!r.castShadows || r.unlit || r.color.a < 0.5f) continue;
    const int cx = int(std::floor(b.centre.x / StaticBatches::kCellSize));
    const int cz = int(std::floor(b.centre.z / StaticBatches::kCellSize));
    Cell* cell = nullptr;
    for (Cell& c : cells)
      if (c.cx == cx && c.cz == cz) cell = &c;
    if (!cell) cell = &cells.emplace_back(Cell{cx, cz, {}});
    for (uint32_t i : b.mesh.indices) {
      if (i >= b.mesh.positions.size()) continue;
      const Vec3 p = b.mesh.positions[i];
      cell->verts.insert(cell->verts.end(), {p.x, p.y, p.z});
      for (int k = 0; k < 3; ++k) cell->lo[k] = std::min(cell->lo[k], p[k]), cell->hi[k] = std::max(cell->hi[k], p[k]);
    }
  }
  for (const Cell& c : cells) {
    if (c.verts.empty()) continue;
    CasterCell out;
    glGenVertexArrays(1, &out.vao);
    glGenBuffers(1, &out.vbo);
    state_.BindVertexArray(out.vao);
    state_.BindArrayBuffer(out.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(c.verts.size() * sizeof(float)), c.verts.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    state_.BindVertexArray(0);
    out.count = GLsizei(c.verts.size() / 3);
    out.centre = (c.lo + c.hi) * 0.5f;
    out.radius = (c.hi - c.lo).Length() * 0.5f;
    casterCells_.push_back(out);
  }
}

void GlRenderBackend::DeleteCasterCells() {
  state_.BindVertexArray(0);
  state_.BindArrayBuffer(0);
  for (CasterCell& c : casterCells_) {
    glDeleteVertexArrays(1, &c.vao);
    glDeleteBuffers(1, &c.vbo);
  }
  casterCells_.clear();
  staticCasters_.clear();
}

void GlRenderBackend::PlanShadows(const Light& sun, const Camera& view) {
  const Quat rot = sun.transform().Rotation();
  const Quat toLight = rot.Inverse();
  // The view's slice out to the shadow distance, in the light's frame.
  const Transform& ct = view.transform();
  const Vec3 pos = ct.Position(), fwd = ct.Forward(), up = ct.Rotation() * Vec3::Up(),
             right = ct.Rotation() * Vec3::Right();
  const float far = std::min(view.farClip, kShadowDistance), nearD = std::min(view.nearClip, far);
  Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (float d : {nearD, far}) {
    float hh = view.orthographic ? view.orthographicSize
                                 : d * std::tan(0.5f * std::clamp(view.fieldOfView, 1.0f, 179.0f) * kDeg2Rad);
    float hw = hh * view.Aspect();
    for (int sx = -1; sx <= 1; sx += 2)
      for (int sy = -1; sy <= 1; sy += 2) {
        Vec3 l = toLight * (pos + fwd * d + right * (hw * float(sx)) + up * (hh * float(sy)));
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], l[k]), hi[k] = std::max(hi[k], l[k]);
      }
  }
  // Half sizes rounded up to 4 m, a step of an eighth of them (whole texels), the centre
  // snapped to the step and the box one step wider than the slice all round: the slice
  // stays inside while its centre moves within a step.
  float half[2], step[2], centre[3];
  for (int k = 0; k < 2; ++k) {
    float h = std::max(4.0f, std::ceil((hi[k] - lo[k]) * 0.5f / 4.0f) * 4.0f);
    float texel = 2 * h * 1.125f / float(shadowSize_);
    step[k] = std::max(texel, std::round(h * 0.125f / texel) * texel);
    half[k] = h + step[k];
    centre[k] = std::round((lo[k] + hi[k]) * 0.5f / step[k]) * step[k];
  }
  const float depthHalf = std::ceil(((hi.z - lo.z) * 0.5f + kCasterReach) / 16.0f) * 16.0f;
  centre[2] = std::round((lo.z + hi.z) * 0.5f / 8.0f) * 8.0f;
  const float key[5] = {centre[0], centre[1], centre[2], half[0], half[1]};
  Quat lastRot = boxRotation_;
  if (std::memcmp(key, boxKey_, sizeof key) != 0 || boxBatches_ != batchesVersion_ ||
      std::memcmp(&lastRot, &rot, sizeof rot) != 0) {
    std::memcpy(boxKey_, key, sizeof key);
    boxBatches_ = batchesVersion_;
    boxRotation_ = rot;
    staticShadowStale_ = true;
  }
  const Vec3 worldCentre = rot * Vec3{centre[0], centre[1], centre[2]};
  shadowVp_ = Mat4::Orthographic(half[1], half[0] / half[1], -depthHalf, depthHalf) *
              Mat4::View(worldCentre, rot);

  // What the merged receivers' splits need of this map: its texel, depth bias and extent
  // across the sun.
  shadowTexel_ = 0;
  for (int k = 0; k < 2; ++k) {
    shadowTexel_ = std::max(shadowTexel_, 2 * half[k] / float(shadowSize_));
    shadowRect_[k] = centre[k] - half[k];
    shadowRect_[k + 2] = centre[k] + half[k];
  }
  shadowBias_ = gl::kShadowDepthBias * 2 * depthHalf;  // the lit shader's, in metres

  const Frustum box(shadowVp_);
  auto casts = [](const DrawItem& it) {
    return it.mat->castShadows && !it.mat->unlit && it.mat->color.a >= 0.5f;
  };
  if (staticShadowStale_) {
    staticCasters_.clear();
    for (const CasterCell& cell : casterCells_)
      if (box.Visible(cell.centre, cell.radius)) staticCasters_.push_back(&cell);
  }
  // The moving casters whose shadow, thrown as far as the box is deep, can reach the view.
  const Frustum seen(view.ProjectionMatrix() * view.ViewMatrix());
  const Vec3 throwTo = rot * Vec3::Forward() * (2 * depthHalf);
  movingVerts_.clear();
  for (const DrawItem& it : items_) {
    if (it.vertexColors || !casts(it) || !box.Visible(it.centre, it.radius)) continue;
    if (!seen.SweptVisible(it.centre, it.centre + throwTo, it.radius)) continue;
    const MeshData& m = it.mat->Mesh();
    const float* a = it.model;
    for (uint32_t i : m.indices) {
      if (i >= m.positions.size()) continue;
      const Vec3 p = m.positions[i];
      movingVerts_.push_back(a[0] * p.x + a[4] * p.y + a[8] * p.z + a[12]);
      movingVerts_.push_back(a[1] * p.x + a[5] * p.y + a[9] * p.z + a[13]);
      movingVerts_.push_back(a[2] * p.x + a[6] * p.y + a[10] * p.z + a[14]);
    }
  }
  movingShadows_ = !movingVerts_.empty();
  const LightFrame sunFrame = LightFrame::Of(rot);
  movingFrame_ = sunFrame;
  movingReach_ = LightBox{};
  for (size_t i = 0; i + 2 < movingVerts_.size(); i += 3)
    movingReach_.Add(sunFrame, {movingVerts_[i], movingVerts_[i + 1], movingVerts_[i + 2]});

  // The texels the moving casters cover (a couple more for the filter and the offset): only
  // those differ from the kept map, so only those are put back next frame.
  movingRect_[0] = movingRect_[1] = shadowSize_;  // empty until a vertex widens it
  movingRect_[2] = movingRect_[3] = 0;
  for (size_t i = 0; i + 2 < movingVerts_.size(); i += 3) {
    const Vec4 clip = shadowVp_ * Vec4{movingVerts_[i], movingVerts_[i + 1], movingVerts_[i + 2], 1};
    for (int k = 0; k < 2; ++k) {
      const float t = ((k ? clip.y : clip.x) * 0.5f + 0.5f) * float(shadowSize_);
      movingRect_[k] = std::min(movingRect_[k], int(std::floor(t)) - 2);
      movingRect_[k + 2] = std::max(movingRect_[k + 2], int(std::ceil(t)) + 2);
    }
  }
  for (int k = 0; k < 4; ++k) movingRect_[k] = std::clamp(movingRect_[k], 0, shadowSize_);
  shadowValid_ = true;
}

void GlRenderBackend::DrawShadows(size_t cameraRecord, FrameStats& stats) {
  state_.BindUniformRange(gl::kCameraBinding, frameUbo_, GLintptr(cameraRecord), sizeof(gl::CameraRecord));
  state_.Viewport(0, 0, shadowSize_, shadowSize_);
  state_.Enable(GL_SCISSOR_TEST, false);
  state_.Enable(GL_DEPTH_TEST, true);
  state_.Enable(GL_CULL_FACE, false);
  state_.Enable(GL_BLEND, false);
  state_.DepthMask(true);
  state_.DepthFunc(GL_LESS);
  glPolygonOffset(1.5f, 3.0f);
  if (staticShadowStale_) {
    state_.Enable(GL_POLYGON_OFFSET_FILL, true);
    state_.UseProgram(shadowProgram_);
    state_.BindFramebuffer(staticShadowFbo_);
    glClear(GL_DEPTH_BUFFER_BIT);
    for (const CasterCell* cell : staticCasters_) {
      state_.BindVertexArray(cell->vao);
      glDrawArrays(GL_TRIANGLES, 0, cell->count);
      ++stats.drawCalls, ++stats.shadowDraws;
    }
    staticShadowStale_ = false;
    liveStale_ = true;
    ++shadowRedraws_;
  }
  if (movingShadows_) {
    // The map drawn with is the kept one where the moving casters were last drawn into
    // it: those texels are put back (all of them after the kept map was drawn again).
    int* r = dirtyRect_;
    if (liveStale_) r[0] = r[1] = 0, r[2] = r[3] = shadowSize_;
    state_.BindFramebuffer(shadowFbo_);
    if (r[2] > r[0] && r[3] > r[1]) {
      // Not glBlitFramebuffer: llvmpipe copies depth on the processor, and first waits until
      // every queued scene that reads or writes either map is drawn, i.e. the whole previous
      // frame; the main thread then has the frame to record while the rasterizers idle.
      // A draw writing the kept depths is queued like any other, and is exact: a 16-bit
      // depth read as a float and written back is the same number.
      state_.Enable(GL_POLYGON_OFFSET_FILL, false);
      state_.Enable(GL_SCISSOR_TEST, true);
      state_.Scissor(r[0], r[1], r[2] - r[0], r[3] - r[1]);
      state_.DepthFunc(GL_ALWAYS);
      state_.UseProgram(shadowRestoreProgram_);
      state_.BindTexture(kKeptMapUnit, staticShadowTex_);
      state_.BindVertexArray(emptyVao_);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      ++stats.drawCalls, ++stats.shadowDraws;
      state_.DepthFunc(GL_LESS);
      state_.Enable(GL_SCISSOR_TEST, false);
    }
    liveStale_ = false;
    std::memcpy(dirtyRect_, movingRect_, sizeof dirtyRect_);
    state_.Enable(GL_POLYGON_OFFSET_FILL, true);
    state_.UseProgram(shadowProgram_);
    state_.BindVertexArray(movingVao_);
    state_.BindArrayBuffer(movingVbo_);
    const size_t bytes = movingVerts_.size() * sizeof(float);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), movingVerts_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(movingVerts_.size() / 3));
    ++stats.drawCalls, ++stats.shadowDraws;
  }
  state_.Enable(GL_POLYGON_OFFSET_FILL, false);
}

bool GlRenderBackend::ReadShadowDepths(bool kept, std::vector<uint16_t>& out) {
  if (es_ || !shadowSize_) return false;
  out.assign(size_t(shadowSize_) * size_t(shadowSize_), 0);
  // Bound afresh so its unit is the active one, which glGetTexImage reads.
  state_.BindTexture(kKeptMapUnit, 0);
  state_.BindTexture(kKeptMapUnit, kept ? staticShadowTex_ : shadowTex_);
  glPixelStorei(GL_PACK_ALIGNMENT, 2);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, out.data());
  return true;
}

bool GlRenderBackend::SplitUsable(const DrawItem& it) const {
  const ShadowSplit* s = it.split;
  if (!splitsOn_ || !s || !s->used || !sun_) return false;
  const Quat rot = sun_->transform().Rotation();
  if (std::memcmp(&rot, &s->sun, sizeof rot) != 0) return false;  // made for another sun
  // The look-up's filter reads a texel either side; the receiver is pushed 4 cm along its
  // normal. Both must stay within the margin the split was made with.
  // The depth bias must be at least the one it was made with.
  return 1.5f * shadowTexel_ + gl::kShadowNormalPush <= ShadowSplit::kMargin && shadowBias_ >= ShadowSplit::kMinBias;
}

}  // namespace km
