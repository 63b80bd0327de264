// Start-up of the player's data: the data directory and the log file in it, then the store.
#include <fmt/format.h>

#include "app/boot.h"
#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "engine/store/sqlite_store.h"

namespace km::app {
namespace {

const BootStep kDataDir{10, "log and data directory", [](BootContext& ctx) {
                          std::string error;
                          std::string dir = ResolveDataDir(ctx.options.dataDir, error);
                          if (dir.empty()) {
                            Log::Error(error);
                            ctx.exitCode = 2;
                            return false;
                          }
                          ctx.dataDir = dir;
                          std::string log = dir + "/kestrel-moto.log";
                          if (!Log::OpenFile(log))
                            Log::Warning("cannot open the log file '" + log + "'; logging to the console only");
                          return true;
                        }};

// A store that cannot be made at all leaves the game on an in-memory store, so it still
// runs; the error says that progress will not be kept.
const BootStep kStore{
    20, "persistent store",
    [](BootContext& ctx) {
      std::string path = ctx.dataDir + "/prefs.sqlite";
      if (auto store = SqlitePrefsBackend::Open(path)) {
        Prefs::Open(std::move(store));
        Log::Info(fmt::format("prefs: {} keys from '{}'", Prefs::All().size(), path));
      } else {
        Log::Error("prefs: no store could be opened; progress of this run will not be kept");
        Prefs::UseMemory();
      }
      return true;
    },
    [](BootContext&) {
      if (!Prefs::Save()) Log::Error("prefs: the last save at quit failed");
      // Closes the file (and folds the write-ahead log back in) before the program ends.
      Prefs::UseMemory();
    }};

}  // namespace
}  // namespace km::app
