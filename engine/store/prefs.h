#pragma once
// The persistent key-value store: text keys; integer, float and text values; an explicit
// save. Setters change memory; Save commits every change since the last save at once.
// A missing key, or one stored with another type, reads as the caller's default.
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <variant>

namespace km {

using PrefValue = std::variant<int, float, std::string>;

// Where saved values live. The default keeps them in memory only (tests).
class PrefsBackend {
 public:
  virtual ~PrefsBackend() = default;
  // Every stored pair, read once when the store opens.
  virtual std::map<std::string, PrefValue> LoadAll() = 0;
  // Writes the changes in one transaction: set values, and deleted keys (nullopt);
  // `deleteAll` first removes every key. False (logged) when the commit failed.
  virtual bool Commit(const std::map<std::string, std::optional<PrefValue>>& changes,
                      bool deleteAll) = 0;
  // False while the saved values cannot be reached (a passing condition at open): the
  // store then runs on memory, and each save first tries Reconnect.
  virtual bool Available() const { return true; }
  virtual bool Reconnect() { return true; }
};

class Prefs {
 public:
  static int GetInt(const std::string& key, int defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  // Commits the changes since the last save; false when the backend failed (logged).
  // When the backend was out of reach and now answers again, the progress it holds wins:
  // it replaces what this run kept in memory (a store that holds nothing takes this run's
  // values instead).
  static bool Save();
  // Every value held now (saved or not), for dumps.
  static const std::map<std::string, PrefValue>& All();

  // Uses `backend` from now on (its saved values replace what memory held).
  static void Open(std::unique_ptr<PrefsBackend> backend);
  // Back to an empty in-memory store.
  static void UseMemory();
};

}  // namespace km
