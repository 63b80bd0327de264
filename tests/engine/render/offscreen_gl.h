#pragma once
// A fixture that draws through the real GL backend in one offscreen window per test suite.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/gl_backend.h"
#include "engine/render/gl_context.h"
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

  static inline GlWindow* window_ = nullptr;
  Engine engine_;
  Renderer* renderer_ = nullptr;
};

}  // namespace km::test
