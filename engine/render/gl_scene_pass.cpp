// A camera's pass of the OpenGL backend: planned (what is seen, in which order, with which
// program, picture, lamps and values) before the frame's uniform buffer is uploaded, then
// drawn with a handful of GL calls per mesh.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/frustum.h"
#include "engine/render/gl_backend.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"

namespace km {

namespace {

bool LayerDrawn(int mask, int layer) {
  return mask == -1 || (layer >= 0 && layer < 32 && ((unsigned(mask) >> layer) & 1u));
}

void Put3(float* out, Vec3 v) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }
void Put3(float* out, const Color& c) { out[0] = c.r, out[1] = c.g, out[2] = c.b; }
Vec3 ToVec3(const Color& c) { return {c.r, c.g, c.b}; }
Vec3 Squared(Vec3 v) { return {v.x * v.x, v.y * v.y, v.z * v.z}; }
}  // namespace

void GlRenderBackend::PlanCamera(Camera& cam, int width, int height) {
  const RenderSettings& rs = RenderSettings::Current();
  CameraPlan plan{};
  plan.cam = &cam;
  plan.vx = int(cam.viewportPosition.x * float(width)) + shakeX_;
  plan.vy = int(cam.viewportPosition.y * float(height)) + shakeY_;
  plan.vw = std::max(1, int(cam.viewportSize.x * float(width)));
  plan.vh = std::max(1, int(cam.viewportSize.y * float(height)));
  const float exposure = Clamp01(cam.exposure);
  plan.clear = cam.clearColor * exposure;
  plan.clearColor = cam.clear == "color";
  plan.clearDepth = cam.clear != "none";
  plan.drawSky = cam.clear != "color" && cam.clear != "depth" && cam.clear != "none";
  if (plan.drawSky) {
    // As the sky shader colours the dome's lowest ring.
    const float down = std::sqrt(std::sin(-kSkyLowest * kDeg2Rad));
    plan.clear = Lerp(rs.skyHorizon, rs.skyBottom, down) * exposure;
  }

  const Mat4 vp = cam.ProjectionMatrix() * cam.ViewMatrix();
  const Vec3 camPos = cam.transform().Position();
  const Vec3 sunDir = sun_ ? sun_->transform().Forward().Normalized() : Vec3{0, -1, 0};
  const bool sunOn = sun_ && sun_->IsActiveAndEnabled();
  const Vec3 sunColor = sunOn ? ToVec3(sun_->color) * sun_->intensity : Vec3{};
  // Lighting sums in linear terms (gamma 2).
  const Vec3 sunLinear = sunOn ? Squared(ToVec3(sun_->color)) * sun_->intensity : Vec3{};
  const Vec3 amb = ToVec3(rs.ambient);
  gl::CameraRecord c{};
  std::memcpy(c.viewProj, vp.m, sizeof c.viewProj);
  std::memcpy(c.shadowViewProj, shadowVp_.m, sizeof c.shadowViewProj);
  Put3(c.cameraPos, camPos);
  c.exposure = exposure;
  Put3(c.sunDir, sunDir);
  c.shadowStrength = sun_ ? Clamp01(sun_->shadowStrength) : 0.f;
  Put3(c.sunColor, sunLinear);
  c.skyRadius = 0.5f * (cam.nearClip + cam.farClip);
  Put3(c.ambientSky, Squared(amb * 1.25f + ToVec3(rs.skyTop) * 0.2f));
  Put3(c.ambientGround, Squared(amb * 0.7f + ToVec3(rs.skyBottom) * 0.15f));
  Put3(c.fogColor, rs.fogColor);
  c.fogRange[0] = rs.fog ? rs.fogStart : 1e30f;
  c.fogRange[1] = rs.fog ? 1.0f / std::max(rs.fogEnd - rs.fogStart, 1e-3f) : 0.0f;
  Put3(c.skyTop, rs.skyTop);
  Put3(c.skyHorizon, rs.skyHorizon);
  Put3(c.skyBottom, rs.skyBottom);
  const Vec3 glow = sunColor * 0.9f;
  Put3(c.glowColor, glow);
  plan.glow = glow.SqrLength() > 0;
  plan.record = AddRecord(&c, sizeof c);

  // Lights near the camera first; each draw takes the first few that reach its mesh.
  std::vector<Light*>& near = nearLights_;  // kept between frames: no allocation
  near = lights_;
  auto dist = [&](Light* l) { return (l->transform().Position() - camPos).SqrLength(); };
  std::sort(near.begin(), near.end(), [&](Light* a, Light* b) { return dist(a) < dist(b); });
  if (near.size() > 32) near.resize(32);

  const bool shadowOn = shadowValid_ && sun_ && sun_->shadows;
  const Frustum fr(vp), shadowReach(shadowVp_);
  auto plan1 = [&](const DrawItem& it) {
    const MeshRenderer& r = *it.mat;
    gl::DrawRecord d{};
    int n = 0;
    if (!r.unlit && !it.backdrop)
      for (Light* l : near) {
        if (n == gl::kMaxLights) break;
        const Vec3 lp = l->transform().Position();
        if ((lp - it.centre).Length() >= l->range + it.radius) continue;
        const Vec3 ld = l->transform().Forward().Normalized();
        const bool spot = l->KindOf() == Light::Kind::Spot;
        const float halfAngle = Clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad;
        const float pos[4] = {lp.x, lp.y, lp.z, l->range};
        const float col[4] = {l->color.r * l->color.r * l->intensity, l->color.g * l->color.g * l->intensity,
                              l->color.b * l->color.b * l->intensity, spot ? 2.f : 1.f};
        const float dir[4] = {ld.x, ld.y, ld.z, std::cos(halfAngle)};
        std::memcpy(d.lightPos[n], pos, sizeof pos);
        std::memcpy(d.lightColor[n], col, sizeof col);
        std::memcpy(d.lightDir[n], dir, sizeof dir);
        ++n;
      }
    d.lightCount = n;
    // A detail texture is a layer of the detail array (a merged mesh names its members' per
    // vertex); other pictures are textures of their own.
    const bool detail = r.detailTexture && !r.texture.Empty();
    const int detailLayer = !detail ? -1 : it.vertexColors ? 0 : DetailLayer(r.texture.path);
    GpuTexture* tex = r.texture.Empty() || detail ? nullptr : Texture(r.texture.path, true);
    // Meshes wholly outside the shadow map would look it up only to find no shadow there.
    const bool shadowed = shadowOn && r.receiveShadows && !r.unlit && shadowReach.Visible(it.centre, it.radius);
    // Merged meshes are cut on the lighting grid, and a mesh no wider than a grid square is
    // as finely lit: both take their lamps per vertex.
    const bool vertexLights = it.vertexColors || it.radius <= StaticBatches::kLightGrid;
    const GLuint program =
        LitVariant(r.unlit, tex != nullptr || detailLayer >= 0, shadowed, n, vertexLights, detailLayer >= 0);
    std::memcpy(d.model, it.model, sizeof d.model);
    for (int col = 0; col < 3; ++col)
      for (int row = 0; row < 3; ++row) d.normal[col * 4 + row] = it.normal[col * 3 + row];
    const Color k = it.vertexColors ? Color::White() : r.color;
    d.color[0] = k.r, d.color[1] = k.g, d.color[2] = k.b, d.color[3] = k.a;
    d.albedo[0] = k.r * k.r, d.albedo[1] = k.g * k.g, d.albedo[2] = k.b * k.b;
    // A merged mesh carries its members' emission and smoothness per vertex.
    if (!it.vertexColors) {
      Put3(d.emission, r.emission * r.emissionIntensity);
      d.smoothness = Clamp01(r.smoothness);
    }
    // A merged mesh's tiling is in its uvs.
    const Vec2 tiling = it.vertexColors ? Vec2{1, 1} : r.textureTiling;
    d.tiling[0] = tiling.x, d.tiling[1] = tiling.y;
    d.detailLayer = float(std::max(detailLayer, 0));
    d.twoSided = it.twoSided ? 1 : 0;
    // Detail draws read the array, bound for the whole pass (0: unit 0 left as it is).
    const GLuint picture = tex ? tex->id : detailLayer >= 0 ? 0 : whiteTex_;
    const size_t record = AddRecord(&d, sizeof d);
    const size_t before = planned_.size();
    ShadowSplit::Run runs[5];
    int count = 0;
    LightBox none;
    if (shadowed && it.split && splitDraws_ < kMaxSplitDraws && SplitUsable(it) &&
        it.split->Runs(shadowRect_, movingShadows_ ? movingReach_ : none, runs, count) &&
        !(count == 1 && runs[0].shadowed) && splitDraws_ + count - 1 <= kMaxSplitDraws) {
      // The triangles no shadow reaches this frame take the plain program (see shadow_split.h):
      // the still casters' reach first, then the rest before, in and after the moving ones'.
      const GLuint plain = LitVariant(r.unlit, tex != nullptr || detailLayer >= 0, false, n, vertexLights,
                                      detailLayer >= 0);
      // Where the moving casters' run is, it and the plain runs beside it are shadowed only
      // inside their reach's rectangle on the screen and plain in the (at most four)
      // rectangles around it, when the draws allow: each pixel is still drawn once, in the
      // same order among the frame's draws.
      int mid = 0;
      while (mid < count && !runs[mid].movingOnly) ++mid;
      int midFrom = mid, midTo = mid + 1;
      while (midFrom > 0 && !runs[midFrom - 1].shadowed) --midFrom;
      while (midTo < count && !runs[midTo].shadowed) ++midTo;
      int reach[4] = {0, 0, 0, 0};
      int around[4][4], aroundCount = 0;
      bool bounded = false;
      if (mid < count) {
        const int view[4] = {plan.vx, plan.vy, plan.vw, plan.vh};
        const uint32_t from = runs[midFrom].from, to = runs[midTo - 1].to;
        // Where the runs' pixels are (their squares on the screen), and where of them the
        // moving casters' look-ups are: their box over the depths of the squares it reaches
        // (none: all plain).
        int area[4];
        if (!it.split->RunOnScreen(from, to, vp.m, movingFrame_, view, area)) std::memcpy(area, view, sizeof area);
        float nearest = 0, farthest = 0;
        const bool any = it.split->DepthsInReach(runs[mid].from, runs[mid].to, movingReach_, nearest, farthest);
        if (!any || ReachOnScreen(vp.m, movingFrame_, movingReach_, nearest, farthest, view, reach)) {
          if (!any) reach[2] = reach[3] = 0;
          ClipTo(area, reach);
          // One draw fewer for a few more shadowed pixels (grown to two sides, both road
          // halves fit the budget with their rectangles, but that measured no faster).
          GrowToNearestSides(area, reach, 1);
          aroundCount = RectsAround(area, reach, around);
          const int draws = count - (midTo - midFrom) + (reach[2] > 0 && reach[3] > 0 ? 1 : 0) + aroundCount;
          bounded = splitDraws_ + draws - 1 <= kMaxSplitDraws;
        }
      }
      for (int i = 0; i < count; ++i) {
        if (!bounded || i < midFrom || i >= midTo) {
          planned_.push_back({&it, runs[i].shadowed ? program : plain, picture, record, 3 * runs[i].from,
                              3 * (runs[i].to - runs[i].from)});
          continue;
        }
        if (i != midFrom) continue;
        const uint32_t first = 3 * runs[midFrom].from, indices = 3 * (runs[midTo - 1].to - runs[midFrom].from);
        if (reach[2] > 0 && reach[3] > 0)
          planned_.push_back({&it, program, picture, record, first, indices, true, {reach[0], reach[1], reach[2], reach[3]}});
        for (int k = 0; k < aroundCount; ++k)
          planned_.push_back({&it, plain, picture, record, first, indices, true,
                              {around[k][0], around[k][1], around[k][2], around[k][3]}});
      }
      splitDraws_ += int(planned_.size() - before) - 1;
      return;
    }
    planned_.push_back({&it, program, picture, record});
  };

  auto& order = sortScratch_;
  order.clear();
  for (const DrawItem& it : items_)
    if (!it.streamed && LayerDrawn(cam.cullingMask, it.layer) && fr.Visible(it.centre, it.radius) &&
        it.mat->color.a >= 0.999f)
      order.push_back({(it.centre - camPos).Length() + it.radius, &it});
  // Near to far by each mesh's farthest reach: hidden pixels fail the depth test before they
  // are shaded, and the huge ones (the ground cells, the valley under the course), which
  // lie behind most of what stands on them, come after it.
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  plan.opaqueBegin = planned_.size();
  for (auto& [d, it] : order) plan1(*it);
  plan.opaqueEnd = planned_.size();
  order.clear();
  for (const DrawItem& it : items_)
    if (!it.streamed && LayerDrawn(cam.cullingMask, it.layer) && fr.Visible(it.centre, it.radius) &&
        it.mat->color.a < 0.999f)
      order.push_back({(it.centre - camPos).SqrLength(), &it});
  // Back to front.
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto& [d, it] : order) plan1(*it);
  plan.transparentEnd = planned_.size();
  cameraPlans_.push_back(plan);
}

void GlRenderBackend::DrawCamera(const CameraPlan& plan, FrameStats& stats) {
  state_.Viewport(plan.vx, plan.vy, plan.vw, plan.vh);
  state_.Enable(GL_SCISSOR_TEST, true);
  state_.Scissor(plan.vx, plan.vy, plan.vw, plan.vh);
  state_.DepthMask(true);
  if (plan.clearColor) {
    glClearColor(plan.clear.r, plan.clear.g, plan.clear.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (plan.drawSky) {
    // The sky is drawn after the opaque meshes, where none is; under its lowest ring the
    // clear's colour stands in for it.
    glClearColor(plan.clear.r, plan.clear.g, plan.clear.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (plan.clearDepth) {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  state_.BindUniformRange(gl::kCameraBinding, frameUbo_, GLintptr(plan.record), sizeof(gl::CameraRecord));
  state_.Enable(GL_DEPTH_TEST, true);
  state_.DepthFunc(GL_LESS);
  state_.Enable(GL_BLEND, false);
  if (shadowValid_) state_.BindTexture(1, movingShadows_ ? shadowTex_ : staticShadowTex_);
  if (detailArray_) state_.BindTextureArray(2, detailArray_);

  auto draw = [&](const PlannedDraw& pd) {
    const DrawItem& it = *pd.item;
    state_.UseProgram(pd.program);
    if (pd.texture) state_.BindTexture(0, pd.texture);
    // Primitives are closed and wound outward; inline meshes may be seen from both sides.
    state_.Enable(GL_CULL_FACE, !it.twoSided);
    state_.FrontFace(it.mirrored ? GL_CCW : GL_CW);
    state_.BindUniformRange(gl::kDrawBinding, frameUbo_, GLintptr(pd.record), sizeof(gl::DrawRecord));
    state_.BindVertexArray(it.mesh->vao);
    if (pd.clipped) state_.Scissor(pd.clip[0], pd.clip[1], pd.clip[2], pd.clip[3]);
    // A run of a split mesh's triangles, or all of them.
    const GLsizei count = pd.count ? GLsizei(pd.count) : it.mesh->count;
    const size_t first = it.mesh->firstIndex + (pd.count ? pd.first : 0);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(first * sizeof(uint32_t)));
    ++stats.drawCalls, ++stats.meshDraws;
    stats.triangles += count / 3;
    if (pd.clipped) state_.Scissor(plan.vx, plan.vy, plan.vw, plan.vh);
  };
  for (size_t i = plan.opaqueBegin; i < plan.opaqueEnd; ++i) draw(planned_[i]);
  if (plan.drawSky) {
    // Behind everything drawn so far, so the depth test skips the covered pixels.
    state_.DepthFunc(GL_LEQUAL);
    state_.DepthMask(false);
    state_.Enable(GL_CULL_FACE, false);
    state_.UseProgram(skyProgram_);
    state_.BindVertexArray(skyDome_.vao);
    glDrawElements(GL_TRIANGLES, skyDome_.count, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls, ++stats.skyDraws;
    if (plan.glow) {
      state_.Enable(GL_BLEND, true);
      state_.BlendFunc(GL_ONE, GL_ONE, GL_ONE, GL_ONE);
      state_.UseProgram(sunProgram_);
      state_.BindVertexArray(emptyVao_);
      glDrawArrays(GL_TRIANGLES, 0, 6);
      ++stats.drawCalls, ++stats.skyDraws;
      state_.Enable(GL_BLEND, false);
    }
    state_.DepthMask(true);
    state_.DepthFunc(GL_LESS);
  }
  if (plan.transparentEnd > plan.opaqueEnd) {
    state_.Enable(GL_BLEND, true);
    state_.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    state_.DepthMask(false);
    for (size_t i = plan.opaqueEnd; i < plan.transparentEnd; ++i) draw(planned_[i]);
    state_.DepthMask(true);
    state_.Enable(GL_BLEND, false);
  }
  DrawParticles(plan, stats);
  ++stats.cameras;
}

}  // namespace km
