#pragma once
// A fixture that draws through the real GL backend in one offscreen window per test suite.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/gl_backend.h"
#include "engine/render/gl_context.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"

namespace km::test {

template <int W, int H>
class OffscreenGlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    GlWindowOptions o;
    o.offscreen = true;
    o.width = W;
    o.height = H;
    std::string error;
    window_ = GlWindow::Open(o, error).release();
    ASSERT_NE(window_, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }
  void SetUp() override {
    std::string error;
    auto backend = GlRenderBackend::Create(error);
    ASSERT_TRUE(backend) << error;
    renderer_ = &engine_.Service<Renderer>();
    renderer_->Attach(engine_, std::move(backend));
    renderer_->SetScreenSize(W, H);
  }
  void TearDown() override {
    if (renderer_) renderer_->Attach(engine_, std::make_unique<NullRenderBackend>());
  }
  // Draws the given number of frames and reads the last one back at the window's size.
  PixelImage Draw(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_.Frame(1.0 / 60.0);
    PixelImage img;
    EXPECT_TRUE(renderer_->Backend().ReadPixels(img));
    EXPECT_EQ(img.width, W);
    EXPECT_EQ(img.height, H);
    return img;
  }

  // A unit box scaled to `size` with its centre at `at`.
  MeshRenderer* Box(Vec3 at, Vec3 size, Color c) {
    Entity* e = engine_.CreateEntity("Box");
    e->transform().SetPosition(at);
    e->transform().SetLocalScale(size);
    auto* r = e->AddComponent<MeshRenderer>();
    r->color = c;
    return r;
  }
  // A camera at `at` looking straight down, clearing to a colour; orthographic with that half
  // height when given (what is above a spot then hides exactly it), else perspective.
  Camera* TopDownCamera(Vec3 at, float orthographicSize = 0) {
    Entity* e = engine_.CreateEntity("Camera");
    e->transform().SetPosition(at);
    e->transform().SetEulerAngles({90, 0, 0});
    auto* cam = e->AddComponent<Camera>();
    cam->orthographic = orthographicSize > 0;
    if (orthographicSize > 0) cam->orthographicSize = orthographicSize;
    cam->clear = "color";
    return cam;
  }
  // A sun 60 degrees up coming in from -x with full-strength shadows: what floats 5 m above
  // a floor throws its shadow 2.9 m to +x.
  Light* SlantedShadowingSun() {
    Entity* e = engine_.CreateEntity("Sun");
    e->transform().SetEulerAngles({60, 90, 0});
    auto* sun = e->AddComponent<Light>();
    sun->shadows = true;
    sun->shadowStrength = 1;
    return sun;
  }

  static inline GlWindow* window_ = nullptr;
  Engine engine_;
  Renderer* renderer_ = nullptr;
};

}  // namespace km::test
