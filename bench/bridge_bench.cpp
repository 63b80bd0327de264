// The channel configuration as the SDK sends it: parse a full "callChannel" message and
// serve the one waiting callback.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/bridge/desktop_sdk.h"
#include "game/bridge/bridge_views.h"
#include "game/bridge/client_ide_message.h"
#include "game/bridge/client_ide_system.h"

namespace km {
namespace {

struct BenchOperate : game::OperateEventHandler {
  void AcceptOperate(const std::string&) override {}
};

void BM_ChannelParse(benchmark::State& state) {
  Log::SetConsole(false);  // waking logs the missing templates
  Engine engine;
  Entity* e = engine.CreateEntity("ClientIdeMessage");
  auto* receiver = e->AddComponent<game::ClientIdeMessage>();
  engine.CreateEntity("NexaOperate", e)->AddComponent<BenchOperate>();
  Log::SetConsole(true);
  const std::string json = game::DefaultChannelJson();
  int served = 0;
  game::ChannelCallback cb = [&served](const game::ChannelObj& c) { served += c.safeSize() + 1; };
  // Requests are parked as the game parks them, through the command, a batch at a time
  // outside the timing (and outside the allocation count): what is measured is the answer.
  constexpr int kBatch = 4096;
  int parked = 0;
  uint64_t parkingAllocs = 0;
  const uint64_t allocStart = bench::AllocationCount();
  for (auto _ : state) {
    if (parked == 0) {
      state.PauseTiming();
      const uint64_t before = bench::AllocationCount();
      Log::SetConsole(false);
      for (int i = 0; i < kBatch; ++i) game::ClientIdeSystem::Control("onChannelInfo", cb);
      Log::SetConsole(true);
      host::HostBridge::Of(engine).ClearSent();
      parkingAllocs += bench::AllocationCount() - before;
      parked = kBatch;
      state.ResumeTiming();
    }
    receiver->OnMessage("callChannel", json);
    --parked;
  }
  const double its = double(state.iterations());
  state.counters["allocs/iter"] =
      its > 0 ? double(bench::AllocationCount() - allocStart - parkingAllocs) / its : 0.0;
  if (served != int(state.iterations())) state.SkipWithError("a callback was not served");
}
BENCHMARK(BM_ChannelParse);

}  // namespace
}  // namespace km
