// The native-ad views: laying out a three-picture ad from the SDK's message (parse, reset,
// texts, close area, the media group and its four downloads started), and headless frames
// while 100 picture downloads from a local server are on their way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/ui/image.h"
#include "game/bridge/ad_canvas_info.h"
#include "game/bridge/ad_pictures.h"
#include "game/bridge/client_ide_message.h"
#include "game/bridge/desktop_native_ads.h"

namespace km::game {
namespace {

struct Assets {
  Assets() : saved(Resources::Roots()) {
    Log::SetConsole(false);
    Resources::SetRoots({KM_ASSET_DIR, KM_GENERATED_ASSET_DIR});
  }
  ~Assets() {
    Resources::SetRoots(saved);
    Log::SetConsole(true);
  }
  std::vector<std::string> saved;
};

std::string PictureBytes(const char* resource) {
  std::string bytes, error;
  if (auto file = Resources::FindFile(resource, {".png"}))
    ReadWholeFile(*file, kMaxSamplePictureBytes, bytes, error);
  return bytes;
}

void Drain(Engine& engine, const std::function<size_t()>& pending) {
  for (int i = 0; i < 2000 && pending() > 0; ++i) {
    engine.Frame(1.0 / 60);
    if (pending() > 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// What is timed is the receiver's "callNaviteData" of a three-picture record: the downloads
// it starts finish between iterations, outside the timing.
void BM_NativeAdThreePictureLayout(benchmark::State& state) {
  Assets assets;
  auto server = LoopbackPictureServer::Start({{"/p.png", PictureBytes("Pictures/coin")}});
  if (!server) return state.SkipWithError("no loopback address");
  Engine engine;
  Entity* e = engine.CreateEntity("ClientIdeMessage");
  auto* receiver = e->AddComponent<ClientIdeMessage>();
  auto* view = engine.FindObjectOfType<ADCanvasInfo>(true);
  if (!view) return state.SkipWithError("no native-ad view");
  engine.Frame(1.0 / 60);
  const std::string p = server->Url("/p.png");
  const std::string record =
      R"({"code":200,"adList":[{"adId":"bench","title":"Kestrel Moto: new tracks","source":"Kestrel",)"
      R"("clickBtnTxt":"Open","creativeType":8,"imgUrlList":[")" + p + R"(",")" + p + R"(",")" + p +
      R"("]}],"config":{"closeBgBtn":false,"isTest":true,"isTextBtn":true,"closeBtnWidth":90,)"
      R"("closeBtnHeight":90,"closePosX":0,"closePosY":0}})";
  for (auto _ : state) {
    state.PauseTiming();
    Drain(engine, [view] { return view->PendingDownloads(); });
    state.ResumeTiming();
    receiver->callNaviteData(record);
  }
  Drain(engine, [view] { return view->PendingDownloads(); });
  state.counters["shown"] = view->NativeAd->ActiveSelf();
  state.counters["downloads"] = view->num;
}
BENCHMARK(BM_NativeAdThreePictureLayout)->Unit(benchmark::kMicrosecond);

// A view-like holder of 100 picture slots, polled by its frame as the views poll theirs.
class ManyPictures : public Component {
 public:
  void Setup(const net::FetchLimits& limits) {
    pictures = std::make_unique<AdPictures>("bench", false, limits);
    for (int i = 0; i < 100; ++i)
      slots.emplace_back(engine().CreateEntity("Slot", &entity())->AddComponent<Image>());
  }
  void LoadAll(const std::string& address) {
    for (int i = 0; i < 100; ++i) pictures->Load(address, slots[i], i);
  }
  void OnUpdate() override { pictures->Poll(); }
  std::unique_ptr<AdPictures> pictures;
  std::vector<Ref<Image>> slots;
};

// Headless frames while 100 downloads run at once (arg 1) or none (arg 0). Each batch of 100
// is started outside the timing when the last one has landed; the frames in between carry
// the transfers, the decoding and the hand-over of every picture. The counters give the
// frame times' median, 99th and 99.9th percentiles and the slowest (on a loaded machine the
// slowest is mostly the scheduler's).
void BM_HeadlessFrameDuringDownloads(benchmark::State& state) {
  Assets assets;
  const bool downloading = state.range(0) != 0;
  auto server = LoopbackPictureServer::Start({{"/p.png", PictureBytes("Pictures/coin")}});
  if (!server) return state.SkipWithError("no loopback address");
  Engine engine;
  engine.CreateEntity("ClientIdeMessage")->AddComponent<ClientIdeMessage>();
  net::FetchLimits limits;
  limits.maxParallel = 100;
  auto* many = engine.CreateEntity("ManyPictures")->AddComponent<ManyPictures>();
  many->Setup(limits);
  for (int i = 0; i < 10; ++i) engine.Frame(1.0 / 60);
  std::vector<double> times;
  times.reserve(1 << 20);
  int64_t batches = 0, frames = 0;
  for (auto _ : state) {
    if (downloading && many->pictures->Pending() == 0) {
      state.PauseTiming();
      many->LoadAll(server->Url("/p.png"));
      ++batches;
      state.ResumeTiming();
    }
    auto t0 = std::chrono::steady_clock::now();
    engine.Frame(1.0 / 60);
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    if (times.size() < times.capacity()) times.push_back(us);
    ++frames;
  }
  std::sort(times.begin(), times.end());
  auto at = [&](double q) { return times.empty() ? 0 : times[size_t(q * double(times.size() - 1))]; };
  state.counters["p50_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["p999_us"] = at(0.999);
  state.counters["max_us"] = at(1.0);
  state.counters["batches"] = double(batches);
  state.counters["frames/batch"] = batches ? double(frames) / double(batches) : 0;
}
BENCHMARK(BM_HeadlessFrameDuringDownloads)->Arg(0)->Arg(1)->MinTime(2.0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace km::game
