#include "engine/render/gl_backend.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/host/desktop_sdk.h"
#include "engine/render/camera.h"
#include "engine/render/font.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/sdl_pixels.h"

namespace km {

namespace {
Vec3 ToVec3(const Color& c) { return {c.r, c.g, c.b}; }

// Stored with premultiplied alpha, so filtering never pulls the black of transparent
// pixels into the edges.
void Upload(GLuint tex, PixelImage img, bool mipmaps) {
  for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
    unsigned a = img.rgba[i + 3];
    for (int k = 0; k < 3; ++k) img.rgba[i + k] = uint8_t((img.rgba[i + k] * a + 127) / 255);
  }
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               img.rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mipmaps ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mipmaps ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (mipmaps) {
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
}

bool LoadPicture(const std::string& path, PixelImage& out) {
  auto file = Resources::FindFile(path, {".png", ".jpg", ".jpeg"});
  if (!file) return false;
  SDL_Surface* s = IMG_Load(file->c_str());
  if (!s) {
    Log::Error("picture '" + path + "': " + IMG_GetError());
    return false;
  }
  return TakeSurfacePixels(s, out);
}

struct Frustum {
  float p[6][4];
  explicit Frustum(const Mat4& vp) {
    for (int i = 0; i < 3; ++i)
      for (int s = 0; s < 2; ++s) {
        float* pl = p[i * 2 + s];
        for (int c = 0; c < 4; ++c) pl[c] = vp(3, c) + (s ? -1.0f : 1.0f) * vp(i, c);
        float l = std::sqrt(pl[0] * pl[0] + pl[1] * pl[1] + pl[2] * pl[2]);
        if (l > 0)
          for (int c = 0; c < 4; ++c) pl[c] /= l;
      }
  }
  bool Visible(Vec3 c, float r) const {
    for (auto& pl : p)
      if (pl[0] * c.x + pl[1] * c.y + pl[2] * c.z + pl[3] < -r) return false;
    return true;
  }
  // The sphere moved from a to b: out only when both ends are beyond the same plane.
  bool SweptVisible(Vec3 a, Vec3 b, float r) const {
    for (auto& pl : p)
      if (pl[0] * a.x + pl[1] * a.y + pl[2] * a.z + pl[3] < -r &&
          pl[0] * b.x + pl[1] * b.y + pl[2] * b.z + pl[3] < -r)
        return false;
    return true;
  }
};

// Unit directions on rings of elevation, closer together near the horizon where the sky's
// gradient changes fastest.
MeshData SkyDome() {
  static const float kElevations[] = {0, 0.5f, 1.5f, 3, 5, 8, 12, 18, 26, 36, 50, 66, 90};
  std::vector<float> rings;
  for (int i = int(std::size(kElevations)) - 1; i > 0; --i) rings.push_back(-kElevations[i]);
  for (float e : kElevations) rings.push_back(e);
  const int segments = 24;
  MeshData m;
  for (float e : rings) {
    const float el = e * kDeg2Rad;
    for (int s = 0; s <= segments; ++s) {
      const float az = 2 * kPi * float(s) / float(segments);
      m.positions.push_back({std::cos(el) * std::cos(az), std::sin(el), std::cos(el) * std::sin(az)});
    }
  }
  const uint32_t row = segments + 1;
  for (uint32_t r = 0; r + 1 < rings.size(); ++r)
    for (uint32_t s = 0; s < uint32_t(segments); ++s) {
      uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
  return m;
}

bool LayerDrawn(int mask, int layer) {
  return mask == -1 || (layer >= 0 && layer < 32 && ((unsigned(mask) >> layer) & 1u));
}
}  // namespace

GLint GlRenderBackend::Program::operator[](const char* name) {
  auto it = loc.find(name);
  if (it != loc.end()) return it->second;
  GLint l = glGetUniformLocation(id, name);
  loc[name] = l;
  return l;
}

std::unique_ptr<GlRenderBackend> GlRenderBackend::Create(std::string& error) {
  std::unique_ptr<GlRenderBackend> b(new GlRenderBackend());
  if (!b->Init(error)) return nullptr;
  return b;
}

bool GlRenderBackend::Init(std::string& error) {
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is needed, the context gives " +
            std::to_string(epoxy_gl_version() / 10) + "." + std::to_string(epoxy_gl_version() % 10);
    return false;
  }
  struct {
    Program* p;
    const char *vs, *fs, *name;
  } progs[] = {{&shadow_, gl::kShadowVertex, gl::kShadowFragment, "shadow"},
               {&sky_, gl::kSkyVertex, gl::kSkyFragment, "sky"},
               {&sun_glow_, gl::kSunVertex, gl::kSunFragment, "sun"},
               {&canvas_, gl::kCanvasVertex, gl::kCanvasFragment, "canvas"}};
  for (auto& pr : progs) {
    std::string e;
    pr.p->id = gl::BuildProgram(pr.vs, pr.fs, e);
    if (!pr.p->id) {
      error = std::string("the ") + pr.name + " shader: " + e;
      return false;
    }
  }
  glGenVertexArrays(1, &skyVao_);
  skyDome_ = UploadMesh(SkyDome());
  // The lit shader's variants are built on first use; build the plain one now so a broken
  // shader shows at start-up.
  if (!LitVariant(false, false, false, 0).id) {
    error = "the lit shader: " + litError_;
    return false;
  }

  glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  // 16 bits: steps of ~6 mm over the shadow box's depth, and half the memory of 24.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kShadowMapSize, kShadowMapSize, 0,
               GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  bool fboOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!fboOk) {
    error = "the shadow map framebuffer is incomplete";
    return false;
  }

  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTex_);
  Upload(whiteTex_, PixelImage{1, 1, {white, white + 4}}, false);

  glGenVertexArrays(1, &canvasVao_);
  glGenBuffers(1, &canvasVbo_);
  glBindVertexArray(canvasVao_);
  glBindBuffer(GL_ARRAY_BUFFER, canvasVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                        reinterpret_cast<void*>(2 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                        reinterpret_cast<void*>(4 * sizeof(float)));
  glBindVertexArray(0);
  return true;
}

GlRenderBackend::~GlRenderBackend() {
  for (auto& [v, m] : meshes_) DeleteMesh(m);
  for (GpuMesh& m : batchMeshes_) DeleteMesh(m);
  for (auto* cache : {&textures_, &texts_})
    for (auto& [n, t] : *cache)
      if (t.id) glDeleteTextures(1, &t.id);
  DeleteMesh(skyDome_);
  for (Program* p : {&shadow_, &sky_, &sun_glow_, &canvas_})
    if (p->id) glDeleteProgram(p->id);
  for (auto& [key, p] : litVariants_)
    if (p.id) glDeleteProgram(p.id);
  glDeleteVertexArrays(1, &skyVao_);
  glDeleteVertexArrays(1, &canvasVao_);
  glDeleteBuffers(1, &canvasVbo_);
  glDeleteFramebuffers(1, &shadowFbo_);
  glDeleteTextures(1, &shadowTex_);
  glDeleteTextures(1, &whiteTex_);
}

GlRenderBackend::Program& GlRenderBackend::LitVariant(bool unlit, bool texture, bool shadows,
                                                      int lights, bool vertexLights) {
  lights = lights > 0 ? 1 : 0;  // the count is a uniform
  vertexLights = vertexLights && lights > 0 && !unlit && !texture;
  int key = (texture ? 1 : 0) + 2 * (unlit ? 1 : (2 + (shadows ? 1 : 0) + 4 * lights)) +
            (vertexLights ? 1024 : 0);
  auto it = litVariants_.find(key);
  if (it != litVariants_.end()) return it->second;
  Program& p = litVariants_[key];
  std::string defines = std::string("#define UNLIT ") + (unlit ? "1" : "0") +
                        "\n#define TEXTURE " + (texture ? "1" : "0") +
                        "\n#define SHADOWS " + (shadows ? "1" : "0") +
                        "\n#define LIGHTS " + std::to_string(lights) +
                        "\n#define VERTEX_LIGHTS " + (vertexLights ? "1" : "0") + "\n";
  std::string e;
  p.id = gl::BuildProgram(gl::kLitVertex, gl::kLitFragment, e, defines + gl::kLampLight);
  if (!p.id) {
    litError_ = e;
    Log::Error("drawing: the lit shader (" + defines + ") does not build: " + e);
    // Fall back to the plain variant so drawing goes on.
    if (key != 4) {
      litVariants_.erase(key);
      return LitVariant(false, false, false, 0);
    }
  }
  return p;
}

GlRenderBackend::GpuTexture* GlRenderBackend::Texture(const std::string& name, bool mipmaps) {
  uint64_t dynVersion = 0;
  const PixelImage* dyn = nullptr;
  if (auto* r = Engine::Current().GetService<Renderer>()) dyn = r->FindImage(name, &dynVersion);
  // Mipmaps for pictures on meshes (seen at every distance); none for the canvas, whose
  // pictures are drawn near their size and squeezed nine-slice cells must not blur.
  const std::string key = mipmaps ? name + "\n3d" : name;
  auto it = textures_.find(key);
  if (it != textures_.end() && (!dyn || it->second.version == dynVersion)) {
    it->second.lastUsed = frame_;
    return it->second.id ? &it->second : nullptr;
  }
  GpuTexture& t = textures_[key];
  t.lastUsed = frame_;
  PixelImage img;
  if (dyn) img = *dyn, t.version = dynVersion;
  else if (!LoadPicture(name, img)) {
    Log::Error("picture '" + name + "' not found; drawn plain");
    return nullptr;
  }
  if (img.width <= 0 || img.height <= 0) return nullptr;
  if (!t.id) glGenTextures(1, &t.id);
  Upload(t.id, img, mipmaps);
  t.width = img.width;
  t.height = img.height;
  return &t;
}

Vec2 GlRenderBackend::TextureSize(const std::string& name) {
  GpuTexture* t = Texture(name, false);
  return t ? Vec2{float(t->width), float(t->height)} : Vec2{};
}

GlRenderBackend::GpuTexture* GlRenderBackend::TextTexture(const std::string& text, int size,
                                                          int wrapWidth, bool bold) {
  std::string key = std::to_string(size) + (bold ? "b|" : "|") + std::to_string(wrapWidth) + "|" + text;
  auto it = texts_.find(key);
  if (it != texts_.end()) {
    it->second.lastUsed = frame_;
    return it->second.id ? &it->second : nullptr;
  }
  GpuTexture& t = texts_[key];
  t.lastUsed = frame_;
  PixelImage img;
  if (!Fonts::Shared().Render(text, size, wrapWidth, img, bold)) return nullptr;
  glGenTextures(1, &t.id);
  Upload(t.id, img, false);
  t.width = img.width;
  t.height = img.height;
  return &t;
}

void GlRenderBackend::Sweep() {
  // Meshes gone, and meshes now drawn by a static batch (uploaded again if they move).
  std::vector<uint64_t>& drawn = drawnVersions_;
  drawn.clear();
  for (MeshRenderer* r : renderers_)
    if (!static_.Merged(r)) drawn.push_back(r->Mesh().version);
  std::sort(drawn.begin(), drawn.end());
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired() || !std::binary_search(drawn.begin(), drawn.end(), it->first)) {
      DeleteMesh(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  // Texts not drawn for a while go (scores and timers change every frame).
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (frame_ - it->second.lastUsed > 120) {
      if (it->second.id) glDeleteTextures(1, &it->second.id);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

void GlRenderBackend::ShadowPass(const Light& sun, const Camera& view, FrameStats& stats) {
  const float distance = std::min(view.farClip, 90.0f);
  const float radius = distance * 0.6f;
  Vec3 camPos = view.transform().Position();
  Vec3 centre = camPos + view.transform().Forward() * (distance * 0.4f);
  Quat rot = sun.transform().Rotation();
  // Snap the centre to whole shadow texels so the edges do not crawl as the camera moves.
  float texel = 2 * radius / float(kShadowMapSize);
  Vec3 local = rot.Inverse() * centre;
  local.x = std::floor(local.x / texel) * texel;
  local.y = std::floor(local.y / texel) * texel;
  centre = rot * local;
  Mat4 vp = Mat4::Orthographic(radius, 1, -radius - 150, radius + 150) * Mat4::View(centre, rot);
  std::memcpy(shadowViewProj_, vp.m, sizeof shadowViewProj_);
  shadowVp_ = vp;

  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, kShadowMapSize, kShadowMapSize);
  glDisable(GL_SCISSOR_TEST);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  glUseProgram(shadow_.id);
  glUniformMatrix4fv(shadow_["uViewProj"], 1, GL_FALSE, vp.m);
  Frustum fr(vp);
  // A caster whose shadow, thrown as far as the shadow box is deep, misses the camera's
  // view changes no pixel seen.
  const Frustum seen(view.ProjectionMatrix() * view.ViewMatrix());
  const Vec3 throwTo = rot * Vec3::Forward() * (2 * radius);
  for (auto& it : items_) {
    if (!it.mat->castShadows || it.mat->unlit || it.mat->color.a < 0.5f) continue;
    if (!fr.Visible(it.centre, it.radius)) continue;
    if (!seen.SweptVisible(it.centre, it.centre + throwTo, it.radius)) continue;
    glUniformMatrix4fv(shadow_["uModel"], 1, GL_FALSE, it.model);
    glBindVertexArray(it.mesh->vao);
    glDrawElements(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  shadowValid_ = true;
}

void GlRenderBackend::DrawCamera(Camera& cam, int width, int height, FrameStats& stats) {
  const RenderSettings& rs = RenderSettings::Current();
  int vx = int(cam.viewportPosition.x * width) + shakeX_, vy = int(cam.viewportPosition.y * height) + shakeY_;
  int vw = std::max(1, int(cam.viewportSize.x * width)), vh = std::max(1, int(cam.viewportSize.y * height));
  glViewport(vx, vy, vw, vh);
  glEnable(GL_SCISSOR_TEST);
  glScissor(vx, vy, vw, vh);
  float exposure = Clamp01(cam.exposure);
  Mat4 view = cam.ViewMatrix(), proj = cam.ProjectionMatrix(), vp = proj * view;
  Vec3 sunDir = sun_ ? sun_->transform().Forward().Normalized() : Vec3{0, -1, 0};
  Vec3 sunColor = sun_ && sun_->IsActiveAndEnabled() ? ToVec3(sun_->color) * sun_->intensity : Vec3{};

  glDepthMask(GL_TRUE);
  if (cam.clear == "color") {
    Color c = cam.clearColor * exposure;
    glClearColor(c.r, c.g, c.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (cam.clear == "depth") {
    glClear(GL_DEPTH_BUFFER_BIT);
  } else if (cam.clear != "none") {  // sky: drawn after the opaque meshes, where none is
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  const bool drawSky = cam.clear != "color" && cam.clear != "depth" && cam.clear != "none";
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  Vec3 camPos = cam.transform().Position();
  Vec3 amb = ToVec3(rs.ambient);
  Vec3 ambSky = amb * 1.25f + ToVec3(rs.skyTop) * 0.2f;
  Vec3 ambGround = amb * 0.7f + ToVec3(rs.skyBottom) * 0.15f;
  bool shadowOn = shadowValid_ && sun_ && sun_->shadows;
  Vec3 sunLinear{};
  if (sun_ && sun_->IsActiveAndEnabled())
    sunLinear = Vec3{sun_->color.r * sun_->color.r, sun_->color.g * sun_->color.g,
                     sun_->color.b * sun_->color.b} * sun_->intensity;
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);

  // Lights near the camera first; each draw takes the first few that reach its mesh.
  std::vector<Light*>& near = nearLights_;  // kept between frames: no allocation
  near = lights_;
  auto dist = [&](Light* l) { return (l->transform().Position() - camPos).SqrLength(); };
  std::sort(near.begin(), near.end(), [&](Light* a, Light* b) { return dist(a) < dist(b); });
  if (near.size() > 32) near.resize(32);

  ++pass_;
  Program* current = nullptr;
  auto use = [&](Program& p) {
    if (current == &p) return;
    current = &p;
    glUseProgram(p.id);
    if (p.pass == pass_) return;
    p.pass = pass_;  // per-camera values, once per program and pass
    glUniformMatrix4fv(p["uViewProj"], 1, GL_FALSE, vp.m);
    glUniformMatrix4fv(p["uShadowViewProj"], 1, GL_FALSE, shadowViewProj_);
    glUniform3f(p["uCameraPos"], camPos.x, camPos.y, camPos.z);
    glUniform3f(p["uSunDir"], sunDir.x, sunDir.y, sunDir.z);
    // Lighting sums in linear terms (gamma 2).
    glUniform3f(p["uSunColor"], sunLinear.x, sunLinear.y, sunLinear.z);
    glUniform3f(p["uAmbientSky"], ambSky.x * ambSky.x, ambSky.y * ambSky.y, ambSky.z * ambSky.z);
    glUniform3f(p["uAmbientGround"], ambGround.x * ambGround.x, ambGround.y * ambGround.y,
                ambGround.z * ambGround.z);
    glUniform1f(p["uShadowStrength"], sun_ ? Clamp01(sun_->shadowStrength) : 0.f);
    glUniform1i(p["uShadowMap"], 1);
    glUniform1i(p["uTexture"], 0);
    glUniform3f(p["uFogColor"], rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
    if (rs.fog) glUniform2f(p["uFogRange"], rs.fogStart, 1.0f / std::max(rs.fogEnd - rs.fogStart, 1e-3f));
    else glUniform2f(p["uFogRange"], 1e30f, 0.0f);
    glUniform1f(p["uExposure"], exposure);
  };

  Frustum fr(vp);
  const Frustum shadowReach(shadowVp_);
  std::vector<DrawItem*>& transparent = transparent_;
  transparent.clear();
  auto draw = [&](DrawItem& it) {
    const MeshRenderer& r = *it.mat;
    Light* reach[gl::kMaxLights];
    int n = 0;
    if (!r.unlit)
      for (Light* l : near) {
        if (n == gl::kMaxLights) break;
        float d = (l->transform().Position() - it.centre).Length();
        if (d < l->range + it.radius) reach[n++] = l;
      }
    GpuTexture* tex = r.texture.Empty() ? nullptr : Texture(r.texture.path, true);
    // Meshes wholly outside the shadow map would look it up only to find no shadow there.
    const bool shadowed = shadowOn && r.receiveShadows && !r.unlit && shadowReach.Visible(it.centre, it.radius);
    // Merged meshes are cut on the lighting grid, and a mesh no wider than a grid square is
    // as finely lit: both take their lamps per vertex.
    const bool vertexLights = it.vertexColors || it.radius <= StaticBatches::kLightGrid;
    Program& p = LitVariant(r.unlit, tex != nullptr, shadowed, n, vertexLights);
    use(p);
    if (n > 0) {
      float pos[gl::kMaxLights * 4] = {}, col[gl::kMaxLights * 4] = {}, dir[gl::kMaxLights * 4] = {};
      for (int i = 0; i < n; ++i) {
        Light* l = reach[i];
        Vec3 lp = l->transform().Position(), ld = l->transform().Forward().Normalized();
        bool spot = l->KindOf() == Light::Kind::Spot;
        float half = Clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad;
        float v4[3][4] = {{lp.x, lp.y, lp.z, l->range},
                          {l->color.r * l->color.r * l->intensity,
                           l->color.g * l->color.g * l->intensity,
                           l->color.b * l->color.b * l->intensity, spot ? 2.f : 1.f},
                          {ld.x, ld.y, ld.z, std::cos(half)}};
        std::memcpy(&pos[i * 4], v4[0], 16);
        std::memcpy(&col[i * 4], v4[1], 16);
        std::memcpy(&dir[i * 4], v4[2], 16);
      }
      glUniform1i(p["uLightCount"], n);
      glUniform4fv(p["uLightPos"], n, pos);
      glUniform4fv(p["uLightColor"], n, col);
      glUniform4fv(p["uLightDir"], n, dir);
    }
    glUniformMatrix4fv(p["uModel"], 1, GL_FALSE, it.model);
    glUniformMatrix3fv(p["uNormalMat"], 1, GL_FALSE, it.normal);
    const Color c = it.vertexColors ? Color::White() : r.color;
    glUniform4f(p["uColor"], c.r, c.g, c.b, c.a);
    glUniform3f(p["uAlbedo"], c.r * c.r, c.g * c.g, c.b * c.b);
    Color e = r.emission * r.emissionIntensity;
    glUniform3f(p["uEmission"], e.r, e.g, e.b);
    glUniform1f(p["uSmoothness"], Clamp01(r.smoothness));
    glUniform2f(p["uTiling"], r.textureTiling.x, r.textureTiling.y);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex ? tex->id : whiteTex_);
    // Primitives are closed and wound outward; inline meshes may be seen from both sides.
    bool cull = !it.twoSided;
    glUniform1i(p["uTwoSided"], cull ? 0 : 1);
    if (cull) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
    glFrontFace(it.mirrored ? GL_CCW : GL_CW);
    glBindVertexArray(it.mesh->vao);
    glDrawElements(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += it.mesh->count / 3;
  };
  glDisable(GL_BLEND);
  std::vector<std::pair<float, DrawItem*>>& opaque = opaque_;
  opaque.clear();
  for (auto& it : items_) {
    if (!LayerDrawn(cam.cullingMask, it.layer)) continue;
    if (!fr.Visible(it.centre, it.radius)) continue;
    if (it.mat->color.a < 0.999f) transparent.push_back(&it);
    else opaque.push_back({(it.centre - camPos).Length() + it.radius, &it});
  }
  // Near to far by each mesh's farthest reach: hidden pixels fail the depth test before they
  // are shaded, and the huge ones (the ground cells, the valley under the course), which
  // lie behind most of what stands on them, come after it.
  std::sort(opaque.begin(), opaque.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [d, it] : opaque) draw(*it);
  if (drawSky) {
    // Behind everything drawn so far, so the depth test skips the covered pixels.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    current = nullptr;
    const float radius = 0.5f * (cam.nearClip + cam.farClip);
    glUseProgram(sky_.id);
    glUniformMatrix4fv(sky_["uViewProj"], 1, GL_FALSE, vp.m);
    glUniform3f(sky_["uCameraPos"], camPos.x, camPos.y, camPos.z);
    glUniform1f(sky_["uRadius"], radius);
    Vec3 top = ToVec3(rs.skyTop), hor = ToVec3(rs.skyHorizon), bot = ToVec3(rs.skyBottom);
    glUniform3f(sky_["uTop"], top.x, top.y, top.z);
    glUniform3f(sky_["uHorizon"], hor.x, hor.y, hor.z);
    glUniform3f(sky_["uBottom"], bot.x, bot.y, bot.z);
    glUniform1f(sky_["uExposure"], exposure);
    glBindVertexArray(skyDome_.vao);
    glDrawElements(GL_TRIANGLES, skyDome_.count, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    Vec3 glow = sunColor * 0.9f;
    if (glow.SqrLength() > 0) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_ONE, GL_ONE);
      glUseProgram(sun_glow_.id);
      glUniformMatrix4fv(sun_glow_["uViewProj"], 1, GL_FALSE, vp.m);
      glUniform3f(sun_glow_["uCameraPos"], camPos.x, camPos.y, camPos.z);
      glUniform1f(sun_glow_["uRadius"], radius);
      glUniform3f(sun_glow_["uSunDir"], sunDir.x, sunDir.y, sunDir.z);
      glUniform3f(sun_glow_["uSunColor"], glow.x, glow.y, glow.z);
      glUniform1f(sun_glow_["uExposure"], exposure);
      glBindVertexArray(skyVao_);
      glDrawArrays(GL_TRIANGLES, 0, 6);
      ++stats.drawCalls;
      glDisable(GL_BLEND);
    }
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
  }
  if (!transparent.empty()) {
    std::sort(transparent.begin(), transparent.end(), [&](DrawItem* a, DrawItem* b) {
      return (a->centre - camPos).SqrLength() > (b->centre - camPos).SqrLength();
    });
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (DrawItem* it : transparent) draw(*it);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glDisable(GL_CULL_FACE);
  ++stats.cameras;
}

void GlRenderBackend::DrawFrame(Engine& engine, int width, int height, FrameStats& stats) {
  stats = {};
  ++frame_;
  width_ = width;
  height_ = height;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Our triangles wind clockwise on screen seen from outside (the view's z flip mirrors
  // depth, not the picture).
  glFrontFace(GL_CW);
  glVertexAttrib4f(3, 1, 1, 1, 1);  // the colour of meshes drawn on their own
  CollectItems(engine);
  std::vector<Camera*> cams = engine.FindObjectsOfType<Camera>();
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });


  // The SDK stand-in's vibration: the 3D view jitters by a few pixels.
  shakeX_ = shakeY_ = 0;
  if (auto* sdk = host::DesktopSdk::Of(engine); sdk && sdk->Shaking()) {
    double t = engine.time().unscaledTime * 60;
    shakeX_ = int(std::lround(std::sin(t * 1.7) * 6));
    shakeY_ = int(std::lround(std::cos(t * 2.3) * 4));
  }
  shadowValid_ = false;
  if (sun_ && sun_->shadows && sun_->IsActiveAndEnabled() && !cams.empty()) {
    Camera* main = Camera::Main();
    ShadowPass(*sun_, main ? *main : *cams.front(), stats);
  }
  // Cleared after the shadow pass: a cleared target left for another one has its pixels
  // stored and loaded back by llvmpipe; cleared just before drawing, they never are.
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (Camera* c : cams) DrawCamera(*c, width, height, stats);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, width, height);
  DrawCanvas(engine, width, height, stats);
  if (frame_ % 60 == 0) Sweep();
}

bool GlRenderBackend::ReadPixels(PixelImage& out) {
  if (width_ <= 0 || height_ <= 0) return false;
  out.width = width_;
  out.height = height_;
  std::vector<uint8_t> rows(size_t(width_) * height_ * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  out.rgba.resize(rows.size());
  const size_t stride = size_t(width_) * 4;
  for (int y = 0; y < height_; ++y)
    std::memcpy(&out.rgba[size_t(y) * stride], &rows[size_t(height_ - 1 - y) * stride], stride);
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return true;
}

}  // namespace km
