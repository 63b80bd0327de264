/*
 * Keeps one process-wide set of values in memory and a separate record of what the next save must
 * write. Reads look only at the values; setters and deletes update both. Save hands the record to
 * the backend and clears it only after success, so a failed save loses nothing and is repeated by
 * the next. Open swaps the backend and starts again from what that one holds.
 */
#include "engine/store/prefs.h"

#include <fmt/format.h>

#include <optional>

#include "engine/core/log.h"
#include "engine/core/log_quote.h"

namespace km {

namespace {
class MemoryBackend : public PrefsBackend {
 public:
  std::map<std::string, PrefValue> LoadAll() override { return saved_; }
  bool Commit(const std::map<std::string, std::optional<PrefValue>>& changes,
              bool deleteAll) override {
    // Clearing comes first so that keys set after a DeleteAll survive the same commit.
    if (deleteAll) saved_.clear();
    for (auto& [k, v] : changes) {
      if (v) saved_[k] = *v;
      else saved_.erase(k);
    }
    return true;
  }

 private:
  std::map<std::string, PrefValue> saved_;
};

// `values` is what reads see. In `changes` an empty optional means the key is to be deleted, and
// `deleteAll` applies before any of them.
struct PrefsState {
  std::unique_ptr<PrefsBackend> backend = std::make_unique<MemoryBackend>();
  std::map<std::string, PrefValue> values;
  std::map<std::string, std::optional<PrefValue>> changes;
  bool deleteAll = false;
};
PrefsState& State() {
  static PrefsState s;
  return s;
}

template <class T>
T Get(const std::string& key, const T& def) {
  auto& v = State().values;
  auto it = v.find(key);
  if (it == v.end()) return def;
  // The type must match exactly: an int 5 read through GetFloat gives the default, not 5.0.
  if (const T* p = std::get_if<T>(&it->second)) return *p;
  return def;
}

// "TestCoins = int 5; Name = string \"ann\"", at most a few keys, texts clipped.
std::string Describe(const std::map<std::string, std::optional<PrefValue>>& changes, bool deleteAll) {
  std::string out = deleteAll ? "(all keys deleted)" : "";
  int shown = 0;
  for (const auto& [k, v] : changes) {
    // With 15 changes, 12 are written out and the 13th pass ends the text with "; ... 3 more".
    if (++shown > 12) {
      out += fmt::format("; ... {} more", changes.size() - 12);
      break;
    }
    out += out.empty() ? "" : "; ";
    out += Quote(k, 60) + " = ";
    if (!v) out += "deleted";
    else if (auto* i = std::get_if<int>(&*v)) out += fmt::format("int {}", *i);
    else if (auto* f = std::get_if<float>(&*v)) out += fmt::format("float {}", *f);
    else out += "string \"" + Quote(std::get<std::string>(*v), 60) + "\"";
  }
  return out;
}

void Set(const std::string& key, PrefValue value) {
  auto& s = State();
  // Copy first, move second: the other way round `values` would receive a moved-from text.
  s.values[key] = value;
  s.changes[key] = std::move(value);
}
}  // namespace

int Prefs::GetInt(const std::string& key, int d) { return Get<int>(key, d); }
float Prefs::GetFloat(const std::string& key, float d) { return Get<float>(key, d); }
std::string Prefs::GetString(const std::string& key, const std::string& d) {
  return Get<std::string>(key, d);
}
void Prefs::SetInt(const std::string& key, int value) { Set(key, value); }
void Prefs::SetFloat(const std::string& key, float value) { Set(key, value); }
void Prefs::SetString(const std::string& key, const std::string& value) { Set(key, value); }
bool Prefs::HasKey(const std::string& key) { return State().values.count(key) > 0; }

void Prefs::DeleteKey(const std::string& key) {
  auto& s = State();
  s.values.erase(key);
  // The deletion is recorded even if memory has no such key; erasing from `values` alone would
  // leave the key in the backend.
  s.changes[key] = std::nullopt;
}

void Prefs::DeleteAll() {
  auto& s = State();
  s.values.clear();
  // Earlier changes are pointless once everything goes. Setting A, calling DeleteAll and setting B
  // commits `deleteAll` with B alone.
  s.changes.clear();
  s.deleteAll = true;
}

bool Prefs::Save() {
  auto& s = State();
  if (!s.backend->Available()) {
    if (!s.backend->Reconnect()) {
      Log::Error("prefs: saving failed; the changes stay in memory and the next save retries");
      return false;
    }
    // Whether the returned store holds anything decides: if it does, this run's unsaved sets and
    // deletes are dropped and nothing is committed; if not, every value is queued as a change for
    // the commit below.
    std::map<std::string, PrefValue> saved = s.backend->LoadAll();
    if (!saved.empty()) {
      Log::Warning(fmt::format("prefs: the saved progress ({} keys) is back and replaces what "
                               "this run held in memory ({} keys)",
                               saved.size(), s.values.size()));
      s.values = std::move(saved);
      s.changes.clear();
      s.deleteAll = false;
      return true;
    }
    // Nothing was saved there: all of this run's values are new to it.
    for (const auto& [k, v] : s.values) s.changes[k] = v;
  }
  if (s.changes.empty() && !s.deleteAll) return true;
  // Before and after the commit, for tools that check what a killed run kept
  // (tools/store_crash.py): the file always has them, the console only when verbose.
  Log::Debug("prefs: saving " + Describe(s.changes, s.deleteAll));
  if (!s.backend->Commit(s.changes, s.deleteAll)) {
    Log::Error("prefs: saving failed; the changes stay in memory and the next save retries");
    return false;
  }
  Log::Debug("prefs: saved");
  s.changes.clear();
  s.deleteAll = false;
  return true;
}

const std::map<std::string, PrefValue>& Prefs::All() { return State().values; }

// Changes not yet saved to the old backend are discarded, so call Save first to keep them.
// `backend` must not be null, as it is read at once.
void Prefs::Open(std::unique_ptr<PrefsBackend> backend) {
  auto& s = State();
  s.backend = std::move(backend);
  s.values = s.backend->LoadAll();
  s.changes.clear();
  s.deleteAll = false;
}

void Prefs::UseMemory() { Open(std::make_unique<MemoryBackend>()); }

}  // namespace km
