// libFuzzer target: a native-ad record through the real full and icon views of a headless
// engine (fuzz/native_ad_views.h). scripts/fuzz builds and runs it.
#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"
#include "fuzz/native_ad_views.h"

namespace {
km::fuzz::NativeAdViews* gViews = nullptr;  // one engine for the whole run, never torn down
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  km::Log::SetConsole(false);
  gViews = new km::fuzz::NativeAdViews();
  if (!gViews->Ready()) {
    std::fprintf(stderr, "the receiver made no native-ad views (assets not found?)\n");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  km::fuzz::NativeAdViewsRun run = gViews->Run({reinterpret_cast<const char*>(data), size});
  if (!run.problems.empty()) {
    for (const auto& p : run.problems) std::fprintf(stderr, "native-ad views: %s\n", p.c_str());
    __builtin_trap();
  }
  return 0;
}
