#include "engine/render/gl_backend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/render/font.h"
#include "engine/render/gl_context.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/mip_levels.h"
#include "engine/render/sdl_pixels.h"

namespace km {

namespace {

// The camera paints every pixel of the screen (a full viewport, cleared to sky or colour).
bool CoversScreen(const Camera& c) {
  const Vec2 p = c.viewportPosition, s = c.viewportSize;
  return c.clear != "depth" && c.clear != "none" && p.x <= 0 && p.y <= 0 && p.x + s.x >= 1 &&
         p.y + s.y >= 1;
}

// Unit directions on rings of elevation, closer together near the horizon where the sky's
// gradient changes fastest. Below the horizon the dome stops at GlRenderBackend::kSkyLowest:
// the ground hides what lies under it, and a software rasterizer pays for every hidden
// pixel the dome would cover; the camera's clear paints the rest in the colour of the
// lowest ring.
MeshData SkyDome() {
  static const float kElevations[] = {0, 0.5f, 1.5f, 3, 5, 8, 12, 18, 26, 36, 50, 66, 90};
  std::vector<float> rings;
  for (int i = int(std::size(kElevations)) - 1; i > 0; --i)
    if (-kElevations[i] >= GlRenderBackend::kSkyLowest) rings.push_back(-kElevations[i]);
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

}  // namespace

std::unique_ptr<GlRenderBackend> GlRenderBackend::Create(std::string& error) {
  std::unique_ptr<GlRenderBackend> b(new GlRenderBackend());
  if (!b->Init(error)) return nullptr;
  return b;
}

GLuint GlRenderBackend::Prepare(GLuint p) {
  if (!p) return 0;
  GLuint camera = glGetUniformBlockIndex(p, "CameraBlock");
  if (camera != GL_INVALID_INDEX) glUniformBlockBinding(p, camera, gl::kCameraBinding);
  GLuint draw = glGetUniformBlockIndex(p, "DrawBlock");
  if (draw != GL_INVALID_INDEX) glUniformBlockBinding(p, draw, gl::kDrawBinding);
  state_.UseProgram(p);
  for (auto [name, unit] : {std::pair{"uTexture", 0}, std::pair{"uScene", 0}, std::pair{"uShadowMap", 1},
                            std::pair{"uDetail", 2}, std::pair{"uKeptMap", kKeptMapUnit}}) {
    GLint l = glGetUniformLocation(p, name);
    if (l >= 0) glUniform1i(l, unit);
  }
  return p;
}

bool GlRenderBackend::Init(std::string& error) {
  es_ = !epoxy_is_desktop_gl();
  const int version = epoxy_gl_version();
  if (es_ ? version < 30 : version < 33) {
    error = std::string(es_ ? "OpenGL ES 3.0" : "OpenGL 3.3") + " is needed, the context gives " +
            std::to_string(version / 10) + "." + std::to_string(version % 10);
    return false;
  }
  gl::UseEsDialect(es_);
  software_ = IsSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  state_.Forget();
  struct {
    GLuint* p;
    const char *vs, *fs, *name;
  } progs[] = {{&shadowProgram_, gl::kShadowVertex, gl::kShadowFragment, "shadow"},
               {&shadowRestoreProgram_, gl::kShadowRestoreVertex, gl::kShadowRestoreFragment, "shadow restore"},
               {&skyProgram_, gl::kSkyVertex, gl::kSkyFragment, "sky"},
               {&sunProgram_, gl::kSunVertex, gl::kSunFragment, "sun"},
               {&canvasProgram_, gl::kCanvasVertex, gl::kCanvasFragment, "canvas"},
               {&canvasSolidProgram_, gl::kCanvasVertex, gl::kCanvasSolidFragment, "solid canvas"}};
  for (auto& pr : progs) {
    std::string e;
    *pr.p = Prepare(gl::BuildProgram(pr.vs, pr.fs, e));
    if (!*pr.p) {
      error = std::string("the ") + pr.name + " shader: " + e;
      return false;
    }
  }
  canvasScreen_.loc = glGetUniformLocation(canvasProgram_, "uScreen");
  canvasSolidScreen_.loc = glGetUniformLocation(canvasSolidProgram_, "uScreen");
  glGenVertexArrays(1, &emptyVao_);
  skyDome_ = UploadMesh(SkyDome());
  // The lit shader's variants are built on first use; build the plain one now so a broken
  // shader shows at start-up.
  if (!LitVariant(false, false, false, 0)) {
    error = "the lit shader: " + litError_;
    return false;
  }
  if (!InitParticles(error)) return false;
  GLint align = 0;
  glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &align);
  uboAlign_ = size_t(std::max(align, 16));
  glGenBuffers(1, &frameUbo_);

  if (!MakeShadowMaps(software_ ? kSoftwareShadowMapSize : kHardwareShadowMapSize, error))
    return false;

  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTex_);
  UploadPicture(whiteTex_, PixelImage{1, 1, {white, white + 4}}, false);

  glGenVertexArrays(1, &canvasVao_);
  glGenBuffers(1, &canvasVbo_);
  state_.BindVertexArray(canvasVao_);
  state_.BindArrayBuffer(canvasVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                        reinterpret_cast<void*>(2 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                        reinterpret_cast<void*>(4 * sizeof(float)));
  state_.BindVertexArray(0);
  // Without their arrays the lit shader reads these: white for meshes drawn on their own,
  // and no per-vertex emission or smoothness.
  glVertexAttrib4f(3, 1, 1, 1, 1);
  glVertexAttrib4f(4, 0, 0, 0, 0);
  glVertexAttrib4f(5, 0, 0, 0, 0);  // the detail layer: the draw's own
  // Our triangles wind clockwise on screen seen from outside (the view's z flip mirrors
  // depth, not the picture).
  state_.FrontFace(GL_CW);
  Log::Info(std::string("drawing: ") + (es_ ? "OpenGL ES " : "OpenGL ") + std::to_string(version / 10) +
            "." + std::to_string(version % 10) + " on " +
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)) +
            (software_ ? " (software: lighter defaults)" : ""));
  return true;
}

GlRenderBackend::~GlRenderBackend() {
  for (auto& [v, m] : meshes_) DeleteMesh(m);
  for (GpuMesh& m : batchMeshes_) DeleteMesh(m);
  for (auto* cache : {&textures_, &texts_})
    for (auto& [n, t] : *cache)
      if (t.id) glDeleteTextures(1, &t.id);
  DeleteMesh(skyDome_);
  for (GLuint p : {shadowProgram_, shadowRestoreProgram_, skyProgram_, sunProgram_, canvasProgram_, canvasSolidProgram_, upscaleProgram_})
    if (p) glDeleteProgram(p);
  for (auto& [key, p] : litVariants_)
    if (p) glDeleteProgram(p);
  glDeleteVertexArrays(1, &emptyVao_);
  glDeleteVertexArrays(1, &canvasVao_);
  glDeleteBuffers(1, &canvasVbo_);
  glDeleteBuffers(1, &frameUbo_);
  DeleteShadowMaps();
  DeleteCasterCells();
  DeleteSceneTarget();
  DeleteParticles();
  DeleteDetailTextures();
  DeleteMovingStream();
  glDeleteTextures(1, &whiteTex_);
}

GLuint GlRenderBackend::LitVariant(bool unlit, bool texture, bool shadows, int lights,
                                   bool vertexLights, bool detail) {
  lights = lights > 0 ? 1 : 0;  // the count is a uniform
  detail = detail && texture;
  // A mesh lit per vertex (plain colour, or a detail texture) shades its pixels alike with
  // or without lamps: the lamps only add to its vertex colour, and with a lamp count of 0
  // they add nothing. So those meshes share the variant with lamps per vertex: each
  // program kept costs ~2 MB of a software driver's memory.
  if (!unlit && (!texture || detail) && lights == 0) lights = 1, vertexLights = true;
  vertexLights = vertexLights && lights > 0 && !unlit && (!texture || detail);
  int key = (texture ? 1 : 0) + 2 * (unlit ? 1 : (2 + (shadows ? 1 : 0) + 4 * lights)) +
            (vertexLights ? 1024 : 0) + (detail ? 2048 : 0);
  auto it = litVariants_.find(key);
  if (it != litVariants_.end()) return it->second;
  GLuint& p = litVariants_[key];
  std::string defines = std::string("#define UNLIT ") + (unlit ? "1" : "0") +
                        "\n#define TEXTURE " + (texture ? "1" : "0") +
                        "\n#define SHADOWS " + (shadows ? "1" : "0") +
                        "\n#define LIGHTS " + std::to_string(lights) +
                        "\n#define VERTEX_LIGHTS " + (vertexLights ? "1" : "0") +
                        "\n#define DETAIL " + (detail ? "1" : "0") +
                        "\n#define SHADOW_PUSH " + fmt::format("{}", gl::kShadowNormalPush) +
                        "\n#define SHADOW_BIAS " + fmt::format("{}", gl::kShadowDepthBias) + "\n";
  std::string e;
  p = Prepare(gl::BuildProgram(gl::kLitVertex, gl::kLitFragment, e, defines, gl::kLampLight));
  if (!p) {
    litError_ = e;
    Log::Error("drawing: the lit shader (" + defines + ") does not build: " + e);
    // Fall back to the plain variant so drawing goes on.
    // The plain variant, LitVariant(false, false, false, 0), as mapped above.
    const bool plain = !unlit && !texture && !shadows && lights == 1 && vertexLights;
    if (!plain) {
      litVariants_.erase(key);
      return LitVariant(false, false, false, 0);
    }
  }
  return p;
}

// Stored with premultiplied alpha, so filtering never pulls the black of transparent
// pixels into the edges.
void GlRenderBackend::UploadPicture(GLuint tex, const PixelImage& source, bool mipmaps) {
  PixelImage img = source;
  for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
    unsigned a = img.rgba[i + 3];
    for (int k = 0; k < 3; ++k) img.rgba[i + k] = uint8_t((img.rgba[i + k] * a + 127) / 255);
  }
  state_.BindTexture(0, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               img.rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mipmaps ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mipmaps ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (mipmaps) {
    // The levels made here, not by glGenerateMipmap (see mip_levels.h).
    std::vector<uint8_t> level = std::move(img.rgba);
    for (int l = 1, w = img.width, h = img.height, n = MipLevelCount(w, h); l < n; ++l) {
      level = NextMipLevel(level, w, h);
      w = std::max(1, w / 2), h = std::max(1, h / 2);
      glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    }
    // A software rasterizer blends two mipmap levels at the cost of two look-ups a pixel;
    // the nearest level alone halves that and shows only where the level changes.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    software_ ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
}

GlRenderBackend::GpuTexture* GlRenderBackend::Texture(const std::string& name, bool mipmaps) {
  uint64_t dynVersion = 0;
  const PixelImage* dyn = nullptr;
  if (auto* r = Engine::Current().GetService<Renderer>()) dyn = r->FindImage(name, &dynVersion);
  // Mipmaps for pictures on meshes (seen at every distance); none for the canvas, whose
  // pictures are drawn near their size and squeezed nine-slice cells must not blur.
  const std::string* key = &name;
  if (mipmaps) {
    textureKey_.assign(name).append("\n3d");
    key = &textureKey_;
  }
  auto it = textures_.find(*key);
  if (it != textures_.end() && (!dyn || it->second.version == dynVersion)) {
    it->second.lastUsed = frame_;
    return it->second.id ? &it->second : nullptr;
  }
  GpuTexture& t = textures_[*key];
  t.lastUsed = frame_;
  PixelImage img;
  if (dyn) img = *dyn, t.version = dynVersion;
  else if (!LoadPicture(name, img)) {
    Log::Error("picture '" + name + "' not found; drawn plain");
    return nullptr;
  }
  if (img.width <= 0 || img.height <= 0) return nullptr;
  if (!t.id) glGenTextures(1, &t.id);
  UploadPicture(t.id, img, mipmaps);
  t.width = img.width;
  t.height = img.height;
  t.opaqueWhite = std::all_of(img.rgba.begin(), img.rgba.end(), [](uint8_t v) { return v == 255; });
  return &t;
}

Vec2 GlRenderBackend::TextureSize(const std::string& name) {
  GpuTexture* t = Texture(name, false);
  return t ? Vec2{float(t->width), float(t->height)} : Vec2{};
}

GlRenderBackend::GpuTexture* GlRenderBackend::TextTexture(const std::string& text, int size,
                                                          int wrapWidth, bool bold) {
  // Built in a kept string: a text drawn every frame costs no allocation to look up.
  std::string& key = textureKey_;
  key.clear();
  char head[48];
  std::snprintf(head, sizeof head, "%d%s%d|", size, bold ? "b|" : "|", wrapWidth);
  key.append(head).append(text);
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
  UploadPicture(t.id, img, false);
  t.width = img.width;
  t.height = img.height;
  t.opaqueWhite = std::all_of(img.rgba.begin(), img.rgba.end(), [](uint8_t v) { return v == 255; });
  FindInk(img, t.ink);
  // The canvas draws a text 1:1 on whole pixels, so each pixel's middle is a texel's middle
  // and the nearest texel is exactly what the linear filter gives, for less work a pixel.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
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
}

void GlRenderBackend::SweepTexts() {
  // Texts not drawn in the last few frames go: a timer or a speed changes its text every
  // frame, and a picture kept for each old value held megabytes of the driver's memory.
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (frame_ - it->second.lastUsed > kTextFrames) {
      if (it->second.id) {
        state_.TextureGone(it->second.id);
        glDeleteTextures(1, &it->second.id);
      }
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

size_t GlRenderBackend::AddRecord(const void* data, size_t size) {
  const size_t at = (uboBytes_.size() + uboAlign_ - 1) / uboAlign_ * uboAlign_;
  uboBytes_.resize(at + size);
  std::memcpy(uboBytes_.data() + at, data, size);
  return at;
}

void GlRenderBackend::DrawFrame(Engine& engine, int width, int height, FrameStats& stats) {
  stats = {};
  ++frame_;
  width_ = width;
  height_ = height;
  Renderer* renderer = engine.GetService<Renderer>();
  const DrawOptions options = renderer ? renderer->Options() : DrawOptions{};
  if (options.shadowMapSize > 0) {
    const int size = std::clamp(options.shadowMapSize, 256, 4096);
    std::string error;
    if (size != shadowSize_ && !MakeShadowMaps(size, error))
      Log::Error("drawing: a shadow map of " + std::to_string(size) + " texels: " + error);
  }
  ChooseRenderScale(options);
  CollectItems(engine, options.streamMovingMeshes);
  UploadParticles(engine);
  std::vector<Camera*>& cams = cameras_;
  engine.FindObjectsOfType(cams);
  // By depth, keeping the order of equals (an insertion sort: a few cameras, and
  // std::stable_sort would take a buffer from the heap every frame).
  for (size_t i = 1; i < cams.size(); ++i)
    for (size_t j = i; j > 0 && cams[j]->depth < cams[j - 1]->depth; --j) std::swap(cams[j], cams[j - 1]);
  // A camera that clears the whole screen hides every camera before it (the crash camera
  // over the chase camera, a view switched to over the one it replaced): those are not
  // planned, drawn or taken as the shadow's main camera.
  size_t firstSeen = 0;
  for (size_t i = 0; i < cams.size(); ++i)
    if (CoversScreen(*cams[i])) firstSeen = i;
  cams.erase(cams.begin(), cams.begin() + std::ptrdiff_t(firstSeen));

  // A vibration on a computer: the 3D view jitters by a few pixels.
  shakeX_ = shakeY_ = 0;
  if (renderer && renderer->ViewShaking(engine.time().unscaledTime)) {
    double t = engine.time().unscaledTime * 60;
    shakeX_ = int(std::lround(std::sin(t * 1.7) * 6 * scale_));
    shakeY_ = int(std::lround(std::cos(t * 2.3) * 4 * scale_));
  }

  // Plan: every record of the frame into one buffer, uploaded once.
  uboBytes_.clear();
  planned_.clear();
  cameraPlans_.clear();
  splitDraws_ = 0;
  {
    gl::DrawRecord identity{};
    const Mat4 one;
    std::memcpy(identity.model, one.m, sizeof identity.model);
    identity.normal[0] = identity.normal[5] = identity.normal[10] = 1;
    identityRecord_ = AddRecord(&identity, sizeof identity);
  }
  shadowValid_ = false;
  // The camera tagged "MainCamera", else the one of lowest depth (as Camera::Main).
  Camera* main = nullptr;
  for (Camera* c : cams)
    if (c->entity().CompareTag("MainCamera")) {
      main = c;
      break;
    }
  if (!main && !cams.empty()) main = cams.front();
  if (sun_ && sun_->shadows && sun_->IsActiveAndEnabled() && !cams.empty())
    PlanShadows(*sun_, main ? *main : *cams.front());
  const bool scaled = SceneTarget(width, height);
  const int sw = scaled ? sceneW_ : width, sh = scaled ? sceneH_ : height;
  for (Camera* c : cams) PlanCamera(*c, sw, sh);
  // New storage each frame: the previous frame may still be drawn from the old one.
  glBindBuffer(GL_UNIFORM_BUFFER, frameUbo_);
  glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(uboBytes_.size()), uboBytes_.data(), GL_STREAM_DRAW);
  // Ranges left bound from last frame may lie beyond this frame's (smaller) buffer, and the
  // driver reads every bound range at each draw: both bindings start inside it.
  state_.BindUniformRange(gl::kDrawBinding, frameUbo_, GLintptr(identityRecord_), sizeof(gl::DrawRecord));
  static_assert(sizeof(gl::CameraRecord) <= sizeof(gl::DrawRecord));  // fits where the identity is
  state_.BindUniformRange(gl::kCameraBinding, frameUbo_,
                          GLintptr(cameraPlans_.empty() ? identityRecord_ : cameraPlans_.front().record),
                          sizeof(gl::CameraRecord));

  // Draw.
  if (shadowValid_ && !cameraPlans_.empty()) {
    size_t record = cameraPlans_.front().record;
    for (const CameraPlan& p : cameraPlans_)
      if (p.cam == main) record = p.record;
    DrawShadows(record, stats);
  }
  // Cleared after the shadow pass: a cleared target left for another one has its pixels
  // stored and loaded back by llvmpipe; cleared just before drawing, they never are.
  state_.BindFramebuffer(scaled ? sceneFbo_ : 0);
  state_.Viewport(0, 0, sw, sh);
  state_.Enable(GL_SCISSOR_TEST, false);
  state_.DepthMask(true);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (const CameraPlan& p : cameraPlans_) DrawCamera(p, stats);
  state_.Enable(GL_SCISSOR_TEST, false);
  if (scaled) Upscale(width, height, stats);
  state_.Viewport(0, 0, width, height);
  DrawCanvas(engine, width, height, stats);
  if (frame_ % 60 == 0) Sweep();
  SweepTexts();
}

bool GlRenderBackend::ReadPixels(PixelImage& out) {
  if (width_ <= 0 || height_ <= 0) return false;
  out.width = width_;
  out.height = height_;
  std::vector<uint8_t> rows(size_t(width_) * height_ * 4);
  state_.BindFramebuffer(0);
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
