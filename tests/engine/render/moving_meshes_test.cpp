// Small plain meshes that are not merged (they move) drawn together in one draw, through the
// real GL backend: the picture is the one they gave drawn one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "tests/engine/render/offscreen_gl.h"

namespace km {
namespace {

constexpr int kW = 320, kH = 240;
// Everything stands within one of the batches' cells (x and z from 0 to 128), as meshes
// in different cells are drawn apart.
const Vec3 kOrigin{20, 0, 20};

class MovingMeshes : public test::OffscreenGlTest<kW, kH> {
 protected:
  void SetUp() override {
    OffscreenGlTest::SetUp();
    if (HasFatalFailure()) return;
    Entity* camE = engine_.CreateEntity("Camera");
    camE->transform().SetPosition(kOrigin + Vec3{0, 8, -9});
    camE->transform().SetEulerAngles({40, 0, 0});
    cam_ = camE->AddComponent<Camera>();
    cam_->clear = "color";
    Entity* sunE = engine_.CreateEntity("Sun");
    sunE->transform().SetEulerAngles({55, 35, 0});
    sunE->AddComponent<Light>()->shadows = true;
    Entity* lampE = engine_.CreateEntity("Lamp");
    lampE->transform().SetPosition(kOrigin + Vec3{2, 1.5f, -1});
    auto* lamp = lampE->AddComponent<Light>();
    lamp->type = "point";
    lamp->range = 5;
    lamp->intensity = 2;
    lamp->color = {1, 0.6f, 0.2f, 1};
    // A floor too big to go with them (its lamps are worked out per pixel).
    Mesh("Floor", "cube", {0, -0.05f, 0}, {30, 0.1f, 30}, {0.6f, 0.6f, 0.6f, 1});
  }
  MeshRenderer* Mesh(const char* name, const char* primitive, Vec3 at, Vec3 scale, Color c) {
    Entity* e = engine_.CreateEntity(name);
    e->transform().SetPosition(kOrigin + at);
    e->transform().SetLocalScale(scale);
    auto* r = e->AddComponent<MeshRenderer>();
    r->primitive = primitive;
    r->RebuildMesh();
    r->color = c;
    return r;
  }
  PixelImage Draw(bool stream) {
    DrawOptions o = renderer_->Options();
    o.streamMovingMeshes = stream;
    renderer_->SetDrawOptions(o);
    engine_.Frame(1.0 / 60.0);
    PixelImage img;
    EXPECT_TRUE(renderer_->Backend().ReadPixels(img));
    return img;
  }
  const uint8_t* At(const PixelImage& img, Vec3 world) {
    const Vec3 s = cam_->WorldToScreenPoint(kOrigin + world);
    return img.At(int(s.x), img.height - 1 - int(s.y));
  }
  Camera* cam_ = nullptr;
};

TEST_F(MovingMeshes, TheyShareOneDrawAndLookAsTheyDidOneByOne) {
  // Colours, a turned and a mirrored box, a lit lamp's glow, round shapes, near a lamp and
  // throwing shadows; a see-through one is drawn on its own, after them.
  MeshRenderer* red = Mesh("Red", "cube", {-3, 0.5f, 0}, {1, 1, 1}, Color::Red());
  Mesh("Turned", "cube", {-1.5f, 0.5f, 1}, {1, 1, 1}, Color::Green())->transform().SetEulerAngles({0, 35, 0});
  Mesh("Mirrored", "cube", {0, 0.5f, 0}, {-1, 1, 1.5f}, Color::Blue());
  MeshRenderer* glow = Mesh("Glow", "cube", {1.5f, 0.4f, -1}, {0.8f, 0.8f, 0.8f}, {0.2f, 0.2f, 0.2f, 1});
  glow->emission = {1, 0.9f, 0.2f, 1};
  glow->emissionIntensity = 0.8f;
  Mesh("Ball", "sphere", {3, 0.6f, 0.5f}, {1.2f, 1.2f, 1.2f}, {1, 1, 0, 1})->smoothness = 0.9f;
  Mesh("Capsule", "capsule", {2, 0.5f, 2}, {0.6f, 0.5f, 0.6f}, {0.8f, 0.3f, 0.9f, 1});
  Mesh("Glass", "cube", {-0.5f, 1.6f, -2}, {1, 1, 1}, {0.3f, 0.7f, 1, 0.5f});

  const PixelImage alone = Draw(false);
  EXPECT_EQ(renderer_->LastFrame().meshDraws, 8) << "the floor, six meshes and the glass";
  const PixelImage together = Draw(true);
  EXPECT_EQ(renderer_->LastFrame().meshDraws, 3) << "the floor, the six together, the glass";
  int worst = 0;
  double total = 0;
  for (size_t i = 0; i < alone.rgba.size(); ++i) {
    const int d = std::abs(int(alone.rgba[i]) - int(together.rgba[i]));
    worst = std::max(worst, d);
    total += d;
  }
  EXPECT_LE(worst, 3) << "the same picture";
  EXPECT_LT(total / double(alone.rgba.size()), 0.05) << "mean difference per channel";
  const uint8_t* r = At(together, {-3, 1, -0.5f});
  EXPECT_GT(int(r[0]), int(r[1]) + 60) << "the red box is drawn";

  // They move: each frame's stream has them where they are now.
  red->transform().SetPosition(kOrigin + Vec3{-3, 0.5f, 3});
  const PixelImage moved = Draw(true);
  const uint8_t* now = At(moved, {-3, 1, 2.5f});
  const uint8_t* was = At(moved, {-3, 1, -0.5f});
  EXPECT_GT(int(now[0]), int(now[1]) + 60) << "the red box at its new place";
  EXPECT_LT(int(was[0]), int(was[1]) + 30) << "and gone from where it was";
}

}  // namespace
}  // namespace km
