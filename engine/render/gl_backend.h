#pragma once
// Drawing through OpenGL 3.3 core or OpenGL ES 3.0 (libepoxy; the shaders switch dialect):
// the sky, the sun's shadow map, lit meshes with point and spot lights and fog, the
// camera's exposure, then the UI canvas. Needs a current GL context (see gl_context.h).
//
// A frame is planned first (what each pass draws, and every per-camera and per-draw value,
// written into one uniform buffer uploaded once), then drawn with state set only when it
// changes. The shadow map of the still casters is kept and redrawn only when its box moves;
// the moving casters are drawn over a copy of it each frame. The 3D view may be drawn
// smaller and brought up to the screen's size (the render scale), the UI always at full
// size.
#include <epoxy/gl.h>

#include <chrono>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/gl_frame_data.h"
#include "engine/render/gl_state.h"
#include "engine/render/picture_ink.h"
#include "engine/render/particle_batches.h"
#include "engine/render/renderer.h"
#include "engine/render/shadow_split.h"
#include "engine/render/static_batches.h"

namespace km {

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
  // A software rasterizer (llvmpipe and the like): the defaults go easier on it.
  bool SoftwareDriver() const { return software_; }
  bool OpenGlEs() const { return es_; }
  int ShadowMapSize() const { return shadowSize_; }
  // The share of the screen's width and height the 3D view was last drawn at.
  float RenderScale() const { return scale_; }
  // How many times the still casters' shadow map has been drawn.
  long long StaticShadowRedraws() const { return shadowRedraws_; }
  // The shadow maps' depths as stored, row by row (OpenGL only: false on OpenGL ES): the kept
  // map of the still casters, or the map drawn with (the kept one with the moving casters).
  bool ReadShadowDepths(bool kept, std::vector<uint16_t>& out);
  // The texels (x0, y0, x1, y1) the moving casters covered in the last frame's map.
  std::array<int, 4> MovingShadowRect() const {
    return {movingRect_[0], movingRect_[1], movingRect_[2], movingRect_[3]};
  }
  // Whether big merged receivers draw the triangles no shadow reaches on the plain program
  // (off: each whole on the shadowed one), and from how many triangles a receiver is split
  // when the batches are next built (a small scene's test takes fewer).
  void SetShadowSplits(bool on, size_t minTriangles = ShadowSplit::kMinTriangles) {
    splitsOn_ = on;
    splitMinTriangles_ = minTriangles;
  }
  // Texts whose pictures are kept for the canvas, and the frames a text's picture is kept
  // after it was last drawn.
  size_t TextPictures() const { return texts_.size(); }
  static constexpr int kTextFrames = 3;
  // How many renderers a static batch draws (as of the last frame).
  size_t MergedMeshes() const { return static_.MergedCount(); }
  static constexpr int kSoftwareShadowMapSize = 1024;
  // Texture units: 0 pictures, 1 the shadow map, 2 the detail array, 3 the kept shadow map
  // while the map drawn with is restored from it.
  static constexpr int kKeptMapUnit = 3;
  static constexpr int kHardwareShadowMapSize = 2048;
  // The lowest elevation the sky dome reaches, in degrees (below it: the clear's colour).
  static constexpr float kSkyLowest = -5;

 private:
  GlRenderBackend() = default;
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    size_t firstIndex = 0;  // where its triangles start in the index buffer
    std::weak_ptr<const MeshData> source;
  };
  struct GpuTexture {
    GLuint id = 0;
    int width = 0, height = 0;
    bool opaqueWhite = false;  // every pixel white and opaque: the canvas draws it as a solid quad
    std::vector<InkRect> ink;  // a text's inked parts, the only parts the canvas draws
    uint64_t version = 0;
    long long lastUsed = 0;
  };
  struct DrawItem {
    const MeshRenderer* mat;  // the material's fields
    bool twoSided;
    bool vertexColors;  // a merged mesh: colour, emission and smoothness are in the vertices
    bool mirrored;      // an odd number of negative scales turns the winding over
    int layer;
    GpuMesh* mesh;
    float model[16];
    float normal[9];
    Vec3 centre;
    float radius;
    bool streamed = false;  // drawn within the moving meshes' stream, not on its own
    bool backdrop = false;  // a merged backdrop's piece (a terrain): no lamps
    const ShadowSplit* split = nullptr;  // a merged receiver's triangles ordered by shadow reach
  };
  // One draw of a camera pass: its program, picture and record in the frame's buffer.
  struct PlannedDraw {
    const DrawItem* item;
    GLuint program;
    GLuint texture;
    size_t record;
    uint32_t first = 0, count = 0;  // the run of the mesh's indices drawn (count 0: all of them)
    bool clipped = false;           // drawn only inside `clip` (x, y, w, h), not the whole viewport
    int clip[4] = {0, 0, 0, 0};
  };
  struct CameraPlan {
    Camera* cam;
    size_t record;
    int vx, vy, vw, vh;
    bool clearColor, clearDepth, drawSky, glow;
    Color clear;  // the clear colour, or under the sky dome its lowest ring's colour
    size_t opaqueBegin, opaqueEnd, transparentEnd;  // ranges of planned_
  };

  bool Init(std::string& error);
  GLuint Prepare(GLuint program);  // block bindings and sampler units, once
  GpuMesh* MeshFor(const MeshRenderer& r);
  GpuMesh UploadMesh(const MeshData& m, const std::vector<Color>* colors = nullptr,
                     const std::vector<Vec4>* materials = nullptr,
                     const std::vector<float>* detailLayers = nullptr);
  void DeleteMesh(GpuMesh& g);
  void UploadPicture(GLuint tex, const PixelImage& img, bool mipmaps);
  GpuTexture* Texture(const std::string& name, bool mipmaps);
  GpuTexture* TextTexture(const std::string& text, int size, int wrapWidth, bool bold);
  // Detail textures (gl_detail_textures.cpp): every one a layer of one texture array, so
  // meshes wearing different ones share a batch and a draw. Layer 0 is neutral (mid grey);
  // -1 when the picture is missing.
  int DetailLayer(const std::string& path);
  void DeleteDetailTextures();
  void CollectItems(Engine& engine, bool streamMoving);
  // Small plain meshes that move (the bike, the rider) put into world space each frame into
  // one stream, drawn a draw per group (gl_moving_meshes.cpp).
  void StreamMovingMeshes();
  void DeleteMovingStream();
  void Sweep();
  void SweepTexts();  // every frame: a handful of texts

  // Records in the frame's uniform buffer (offsets aligned as the driver asks).
  size_t AddRecord(const void* data, size_t size);

  // Shadows (gl_shadows.cpp).
  bool MakeShadowMaps(int size, std::string& error);
  void DeleteShadowMaps();
  void PlanShadows(const Light& sun, const Camera& view);
  void DrawShadows(size_t cameraRecord, FrameStats& stats);

  // Camera passes (gl_scene_pass.cpp).
  void PlanCamera(Camera& cam, int width, int height);
  void DrawCamera(const CameraPlan& plan, FrameStats& stats);

  // The render scale (gl_render_scale.cpp).
  void ChooseRenderScale(const DrawOptions& options);
  bool SceneTarget(int width, int height);  // false: drawn straight to the screen
  void Upscale(int width, int height, FrameStats& stats);
  void DeleteSceneTarget();

  void DrawCanvas(Engine& engine, int width, int height, FrameStats& stats);

  // Particles (gl_particles.cpp): gathered and uploaded once a frame, drawn per camera.
  bool InitParticles(std::string& error);
  void DeleteParticles();
  void UploadParticles(Engine& engine);
  void DrawParticles(const CameraPlan& plan, FrameStats& stats);
  ParticleBatches particles_;
  GLuint particleProgram_ = 0, particleVao_ = 0, particleVbo_ = 0;
  GLint particleAdditiveLoc_ = -1;
  size_t particleCapacity_ = 0;

  GLuint LitVariant(bool unlit, bool texture, bool shadows, int lights, bool vertexLights = false,
                    bool detail = false);

  gl::State state_;
  bool es_ = false, software_ = false;
  GLuint shadowProgram_ = 0, shadowRestoreProgram_ = 0, skyProgram_ = 0, sunProgram_ = 0, canvasProgram_ = 0,
         canvasSolidProgram_ = 0, upscaleProgram_ = 0;
  GLint upscaleSizeLoc_ = -1;
  bool upscaleBroken_ = false;  // its shader failed to build: the view stays at full size
  // The canvas programs' screen size uniform: its place, and the value last set.
  struct ScreenUniform {
    GLint loc = -1;
    float size[2] = {0, 0};
  } canvasScreen_, canvasSolidScreen_;
  float upscaleSize_[4] = {0, 0, 0, 0};
  std::map<int, GLuint> litVariants_;
  std::string litError_;
  GLuint emptyVao_ = 0;  // no arrays: the sun's square and the upscale are made from vertex numbers
  GpuMesh skyDome_;
  GLuint whiteTex_ = 0;
  GLuint canvasVao_ = 0, canvasVbo_ = 0;
  std::map<uint64_t, GpuMesh> meshes_;
  StaticBatches static_;
  std::vector<GpuMesh> batchMeshes_;  // one per static batch
  // The moving meshes' stream: one array of vertices (laid out as a batch's) and indices
  // for the frame, and a group per way of drawing (and cell) that shares a draw.
  struct MovingGroup {
    const MeshRenderer* mat;
    int layer, cx, cz;
    bool twoSided, unlit, receiveShadows;
    Vec3 lo, hi;
  };
  std::vector<MovingGroup> movingGroups_;
  std::vector<int> movingGroupOf_;  // per item of the frame: its group, or -1
  std::vector<float> streamVerts_;
  std::vector<uint32_t> streamIndices_;
  std::vector<GpuMesh> streamMeshes_;  // one per group, ranges of the stream's buffers
  GLuint streamVao_ = 0, streamVbo_ = 0, streamIbo_ = 0;
  uint64_t batchesVersion_ = 0;       // counts rebuilds of the static batches
  std::map<std::string, GpuTexture> textures_;
  std::map<std::string, GpuTexture> texts_;
  std::string textureKey_;  // reused: no allocation per look-up
  // The detail texture array: its layers' pictures (all kDetailSize square, kept to upload
  // the array again when one is added) and names.
  static constexpr int kDetailSize = 64;
  GLuint detailArray_ = 0;
  std::vector<std::string> detailPaths_;  // [layer]; layer 0 is the neutral one ("")
  std::vector<std::vector<uint8_t>> detailPixels_;
  std::map<std::string, int> detailMissing_;  // pictures not found: looked for once
  bool detailLayersSet_ = false;
  std::vector<DrawItem> items_;
  std::vector<MeshRenderer*> renderers_;
  std::vector<const StaticBatches::Track*> rendererTracks_;  // renderers_[i]'s
  std::vector<uint64_t> drawnVersions_;
  std::vector<Light*> lights_, allLights_;
  std::vector<Light*> nearLights_;
  std::vector<std::pair<float, const DrawItem*>> sortScratch_;
  std::vector<PlannedDraw> planned_;
  std::vector<CameraPlan> cameraPlans_;
  std::vector<Camera*> cameras_;
  Light* sun_ = nullptr;

  // The frame's uniform buffer.
  GLuint frameUbo_ = 0;
  size_t uboAlign_ = 256;
  std::vector<unsigned char> uboBytes_;
  size_t identityRecord_ = 0;

  // Shadows: the still casters' map (kept), the map drawn with (a copy of it and the moving
  // casters), the moving casters' triangles in world space.
  int shadowSize_ = 0;
  GLuint staticShadowFbo_ = 0, staticShadowTex_ = 0;
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  GLuint keptMapSampler_ = 0;  // the kept map read as plain depths (on kKeptMapUnit)
  GLuint movingVao_ = 0, movingVbo_ = 0;
  std::vector<float> movingVerts_;
  // The still casters of each cell merged into one mesh of positions (one shadow draw per
  // cell), made when the batches are.
  struct CasterCell {
    GLuint vao = 0, vbo = 0;
    GLsizei count = 0;
    Vec3 centre;
    float radius = 0;
  };
  std::vector<CasterCell> casterCells_;
  std::vector<const CasterCell*> staticCasters_;
  void MakeCasterCells();
  void DeleteCasterCells();
  bool shadowValid_ = false;      // a map is drawn with this frame
  bool staticShadowStale_ = true; // the kept map must be drawn again
  bool movingShadows_ = false;    // moving casters reach the map this frame
  bool liveStale_ = true;         // the map drawn with must take all of the kept one again
  int movingRect_[4] = {};        // texels (x0, y0, x1, y1) the moving casters cover now
  int dirtyRect_[4] = {};         // and covered in the map drawn with, last time
  float boxKey_[5] = {};          // what the kept map was drawn for
  Quat boxRotation_;
  uint64_t boxBatches_ = ~0ull;
  Mat4 shadowVp_;
  long long shadowRedraws_ = 0;
  // The merged receivers' orders by shadow reach (one per batch, made with the batches) and
  // what the frame's map allows of them: see shadow_split.h.
  std::vector<ShadowSplit> splits_;
  float shadowTexel_ = 0;            // metres across a texel of the frame's map
  float shadowRect_[4] = {};         // the map's extent across the sun (lo x, lo y, hi x, hi y)
  float shadowBias_ = 0;             // metres the look-up's reference is pulled toward the sun
  LightBox movingReach_;             // the moving casters seen from the sun
  LightFrame movingFrame_{};         // the sun's axes it is measured on
  int splitDraws_ = 0;               // draws the frame's splits added
  bool splitsOn_ = true;
  size_t splitMinTriangles_ = ShadowSplit::kMinTriangles;
  // A frame's splits add at most this many draws (the nearest receivers are split first): 7
  // keeps the busiest frame of the Level1 ride within 100 draws.
  static constexpr int kMaxSplitDraws = 7;
  bool SplitUsable(const DrawItem& it) const;
  void SplitReceivers();  // when the batches are rebuilt, before they are uploaded

  // The render scale.
  float scale_ = 1;
  float autoScale_ = 1;
  int slowFrames_ = 0, fastFrames_ = 0;
  std::chrono::steady_clock::time_point lastFrame_{};
  GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
  int sceneW_ = 0, sceneH_ = 0;

  CanvasDrawList canvasList_;
  std::vector<float> canvasVerts_;
  struct CanvasBatch {
    GLuint texture;
    bool clipped, blended;
    PixelRect clip;
    GLint first;
    GLsizei count;
  };
  std::vector<CanvasBatch> canvasBatches_;
  size_t canvasCapacity_ = 0;
  long long frame_ = 0;
  int width_ = 0, height_ = 0;
  int shakeX_ = 0, shakeY_ = 0;
};

}  // namespace km
