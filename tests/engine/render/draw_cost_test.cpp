// The drawing's savings must not show: the kept shadow map of still casters against the
// moving ones, and the render scale against the full-size picture and the UI.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/static_batches.h"
#include "tests/engine/render/offscreen_gl.h"

namespace km {
namespace {

constexpr int kW = 320, kH = 240;

class DrawCost : public test::OffscreenGlTest<kW, kH> {
 protected:
  void SetUp() override {
    OffscreenGlTest::SetUp();
    if (HasFatalFailure()) return;
    engine_.CreateEntity("Settings")->AddComponent<RenderSettings>()->fog = false;
  }
  GlRenderBackend& Gl() { return static_cast<GlRenderBackend&>(renderer_->Backend()); }
  // A white floor seen from straight above in the slanted sun's light.
  Camera* ShadowScene() {
    Camera* cam = TopDownCamera({0, 20, 0}, 12);
    SlantedShadowingSun();
    Box({0, 0, 0}, {30, 0.1f, 30}, Color::White());
    return cam;
  }
  static int Red(const PixelImage& img, Vec3 screen) {
    return img.At(int(screen.x), img.height - 1 - int(screen.y))[0];
  }
};

TEST_F(DrawCost, StillShadowsAreKeptAndAMovingCastersShadowFollowsItEveryFrame) {
  Camera* cam = ShadowScene();
  Box({-6, 5, 0}, {3, 1, 3}, {0.2f, 0.2f, 0.2f, 1});  // still: merged after a few frames
  MeshRenderer* mover = Box({4, 5, -6}, {2, 1, 2}, {0.2f, 0.2f, 0.2f, 1});
  const Vec3 stillShadow = cam->WorldToScreenPoint({-3.1f, 0.05f, 0});
  const Vec3 open = cam->WorldToScreenPoint({-10, 0.05f, 8});
  // The still box settles into the merged meshes; the mover never keeps still.
  for (int i = 0; i < StaticBatches::kSettleFrames + 5; ++i) {
    mover->transform().SetPosition({4, 5, -6 - 0.01f * float(i)});
    Draw();
  }
  const long long redraws = Gl().StaticShadowRedraws();
  int openLit = 0;
  for (int step = 0; step < 8; ++step) {
    // The mover goes along z 1.5 m a frame; its shadow lies 2.9 m to its +x.
    const float z = -6 + float(step) * 1.5f;
    mover->transform().SetPosition({4, 5, z});
    PixelImage img = Draw();
    openLit = Red(img, open);
    EXPECT_GT(openLit, 150) << "open floor, step " << step;
    EXPECT_LT(Red(img, stillShadow), openLit - 60) << "the still box's shadow, step " << step;
    EXPECT_LT(Red(img, cam->WorldToScreenPoint({6.9f, 0.05f, z})), openLit - 60)
        << "the mover's shadow where it is now, step " << step;
    if (step > 0) {
      EXPECT_GT(Red(img, cam->WorldToScreenPoint({6.9f, 0.05f, z - 1.5f - 1.2f})), openLit - 20)
          << "no shadow left where the mover was, step " << step;
    }
  }
  EXPECT_EQ(Gl().StaticShadowRedraws(), redraws) << "the view did not move: the kept map stays";
  // The view moving far enough moves the shadow box: the kept map is drawn again, and the
  // still shadow is where it was on the floor.
  cam->transform().SetPosition({-3, 20, 0});
  PixelImage moved = Draw();
  EXPECT_GT(Gl().StaticShadowRedraws(), redraws);
  EXPECT_LT(Red(moved, cam->WorldToScreenPoint({-3.1f, 0.05f, 0})), openLit - 60);
}

// The map drawn with is put back from the kept one each frame where the moving casters were:
// it must equal the kept map texel for texel everywhere the casters are not now, both after
// a frame's small restore and after the kept map was drawn again (the whole map put back).
TEST_F(DrawCost, TheMapDrawnWithIsTheKeptMapWhereNoMovingCasterIs) {
  Camera* cam = ShadowScene();
  Box({-6, 5, 0}, {3, 1, 3}, {0.2f, 0.2f, 0.2f, 1});
  MeshRenderer* mover = Box({4, 5, -6}, {2, 1, 2}, {0.2f, 0.2f, 0.2f, 1});
  for (int i = 0; i < StaticBatches::kSettleFrames + 5; ++i) {
    mover->transform().SetPosition({4, 5, -6 - 0.01f * float(i)});
    Draw();
  }
  std::vector<uint16_t> kept, drawnWith;
  if (!Gl().ReadShadowDepths(true, kept)) GTEST_SKIP() << "depths are not read back on OpenGL ES";
  const int n = Gl().ShadowMapSize();
  auto check = [&](const char* when) {
    ASSERT_TRUE(Gl().ReadShadowDepths(true, kept));
    ASSERT_TRUE(Gl().ReadShadowDepths(false, drawnWith));
    const std::array<int, 4> r = Gl().MovingShadowRect();
    int outsideDiffer = 0, insideDiffer = 0;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const size_t i = size_t(y) * size_t(n) + size_t(x);
        const bool inside = x >= r[0] && x < r[2] && y >= r[1] && y < r[3];
        if (kept[i] != drawnWith[i]) ++(inside ? insideDiffer : outsideDiffer);
      }
    EXPECT_EQ(outsideDiffer, 0) << when << ": texels differ from the kept map away from the mover";
    EXPECT_GT(insideDiffer, 0) << when << ": the mover is not in the map drawn with";
  };
  for (int step = 0; step < 6; ++step) {
    mover->transform().SetPosition({4 - float(step), 5, -6 + float(step) * 2.5f});
    Draw();
    check(("step " + std::to_string(step)).c_str());
  }
  const long long redraws = Gl().StaticShadowRedraws();
  cam->transform().SetPosition({-3, 20, 0});  // moves the shadow box: the kept map is redrawn
  Draw();
  ASSERT_GT(Gl().StaticShadowRedraws(), redraws);
  check("after the kept map was drawn again");
}

TEST_F(DrawCost, AScaledDownViewKeepsItsPictureAndTheUiStaysSharp) {
  Camera* cam = ShadowScene();
  Box({0, 5, 0}, {3, 1, 3}, {0.8f, 0.1f, 0.1f, 1});
  // A one-pixel white line of the UI canvas across the screen.
  renderer_->AddCanvasDrawer(0, [](CanvasDrawList& list) { list.Rect({0, 101, float(kW), 1}, Color::White()); });
  PixelImage full = Draw();
  DrawOptions half;
  half.renderScale = 0.5f;
  renderer_->SetDrawOptions(half);
  PixelImage small = Draw();
  EXPECT_FLOAT_EQ(Gl().RenderScale(), 0.5f);
  ASSERT_EQ(small.width, kW);
  // Away from edges the two pictures agree: the box top, the open floor, its shadow.
  for (Vec3 world : {Vec3{0, 5.5f, 0}, Vec3{-8, 0.05f, 5}, Vec3{2.9f, 0.05f, 0}}) {
    Vec3 s = cam->WorldToScreenPoint(world);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(small.At(int(s.x), kH - 1 - int(s.y))[k], full.At(int(s.x), kH - 1 - int(s.y))[k], 12)
          << "at " << world.x << ", " << world.z;
  }
  // The UI line is drawn at full size: exactly one row white, its neighbours not.
  for (int x : {40, 160, 300}) {
    EXPECT_EQ(small.At(x, kH - 1 - 101)[1], 255) << x;
    EXPECT_LT(small.At(x, kH - 1 - 100)[1], 250) << x;
    EXPECT_LT(small.At(x, kH - 1 - 102)[1], 250) << x;
  }
  renderer_->SetDrawOptions(DrawOptions{});
  Draw();
  EXPECT_FLOAT_EQ(Gl().RenderScale(), 1.0f) << "offscreen, automatic means full size";
}

}  // namespace
}  // namespace km
