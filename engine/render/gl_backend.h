#pragma once
// Drawing through OpenGL 3.3 core (libepoxy): the sky, the sun's shadow map, lit meshes
// with point and spot lights and fog, the camera's exposure, then the UI canvas.
// Needs a current GL context (see gl_context.h).
#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/canvas.h"
#include "engine/render/renderer.h"
#include "engine/render/static_batches.h"

namespace km {

class Camera;
class Light;
class MeshRenderer;
struct MeshData;

class GlRenderBackend : public RenderBackend {
 public:
  // Null with `error` set when the context lacks what we need or a shader fails.
  static std::unique_ptr<GlRenderBackend> Create(std::string& error);
  ~GlRenderBackend() override;
  const char* Name() const override { return "opengl"; }
  void DrawFrame(Engine& engine, int width, int height, FrameStats& stats) override;
  bool ReadPixels(PixelImage& out) override;

  // The picture size of a texture (resource path or run-time picture); {0, 0} if missing.
  Vec2 TextureSize(const std::string& name);
  static constexpr int kShadowMapSize = 1024;

 private:
  GlRenderBackend() = default;
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    std::weak_ptr<const MeshData> source;
  };
  struct GpuTexture {
    GLuint id = 0;
    int width = 0, height = 0;
    uint64_t version = 0;
    long long lastUsed = 0;
  };
  struct Program {
    GLuint id = 0;
    long long pass = -1;  // the camera pass whose values it holds
    std::map<std::string, GLint> loc;
    GLint operator[](const char* name);
  };
  struct DrawItem {
    const MeshRenderer* mat;  // the material's fields
    bool twoSided;
    bool vertexColors;  // a merged mesh: the colour is in the vertices
    bool mirrored;      // an odd number of negative scales turns the winding over
    int layer;
    GpuMesh* mesh;
    float model[16];
    float normal[9];
    Vec3 centre;
    float radius;
  };

  bool Init(std::string& error);
  GpuMesh* MeshFor(const MeshRenderer& r);
  static GpuMesh UploadMesh(const MeshData& m, const std::vector<Color>* colors = nullptr);
  static void DeleteMesh(GpuMesh& g);
  GpuTexture* Texture(const std::string& name, bool mipmaps);
  GpuTexture* TextTexture(const std::string& text, int size, int wrapWidth, bool bold);
  void CollectItems(Engine& engine);
  void ShadowPass(const Light& sun, const Camera& view, FrameStats& stats);
  void DrawCamera(Camera& cam, int width, int height, FrameStats& stats);
  void DrawCanvas(Engine& engine, int width, int height, FrameStats& stats);
  void Sweep();

  Program& LitVariant(bool unlit, bool texture, bool shadows, int lights, bool vertexLights = false);
  Program shadow_, sky_, sun_glow_, canvas_;
  std::map<int, Program> litVariants_;
  std::string litError_;
  long long pass_ = 0;
  GLuint skyVao_ = 0;  // no arrays: the sun's square is made from the vertex numbers
  GpuMesh skyDome_;
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  GLuint whiteTex_ = 0;
  GLuint canvasVao_ = 0, canvasVbo_ = 0;
  std::map<uint64_t, GpuMesh> meshes_;
  StaticBatches static_;
  std::vector<GpuMesh> batchMeshes_;  // one per static batch
  std::map<std::string, GpuTexture> textures_;
  std::map<std::string, GpuTexture> texts_;
  std::vector<DrawItem> items_;
  std::vector<MeshRenderer*> renderers_;
  std::vector<uint64_t> drawnVersions_;
  std::vector<Light*> lights_;
  std::vector<Light*> nearLights_;
  std::vector<DrawItem*> transparent_;
  std::vector<std::pair<float, DrawItem*>> opaque_;
  Light* sun_ = nullptr;
  bool shadowValid_ = false;
  float shadowViewProj_[16] = {};
  Mat4 shadowVp_;
  CanvasDrawList canvasList_;
  std::vector<float> canvasVerts_;
  long long frame_ = 0;
  int width_ = 0, height_ = 0;
  int shakeX_ = 0, shakeY_ = 0;
};

}  // namespace km
