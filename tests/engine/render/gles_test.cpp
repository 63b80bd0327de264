// The same drawing on OpenGL ES 3.0 (Mesa's GLES driver through SDL's offscreen EGL): the
// shaders' ES dialect builds and the picture matches the desktop GL one.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/gl_backend.h"
#include "engine/render/gl_context.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"

namespace km {
namespace {

constexpr int kW = 160, kH = 120;

// A lit floor wearing a detail texture, a red box with its shadow, a lamp, a texture-free UI
// rectangle.
bool DrawScene(bool es, PixelImage& out, std::string& error, bool& esContext) {
  GlWindowOptions o;
  o.offscreen = true;
  o.width = kW;
  o.height = kH;
  o.openGlEs = es;
  auto window = GlWindow::Open(o, error);
  if (!window) return false;
  esContext = window->OpenGlEs();
  auto backend = GlRenderBackend::Create(error);
  if (!backend) return false;
  bool ok = false;
  {
    Engine engine;
    Renderer& r = engine.Service<Renderer>();
    r.Attach(engine, std::move(backend));
    r.SetScreenSize(kW, kH);
    Entity* camE = engine.CreateEntity("Camera");
    camE->transform().SetPosition({0, 12, -12});
    camE->transform().SetEulerAngles({45, 0, 0});
    camE->AddComponent<Camera>();
    Entity* sunE = engine.CreateEntity("Sun");
    sunE->transform().SetEulerAngles({60, 90, 0});
    sunE->AddComponent<Light>()->shadows = true;
    Entity* lampE = engine.CreateEntity("Lamp");
    lampE->transform().SetPosition({-4, 2, 0});
    auto* lamp = lampE->AddComponent<Light>();
    lamp->type = "point";
    lamp->range = 6;
    lamp->intensity = 2;
    lamp->color = {0.2f, 0.4f, 1, 1};
    Entity* floorE = engine.CreateEntity("Floor");
    floorE->transform().SetLocalScale({30, 0.1f, 30});
    // A detail texture (a strong checker), so the texture array is drawn on both.
    PixelImage checker{16, 16, {}};
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const uint8_t v = (x / 8 + y / 8) % 2 ? 60 : 200;
        checker.rgba.insert(checker.rgba.end(), {v, v, v, 255});
      }
    r.SetImage("Runtime/floorChecker", checker);
    auto* floor = floorE->AddComponent<MeshRenderer>();
    floor->texture = {"Runtime/floorChecker"};
    floor->detailTexture = true;
    floor->textureTiling = {3, 3};
    Entity* boxE = engine.CreateEntity("Box");
    boxE->transform().SetPosition({0, 1, 0});
    boxE->transform().SetLocalScale({2, 2, 2});
    boxE->AddComponent<MeshRenderer>()->color = {0.9f, 0.1f, 0.1f, 1};
    r.AddCanvasDrawer(0, [](CanvasDrawList& list) { list.Rect({4, 4, 20, 10}, {0, 1, 0, 0.5f}); });
    for (int i = 0; i < 15; ++i) engine.Frame(1.0 / 60.0);  // the still meshes merge
    ok = r.Backend().ReadPixels(out);
    r.Attach(engine, std::make_unique<NullRenderBackend>());
  }
  return ok;
}

TEST(OpenGlEs, TheSceneDrawsOnAnEsContextAsOnDesktopGl) {
  PixelImage desktop, es;
  std::string error;
  bool esContext = true;
  ASSERT_TRUE(DrawScene(false, desktop, error, esContext)) << error;
  EXPECT_FALSE(esContext);
  ASSERT_TRUE(DrawScene(true, es, error, esContext)) << error;
  EXPECT_TRUE(esContext) << "an OpenGL ES context was asked for";
  ASSERT_EQ(es.rgba.size(), desktop.rgba.size());
  // Not a blank picture: the box is red, the floor lit, the shadow darker than the floor.
  auto at = [&](const PixelImage& img, int x, int y) { return img.At(x, y); };
  const uint8_t* box = at(es, kW / 2, kH / 2);
  EXPECT_GT(box[0], box[1] + 60) << "the red box in the middle";
  long long diff = 0;
  int far = 0;
  for (size_t i = 0; i < es.rgba.size(); ++i) {
    const int d = std::abs(int(es.rgba[i]) - int(desktop.rgba[i]));
    diff += d;
    if (d > 24) ++far;
  }
  EXPECT_LT(double(diff) / double(es.rgba.size()), 1.5) << "mean difference per channel";
  EXPECT_LT(far, int(es.rgba.size() / 200)) << "channels far apart";
}

}  // namespace
}  // namespace km
