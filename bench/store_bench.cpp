// One key set and saved to the SQLite store: the cost of a save in play.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "bench/alloc_counter.h"
#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "engine/store/sqlite_store.h"

namespace km {
namespace {

void BM_PrefsSetSave(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "km-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) {
    state.SkipWithError("no temporary directory");
    return;
  }
  auto backend = SqlitePrefsBackend::Open(dir + "/prefs.sqlite");
  if (!backend) {
    state.SkipWithError("no store");
    return;
  }
  Prefs::Open(std::move(backend));
  // A store the size of a player's: a few dozen keys.
  for (int i = 0; i < 60; ++i) Prefs::SetInt("RunItemBike" + std::to_string(i), i);
  Prefs::Save();
  int coins = 0;
  {
    bench::AllocScope allocs(state);
    for (auto _ : state) {
      Prefs::SetInt("TestCoins", ++coins);
      if (!Prefs::Save()) state.SkipWithError("save failed");
    }
  }
  Prefs::UseMemory();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PrefsSetSave);

}  // namespace
}  // namespace km
