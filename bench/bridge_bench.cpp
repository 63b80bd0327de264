// The channel configuration as the SDK sends it: parse a full "callChannel" message and
// serve the one waiting callback.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/host/desktop_sdk.h"
#include "game/bridge/bridge_views.h"
#include "game/bridge/client_ide_message.h"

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
  const std::string json = host::DefaultChannelJson();
  int served = 0;
  game::ChannelCallback cb = [&served](const game::ChannelObj& c) { served += c.safeSize() + 1; };
  bench::AllocScope allocs(state);
  for (auto _ : state) {
    receiver->ActionCh.push_back(cb);
    receiver->OnMessage("callChannel", json);
  }
  if (served != int(state.iterations())) state.SkipWithError("a callback was not served");
}
BENCHMARK(BM_ChannelParse);

}  // namespace
}  // namespace km
