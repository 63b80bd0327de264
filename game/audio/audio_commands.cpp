// Scenario commands that drive the audio manager.
#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/scenario.h"
#include "game/audio/bk_music.h"

namespace km::game {
namespace {

// The commands below call through this reference without a check of their own, so it relies on
// Fail not returning when there is no manager.
BKMusic& Manager() {
  BKMusic* m = BKMusic::Instance();
  if (!m) ScenarioContext::Fail("no audio manager (BKMusic) in this run; use audio-manager first");
  return *m;
}

ScenarioRegistrar manager{"audio-manager",
                          "audio-manager (makes the audio manager when none exists)",
                          [](ScenarioContext& ctx, const auto& a) {
                            ScenarioContext::Arity(a, 0, 0, "audio-manager");
                            // A manager that already exists is kept with its sounds and volumes,
                            // so a scenario may use this command at any point.
                            if (BKMusic::Instance()) return;
                            ctx.engine().CreateEntity("BKMusic")->AddComponent<BKMusic>();
                          }};

// One command per operation, each with one resource path or one volume.
struct PathCommand {
  const char* name;
  // The member type also picks the overload: of the PlaySound versions, the one taking a single
  // path matches.
  void (BKMusic::*op)(const std::string&);
};
const PathCommand kPathCommands[] = {
    {"music-play", &BKMusic::PlayMusic},        {"sound-play", &BKMusic::PlaySound},
    {"sound-loop", &BKMusic::PlayLoopingSound}, {"sound-stop", &BKMusic::stopSound},
    {"sound-stop-all", &BKMusic::stopSound1},
};
// The constructor of the one static object registers the whole table during static initialisation,
// before any scenario runs.
struct Registrations {
  Registrations() {
    for (const auto& c : kPathCommands) {
      // The operation and the name are copied into the handler, which runs long after this loop
      // has ended.
      auto op = c.op;
      ScenarioCommands::Register(c.name, std::string(c.name) + " Sounds/NAME",
                                 [op, n = std::string(c.name)](ScenarioContext&, const auto& a) {
                                   ScenarioContext::Arity(a, 1, 1, (n + " Sounds/NAME").c_str());
                                   (Manager().*op)(a[0]);
                                 });
    }
  }
} registrations;

ScenarioRegistrar musicVolume{
    "music-volume", "music-volume V (ChangeMusicValue)", [](ScenarioContext&, const auto& a) {
      ScenarioContext::Arity(a, 1, 1, "music-volume V");
      // The manager clamps the number and stores it in the prefs: 3 becomes 1, -2 becomes 0.
      Manager().ChangeMusicValue(float(ScenarioContext::Number(a[0], "V")));
    }};
ScenarioRegistrar soundVolume{
    "sound-volume", "sound-volume V (ChangeSoundValue)", [](ScenarioContext&, const auto& a) {
      ScenarioContext::Arity(a, 1, 1, "sound-volume V");
      // Besides setting the volume, this call ends the voices, because ChangeSoundValue finishes
      // with ClaerVoice.
      Manager().ChangeSoundValue(float(ScenarioContext::Number(a[0], "V")));
    }};
ScenarioRegistrar mute{"sounds-mute", "sounds-mute (StopSounds)",
                       [](ScenarioContext&, const auto& a) {
                         ScenarioContext::Arity(a, 0, 0, "sounds-mute");
                         Manager().StopSounds();
                       }};
ScenarioRegistrar unmute{"sounds-unmute", "sounds-unmute (OpenSounds)",
                         [](ScenarioContext&, const auto& a) {
                           ScenarioContext::Arity(a, 0, 0, "sounds-unmute");
                           // Paused music and loops go on, but voices do not come back: muting
                           // destroyed them.
                           Manager().OpenSounds();
                         }};
ScenarioRegistrar expectSounds{
    "expect-sounds", "expect-sounds NAME N (N live sound objects named NAME)",
    [](ScenarioContext& ctx, const auto& a) {
      ScenarioContext::Arity(a, 2, 2, "expect-sounds NAME N");
      long long want = ScenarioContext::Integer(a[1], "N");
      long long got = 0;
      // The name must be given with the prefix the manager adds: after "sound-loop Sounds/rain"
      // the object is called "LoopSound_Sounds/rain". Matching is exact.
      for (Entity* e : ctx.engine().FindAllWithTag(BKMusic::kTempTag))
        if (e->Name() == a[0]) ++got;
      if (got != want)
        ScenarioContext::Fail(
            fmt::format("expected {} sound objects '{}', found {}", want, a[0], got));
    }};

}  // namespace
}  // namespace km::game
