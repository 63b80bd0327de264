// A software rasterizer pays for every sample of every pixel: a window asked for
// multisampling gets none there unless the caller insists.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <string>

#include "engine/render/gl_context.h"

namespace km {
namespace {

TEST(WindowSamples, ASoftwareRasterizerGetsNoMultisamplingUnlessAskedOutright) {
  GlWindowOptions o;
  o.offscreen = true;
  o.width = 64;
  o.height = 48;
  o.samples = 4;
  std::string error;
  int insisted = 0;
  {
    o.samplesOnSoftware = true;
    auto w = GlWindow::Open(o, error);
    ASSERT_TRUE(w) << error;
    if (!IsSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER))))
      GTEST_SKIP() << "not a software rasterizer";
    insisted = w->Samples();
  }
  // The driver does give multisampled windows here, so the next one's none is a choice.
  ASSERT_GT(insisted, 0) << "this driver gives no multisampled window at all";
  o.samplesOnSoftware = false;
  auto w = GlWindow::Open(o, error);
  ASSERT_TRUE(w) << error;
  EXPECT_EQ(w->Samples(), 0);
  EXPECT_EQ(w->SamplesDeclined(), 4);
  GLint buffers = -1;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &buffers);
  EXPECT_EQ(buffers, 0);
}

TEST(WindowSamples, SoftwareRasterizersAreToldFromHardwareByTheirNames) {
  struct Case {
    const char* renderer;
    bool software;
  } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
               {"softpipe", true},
               {"Software Rasterizer", true},
               {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
               {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
               {"", false},
               {nullptr, false}};
  for (const Case& c : cases)
    EXPECT_EQ(IsSoftwareRenderer(c.renderer), c.software) << (c.renderer ? c.renderer : "(none)");
}

}  // namespace
}  // namespace km
