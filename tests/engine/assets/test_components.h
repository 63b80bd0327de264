#pragma once
// Components the asset tests build from files: one field of every kind, and a probe that
// records its hooks.
#include <array>
#include <string>
#include <vector>

#include "engine/assets/registry.h"
#include "engine/assets/resources.h"
#include "engine/core/component.h"

namespace km::test {

enum class AssetTestMode { Walk = 0, Ride = 1, Fly = 2 };

class AssetTestKinds : public Component {
 public:
  KM_COMPONENT(AssetTestKinds)
  bool flag = false;
  int count = 0;
  float ratio = 0;
  double precise = 0;
  std::string text = "default";
  Vec2 size{};
  Vec3 offset{};
  Quat turn{};
  Color tint = Color::White();
  Curve curve;
  AssetPath sound;
  Ref<Entity> target;
  std::vector<bool> flags;
  std::vector<int> ids;
  std::vector<float> weights;
  std::vector<std::string> names;
  std::vector<Vec3> points;
  std::vector<Color> palette;
  std::vector<AssetPath> clips;
  std::vector<Ref<Entity>> targets;
  Ref<AssetTestKinds> other;
  std::vector<Ref<AssetTestKinds>> others;
  std::array<int, 3> slots{};
  AssetTestMode mode = AssetTestMode::Walk;

  void VisitFields(FieldVisitor& v) override {
    v.Field("flag", flag);
    v.Field("count", count);
    v.Field("ratio", ratio);
    v.Field("precise", precise);
    v.Field("text", text);
    v.Field("size", size);
    v.Field("offset", offset);
    v.Field("turn", turn);
    v.Field("tint", tint);
    v.Field("curve", curve);
    v.Field("sound", sound);
    v.Field("target", target);
    v.Field("flags", flags);
    v.Field("ids", ids);
    v.Field("weights", weights);
    v.Field("names", names);
    v.Field("points", points);
    v.Field("palette", palette);
    v.Field("clips", clips);
    v.Field("targets", targets);
    v.Field("other", other);
    v.Field("others", others);
    v.Field("slots", slots);
    v.Field("mode", mode);
  }
};

inline std::vector<std::string>* gAssetHooks = nullptr;

class AssetTestProbe : public Component {
 public:
  KM_COMPONENT(AssetTestProbe)
  std::string label = "unset";
  int count = 7;
  Ref<Entity> target;
  Ref<AssetTestProbe> peer;
  std::string seenAtCreate;  // label and target as OnCreate saw them
  void VisitFields(FieldVisitor& v) override {
    v.Field("label", label);
    v.Field("count", count);
    v.Field("target", target);
    v.Field("peer", peer);
  }
  void OnCreate() override {
    seenAtCreate = label + "|" + (target ? target->Name() : "-");
    Record("Create");
  }
  void OnEnable() override { Record("Enable"); }
  void OnStart() override { Record("Start"); }
  void OnUpdate() override { Record("Update"); }
  void OnDestroy() override { Record("Destroy"); }

 private:
  void Record(const char* hook) {
    if (gAssetHooks) gAssetHooks->push_back(std::string(hook) + " " + label);
  }
};

// Makes a copy of its template when it starts, as a bike makes its wheel dust. Stops after
// a few hundred copies so a fault shows as a count, not a hang.
class AssetTestCopier : public Component {
 public:
  static inline int copiesMade = 0;
  AssetPath spawn;
  void VisitFields(FieldVisitor& v) override { v.Field("spawn", spawn); }
  void OnStart() override {
    if (spawn.Empty() || copiesMade >= 300) return;
    if (Resources::Instantiate(spawn.path)) ++copiesMade;
  }
};

}  // namespace km::test
