/*
 * Loads animator controllers from JSON and samples their tracks. Load finds and reads the file,
 * Parse turns the text into a JSON tree, and ControllerReader checks that tree piece by piece
 * while filling an AnimatorController. Names in the file become indices into the parameter and
 * state lists, which is why those are read before the transitions that refer to them. Any error is
 * logged with its place and yields a null controller, never a partial one. Controllers can also be
 * built in code through the Add methods, which do none of the reader's checks.
 */
#include "engine/anim/animator_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/json_text.h"
#include "engine/assets/resources.h"
#include "engine/core/file_read.h"
#include "engine/core/log.h"

namespace km {

namespace {

struct PropertyName {
  AnimProperty property;
  const char* name;
};
// Serves both directions, file text to property and property to log text. A new AnimProperty needs
// a row here, or files cannot name it and messages show "?".
constexpr PropertyName kPropertyNames[] = {
    {AnimProperty::Active, "active"},
    {AnimProperty::Alpha, "alpha"},
    {AnimProperty::AnchoredX, "anchoredPosition.x"},
    {AnimProperty::AnchoredY, "anchoredPosition.y"},
    {AnimProperty::PositionX, "position.x"},
    {AnimProperty::PositionY, "position.y"},
    {AnimProperty::PositionZ, "position.z"},
    {AnimProperty::RotationX, "rotation.x"},
    {AnimProperty::RotationY, "rotation.y"},
    {AnimProperty::RotationZ, "rotation.z"},
    {AnimProperty::Scale, "scale"},
};

// Controllers nest states > tracks > keys > pairs: a handful of levels.
constexpr int kControllerJsonDepth = 16;

using json = nlohmann::json;

// Reading one controller file: every error names the file and the place, and the first
// one ends the read (a half-read controller would play the wrong screens).
class ControllerReader {
 public:
  // The name is used only in error messages.
  explicit ControllerReader(const std::string& name) : name_(name) {}

  std::shared_ptr<AnimatorController> Read(const json& root) {
    if (!root.is_object()) return Fail("", "the controller is not a JSON object");
    auto c = std::make_shared<AnimatorController>();
    // The order is fixed: transitions look up parameters and states by name, so both lists must be
    // complete first. The || stops at the first failure, and the half-built controller is dropped.
    if (!ReadParameters(root, *c) || !ReadStates(root, *c) || !ReadTransitions(root, *c))
      return nullptr;
    if (root.contains("writeDefaults")) {
      if (!root["writeDefaults"].is_boolean())
        return Fail("writeDefaults", "is not true or false");
      c->SetWriteDefaults(root["writeDefaults"].get<bool>());
    }
    if (root.contains("defaultState")) {
      const json& d = root["defaultState"];
      // A value that is not a string takes the same path as an unknown name, -1, and fails with
      // the same message.
      int s = d.is_string() ? c->StateIndex(d.get<std::string>()) : -1;
      if (s < 0) return Fail("defaultState", "names no state of the controller");
      c->SetDefaultState(s);
    }
    return c;
  }

 private:
  // Always returns null, so that a caller can log and leave in one statement; Error is its twin
  // for the functions that return bool.
  std::shared_ptr<AnimatorController> Fail(const std::string& where, const std::string& what) {
    Log::Error(fmt::format("Animator controller {}{}{}: {}", name_, where.empty() ? "" : " at ",
                           where, what));
    return nullptr;
  }
  bool Error(const std::string& where, const std::string& what) {
    Fail(where, what);
    return false;
  }

  static std::optional<float> Finite(const json& v) {
    if (!v.is_number()) return std::nullopt;
    double d = v.get<double>();
    // The limit lies just under the largest float, about 3.4e38. A number such as 1e300 is finite
    // as a double but would not fit the cast below.
    if (!std::isfinite(d) || std::fabs(d) > 3.0e38) return std::nullopt;
    return static_cast<float>(d);
  }

  // The list is optional. Parameters are added in file order, and their positions are the indices
  // that conditions store.
  bool ReadParameters(const json& root, AnimatorController& c) {
    if (!root.contains("parameters")) return true;
    const json& list = root["parameters"];
    if (!list.is_array()) return Error("parameters", "is not a list");
    for (size_t i = 0; i < list.size(); ++i) {
      std::string where = fmt::format("parameters[{}]", i);
      const json& p = list[i];
      if (!p.is_object() || !p.contains("name") || !p["name"].is_string() ||
          p["name"].get<std::string>().empty())
        return Error(where, "needs a \"name\" text");
      std::string name = p["name"].get<std::string>();
      // Lookup by name returns the first match, so a second parameter of the same name could never
      // be reached.
      if (c.ParameterIndex(name) >= 0) return Error(where, "repeats the name \"" + name + "\"");
      std::string type = p.value("type", std::string("bool"));
      if (type == "bool") {
        bool def = false;
        if (p.contains("default")) {
          if (!p["default"].is_boolean()) return Error(where + ".default", "is not true or false");
          def = p["default"].get<bool>();
        }
        c.AddBool(name, def);
      } else if (type == "trigger") {
        // A trigger starts unset; a "default" given for one is not read.
        c.AddTrigger(name);
      } else {
        return Error(where + ".type", "is \"" + type + "\", not \"bool\" or \"trigger\"");
      }
    }
    return true;
  }

  // Fills one track. Without a "path" it drives the animator's own entity. On success it has at
  // least one key, which ReadStates relies on when it takes the last one.
  bool ReadTrack(const json& t, const std::string& where, AnimTrack& track) {
    if (!t.is_object()) return Error(where, "is not an object");
    if (t.contains("path")) {
      if (!t["path"].is_string()) return Error(where + ".path", "is not a text");
      track.path = t["path"].get<std::string>();
    }
    if (!t.contains("property") || !t["property"].is_string())
      return Error(where, "needs a \"property\" text");
    auto prop = AnimPropertyFromName(t["property"].get<std::string>());
    if (!prop) return Error(where + ".property", "is not a property an animator drives");
    track.property = *prop;
    if (!t.contains("keys") || !t["keys"].is_array() || t["keys"].empty())
      return Error(where, "needs a non-empty \"keys\" list");
    // Below every allowed time, so the first key passes the order check.
    float last = -1;
    for (size_t k = 0; k < t["keys"].size(); ++k) {
      const json& key = t["keys"][k];
      std::string kw = fmt::format("{}.keys[{}]", where, k);
      if (!key.is_array() || key.size() != 2) return Error(kw, "is not a [time, value] pair");
      auto time = Finite(key[0]);
      auto value = Finite(key[1]);
      if (!time || !value || *time < 0) return Error(kw, "needs a time >= 0 and a finite value");
      // Equal times are allowed and make a step: with keys (0, 0), (1, 0), (1, 5), (2, 5) the
      // value is 0 up to time 1 and 5 from there on.
      if (*time < last) return Error(kw, "comes before the key ahead of it");
      last = *time;
      track.keys.emplace_back(*time, *value);
    }
    return true;
  }

  bool ReadStates(const json& root, AnimatorController& c) {
    if (!root.contains("states") || !root["states"].is_array() || root["states"].empty())
      return Error("states", "needs a non-empty list of states");
    const json& list = root["states"];
    for (size_t i = 0; i < list.size(); ++i) {
      std::string where = fmt::format("states[{}]", i);
      const json& s = list[i];
      if (!s.is_object() || !s.contains("name") || !s["name"].is_string() ||
          s["name"].get<std::string>().empty())
        return Error(where, "needs a \"name\" text");
      std::string name = s["name"].get<std::string>();
      if (c.StateIndex(name) >= 0) return Error(where, "repeats the name \"" + name + "\"");
      AnimState state;
      state.name = name;
      if (s.contains("loop")) {
        if (!s["loop"].is_boolean()) return Error(where + ".loop", "is not true or false");
        state.loop = s["loop"].get<bool>();
      }
      if (s.contains("speed")) {
        auto v = Finite(s["speed"]);
        // Zero is allowed: time in such a state stands still.
        if (!v || *v < 0) return Error(where + ".speed", "is not a number >= 0");
        state.speed = *v;
      }
      if (s.contains("tracks")) {
        if (!s["tracks"].is_array()) return Error(where + ".tracks", "is not a list");
        for (size_t t = 0; t < s["tracks"].size(); ++t) {
          AnimTrack track;
          if (!ReadTrack(s["tracks"][t], fmt::format("{}.tracks[{}]", where, t), track))
            return false;
          // Without an explicit length the state lasts as long as its longest track: tracks ending
          // at 0.5 and 1.2 give 1.2.
          state.length = std::max(state.length, track.keys.back().first);
          state.tracks.push_back(std::move(track));
        }
      }
      if (s.contains("length")) {
        auto v = Finite(s["length"]);
        if (!v || *v < 0) return Error(where + ".length", "is not a number of seconds >= 0");
        // Replaces the derived length, whether shorter or longer. A loop then wraps at this time,
        // and exit times are measured against it.
        state.length = *v;
      }
      // AddState makes the slot and gives its index; the complete state is then moved over it,
      // bringing the speed and tracks that AddState does not take.
      int index = c.AddState(state.name, state.length, state.loop);
      c.MutableStates()[index] = std::move(state);
    }
    return true;
  }

  // File order is kept, and it matters, since the animator takes the first transition that holds.
  bool ReadTransitions(const json& root, AnimatorController& c) {
    if (!root.contains("transitions")) return true;
    const json& list = root["transitions"];
    if (!list.is_array()) return Error("transitions", "is not a list");
    for (size_t i = 0; i < list.size(); ++i) {
      std::string where = fmt::format("transitions[{}]", i);
      const json& t = list[i];
      if (!t.is_object()) return Error(where, "is not an object");
      // Resolves a state name to its index. "*" stands for any state and becomes -1, but only for
      // "from"; as a "to" it is looked up like any other name, because a transition needs one
      // definite target.
      auto stateOf = [&](const char* key, bool anyAllowed, int& out) {
        if (!t.contains(key) || !t[key].is_string()) return Error(where, fmt::format("needs a \"{}\" state", key));
        std::string n = t[key].get<std::string>();
        if (anyAllowed && n == "*") {
          out = -1;
          return true;
        }
        out = c.StateIndex(n);
        if (out < 0) return Error(where + "." + key, "names no state: \"" + n + "\"");
        return true;
      };
      int from = -1, to = -1;
      if (!stateOf("from", true, from) || !stateOf("to", false, to)) return false;
      AnimTransition tr;
      tr.from = from;
      tr.to = to;
      if (t.contains("exitTime")) {
        auto v = Finite(t["exitTime"]);
        // There is no upper bound: 1 is the end of the clip and 2.5 is halfway through a third
        // loop.
        if (!v || *v < 0) return Error(where + ".exitTime", "is not a fraction >= 0");
        tr.exitTime = *v;
      }
      if (t.contains("canTransitionToSelf")) {
        if (!t["canTransitionToSelf"].is_boolean())
          return Error(where + ".canTransitionToSelf", "is not true or false");
        tr.canTransitionToSelf = t["canTransitionToSelf"].get<bool>();
      }
      if (t.contains("conditions")) {
        const json& conds = t["conditions"];
        if (!conds.is_array()) return Error(where + ".conditions", "is not a list");
        for (size_t k = 0; k < conds.size(); ++k) {
          std::string cw = fmt::format("{}.conditions[{}]", where, k);
          const json& cond = conds[k];
          if (!cond.is_object() || !cond.contains("param") || !cond["param"].is_string())
            return Error(cw, "needs a \"param\" text");
          int p = c.ParameterIndex(cond["param"].get<std::string>());
          if (p < 0) return Error(cw + ".param", "names no parameter of the controller");
          // Leaving out "is" means the parameter must be true, the usual form for a trigger.
          bool value = true;
          if (cond.contains("is")) {
            if (!cond["is"].is_boolean()) return Error(cw + ".is", "is not true or false");
            value = cond["is"].get<bool>();
          }
          tr.conditions.push_back({p, value});
        }
      }
      // A transition with neither would fire every frame and pin the machine to one state.
      if (tr.conditions.empty() && tr.exitTime < 0)
        return Error(where, "has no condition and no exit time");
      // The slot is overwritten whole, so tr must carry from and to itself, as set above.
      auto& added = c.AddTransition(from, to);
      added = std::move(tr);
    }
    return true;
  }

  std::string name_;
};

}  // namespace

// Linear interpolation between the keys around t, held flat outside them; a track without keys
// gives 0. With keys (0, 0) and (2, 10), t = 0.5 is a quarter of the way and gives 2.5. Keys must
// be in time order.
float AnimTrack::Evaluate(float t) const {
  if (keys.empty()) return 0;
  if (t <= keys.front().first) return keys.front().second;
  for (size_t i = 1; i < keys.size(); ++i) {
    // Stops at the first key later than t, so where two keys share a time the later one in the
    // list counts from that time on.
    if (t < keys[i].first) {
      const auto& a = keys[i - 1];
      const auto& b = keys[i];
      float span = b.first - a.first;
      float f = span > 0 ? (t - a.first) / span : 1;
      return a.second + (b.second - a.second) * f;
    }
  }
  return keys.back().second;
}

// Returns the index that conditions refer to. Duplicate names are not checked here, and a lookup
// would find only the first.
int AnimatorController::AddBool(std::string name, bool defaultValue) {
  parameters_.push_back({std::move(name), AnimParamType::Bool, defaultValue});
  return static_cast<int>(parameters_.size()) - 1;
}

int AnimatorController::AddTrigger(std::string name) {
  parameters_.push_back({std::move(name), AnimParamType::Trigger, false});
  return static_cast<int>(parameters_.size()) - 1;
}

// Speed and tracks keep their defaults; callers set them through MutableStates.
int AnimatorController::AddState(std::string name, float length, bool loop) {
  AnimState s;
  s.name = std::move(name);
  s.length = length;
  s.loop = loop;
  states_.push_back(std::move(s));
  return static_cast<int>(states_.size()) - 1;
}

// A negative from means any state. The reference points into the vector, so it is good only until
// the next AddTransition, which may move the elements.
AnimTransition& AnimatorController::AddTransition(int from, int to) {
  AnimTransition t;
  t.from = from;
  t.to = to;
  transitions_.push_back(std::move(t));
  return transitions_.back();
}

int AnimatorController::ParameterIndex(std::string_view name) const {
  for (size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::StateIndex(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<const AnimatorController> AnimatorController::Parse(std::string_view text,
                                                                     const std::string& name) {
  // Text that is not valid JSON, or that nests too deeply, is reported here; wrong content is
  // reported by the reader. Callers get null in both cases.
  std::string error;
  auto root = ParseJson(text, error, kControllerJsonDepth);
  if (!root) {
    Log::Error(fmt::format("Animator controller {}: {}", name, error));
    return nullptr;
  }
  return ControllerReader(name).Read(*root);
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& path) {
  // ".anim.json", not ".json": the asset loader takes every "<path>.json" a field names for
  // an entity file.
  auto file = Resources::FindFile(path, {".anim.json"});
  if (!file) {
    Log::Error(fmt::format("Animator controller {} not found", path));
    return nullptr;
  }
  std::string text, error;
  // The size is capped, so a wrong or huge file fails with a message instead of being read whole
  // into memory.
  if (!ReadWholeFile(*file, kMaxSmallFileBytes, text, error)) {
    Log::Error(fmt::format("Animator controller {} {}", *file, error));
    return nullptr;
  }
  // Nothing is kept between calls: each Load reads and parses again, and sharing a controller is
  // up to the caller.
  return Parse(text, path);
}

const char* AnimPropertyName(AnimProperty p) {
  for (const auto& n : kPropertyNames)
    if (n.property == p) return n.name;
  // A printable fallback rather than null, as the result goes straight into log messages.
  return "?";
}

// The match is exact, including case: "Position.x" is not found.
std::optional<AnimProperty> AnimPropertyFromName(std::string_view name) {
  for (const auto& n : kPropertyNames)
    if (name == n.name) return n.property;
  return std::nullopt;
}

}  // namespace km
