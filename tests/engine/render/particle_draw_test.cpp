// Particles through the real GL backend: one draw call per material whatever the number of
// emitters, drawn where they are, faded by their alpha, and left out of a camera that does
// not show their layer.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "tests/engine/render/offscreen_gl.h"

namespace km {
namespace {

constexpr int kW = 160, kH = 120;

class ParticleDraw : public test::OffscreenGlTest<kW, kH> {
 protected:
  void SetUp() override {
    OffscreenGlTest::SetUp();
    if (HasFatalFailure()) return;
    engine_.CreateEntity("Settings")->AddComponent<RenderSettings>()->fog = false;
    Entity* camE = engine_.CreateEntity("Camera");
    camE->transform().SetPosition({0, 0, -10});
    cam_ = camE->AddComponent<Camera>();
    cam_->clear = "color";
    cam_->clearColor = Color::Black();
  }
  ParticleSystem* Emitter(Vec3 at, bool additive, Color c) {
    Entity* e = engine_.CreateEntity("Emitter");
    e->transform().SetPosition(at);
    auto* s = e->AddComponent<ParticleSystem>();
    s->emitting = false;
    s->startSpeed = 0;
    s->startSize = 1.5f;
    s->lifetime = 100;
    s->colorStart = s->colorEnd = c;
    s->blend = additive ? "additive" : "alpha";
    s->OnCreate();
    return s;
  }
  const uint8_t* At(const PixelImage& img, Vec3 world) {
    Vec3 s = cam_->WorldToScreenPoint(world);
    return img.At(int(s.x), img.height - 1 - int(s.y));
  }
  Camera* cam_ = nullptr;
};

TEST_F(ParticleDraw, EveryEmitterOfAMaterialIsDrawnInOneCall) {
  Draw();
  const int empty = renderer_->LastFrame().drawCalls;
  // Six emitters in two materials.
  std::vector<ParticleSystem*> all;
  for (int i = 0; i < 3; ++i) all.push_back(Emitter({-3.0f + 3.0f * float(i), 1.5f, 0}, true, {1, 0.6f, 0.2f, 1}));
  for (int i = 0; i < 3; ++i) all.push_back(Emitter({-3.0f + 3.0f * float(i), -1.5f, 0}, false, {0.2f, 0.9f, 0.3f, 1}));
  for (ParticleSystem* s : all) s->Emit(40);
  PixelImage img = Draw();
  EXPECT_EQ(renderer_->LastFrame().drawCalls, empty + 2);
  // Each shows where it is (the sparks add up to bright orange, the dust is lit green).
  for (int i = 0; i < 3; ++i) {
    const uint8_t* spark = At(img, {-3.0f + 3.0f * float(i), 1.5f, 0});
    EXPECT_GT(spark[0], 200) << i;
    const uint8_t* dust = At(img, {-3.0f + 3.0f * float(i), -1.5f, 0});
    EXPECT_GT(dust[1], 60) << i;
    EXPECT_GT(dust[1], dust[0]) << i;
  }
  const uint8_t* between = At(img, {-1.5f, 0, 0});
  EXPECT_LT(between[0] + between[1] + between[2], 30) << "nothing drawn between the puffs";

  // Half-transparent puffs let half of the black through.
  for (ParticleSystem* s : all) s->Clear();
  ParticleSystem* faint = Emitter({0, 0, 0}, true, {1, 1, 1, 0.5f});
  faint->Emit(1);
  img = Draw();
  const uint8_t* centre = At(img, {0, 0, 0});
  EXPECT_NEAR(centre[0], 128, 30);
}

TEST_F(ParticleDraw, ACameraThatDoesNotShowTheLayerDrawsNoParticles) {
  ParticleSystem* s = Emitter({0, 0, 0}, true, Color::White());
  s->entity().SetLayer(5);
  s->Emit(10);
  cam_->cullingMask = ~(1 << 5);
  PixelImage img = Draw();
  EXPECT_LT(At(img, {0, 0, 0})[0], 10);
  cam_->cullingMask = -1;
  img = Draw();
  EXPECT_GT(At(img, {0, 0, 0})[0], 200);
}

}  // namespace
}  // namespace km
