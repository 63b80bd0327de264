// Scenario commands on the store: pref-set, expect-pref, pref-dump.
#include <fmt/format.h>

#include <climits>
#include <cmath>

#include "engine/core/scenario.h"
#include "engine/store/prefs.h"

namespace km {
namespace {

// Unlike the clipped summary that Save logs, this gives texts in full, so a failed expectation
// shows the whole stored value.
std::string Describe(const PrefValue& v) {
  if (auto* i = std::get_if<int>(&v)) return fmt::format("int {}", *i);
  if (auto* f = std::get_if<float>(&v)) return fmt::format("float {}", *f);
  return fmt::format("string \"{}\"", std::get<std::string>(v));
}

ScenarioRegistrar prefSet{
    "pref-set", "pref-set KEY int|float|string VALUE (sets a stored value; saved with the next save)",
    [](ScenarioContext&, const std::vector<std::string>& a) {
      ScenarioContext::Arity(a, 3, 3, "pref-set KEY int|float|string VALUE");
      const std::string& key = a[0];
      const std::string& type = a[1];
      if (type == "int") {
        // Read wide and checked before narrowing, so 3000000000 is refused instead of wrapping to
        // another int.
        long long v = ScenarioContext::Integer(a[2], "pref-set value");
        if (v < INT_MIN || v > INT_MAX) ScenarioContext::Fail("pref-set: '" + a[2] + "' does not fit an int");
        Prefs::SetInt(key, int(v));
      } else if (type == "float") {
        double v = ScenarioContext::Number(a[2], "pref-set value");
        // The check is on the narrowed value: 1e39 is finite as a double but not as a float.
        if (!std::isfinite(float(v))) ScenarioContext::Fail("pref-set: '" + a[2] + "' is not a finite float");
        Prefs::SetFloat(key, float(v));
      } else if (type == "string") {
        Prefs::SetString(key, a[2]);
      } else {
        ScenarioContext::Fail("pref-set: the type is int, float or string, not '" + type + "'");
      }
    }};

// The expected text is read in the type the key holds.
ScenarioRegistrar expectPref{
    "expect-pref", "expect-pref KEY VALUE (fails unless KEY holds VALUE)",
    [](ScenarioContext&, const std::vector<std::string>& a) {
      ScenarioContext::Arity(a, 2, 2, "expect-pref KEY VALUE");
      const auto& all = Prefs::All();
      auto it = all.find(a[0]);
      // Fail must not return here, because the next step reads through `it`, which is the end
      // iterator when the key is absent.
      if (it == all.end())
        ScenarioContext::Fail(fmt::format("expected '{}' = {}, saw no such key", a[0], a[1]));
      const PrefValue& v = it->second;
      bool same;
      if (auto* i = std::get_if<int>(&v)) {
        same = ScenarioContext::Integer(a[1], "expect-pref value") == *i;
      } else if (auto* f = std::get_if<float>(&v)) {
        double want = ScenarioContext::Number(a[1], "expect-pref value");
        // The tolerance is absolute up to 1 and relative above it: 0.1 allows 0.00001, 1000 allows
        // 0.01. An exact test would fail for 0.1, since the nearest float differs from the nearest
        // double.
        same = std::fabs(double(*f) - want) <= 1e-5 * std::max(1.0, std::fabs(want));
      } else {
        same = std::get<std::string>(v) == a[1];
      }
      if (!same)
        ScenarioContext::Fail(fmt::format("expected '{}' = {}, saw {}", a[0], a[1], Describe(v)));
    }};

ScenarioRegistrar prefDump{
    "pref-dump", "pref-dump (every stored key with its type and value, to the log)",
    [](ScenarioContext&, const std::vector<std::string>& a) {
      ScenarioContext::Arity(a, 0, 0, "pref-dump");
      // All holds unsaved values too, so the dump shows what reads would return now, not what the
      // backend has. Keys come out in sorted order, in a single log message.
      std::string text = fmt::format("prefs: {} keys", Prefs::All().size());
      for (const auto& [k, v] : Prefs::All()) text += fmt::format("\n  {} = {}", k, Describe(v));
      Log::Info(text);
    }};

}  // namespace
}  // namespace km
