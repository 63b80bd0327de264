// Scenario commands of the desktop stand-in of the SDK: how rewarded videos end, the
// answer to a held video, operate events and the picture of picture requests.
#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/scenario.h"
#include "game/bridge/desktop_sdk.h"

namespace km::game {
namespace {

// Relies on Fail not returning, because the pointer is dereferenced right after it.
DesktopSdk& Sdk(ScenarioContext& ctx) {
  DesktopSdk* sdk = DesktopSdk::Of(ctx.engine());
  if (!sdk) ScenarioContext::Fail("no desktop SDK stand-in is installed");
  return *sdk;
}

ScenarioRegistrar policy{
    "sdk-policy", "sdk-policy succeed|fail|hold (how rewarded videos end)",
    [](ScenarioContext& ctx, const auto& a) {
      ScenarioContext::Arity(a, 1, 1, "sdk-policy succeed|fail|hold");
      auto p = ParseVideoPolicy(a[0]);
      if (!p) ScenarioContext::Fail("policy must be succeed, fail or hold, got '" + a[0] + "'");
      // Applies to videos requested from now on; those already held still wait for sdk-answer.
      Sdk(ctx).SetVideoPolicy(*p);
    }};

ScenarioRegistrar answer{
    "sdk-answer", "sdk-answer watch|skip (answers the oldest held video)",
    [](ScenarioContext& ctx, const auto& a) {
      ScenarioContext::Arity(a, 1, 1, "sdk-answer watch|skip");
      // The word is checked before a video is taken, so a mistyped answer leaves the held videos
      // as they were.
      if (a[0] != "watch" && a[0] != "skip")
        ScenarioContext::Fail("answer must be watch or skip, got '" + a[0] + "'");
      // The oldest video leaves the list at once, but its result reaches the game after
      // answerDelay. A scenario has to wait that long before it checks the reward.
      if (!Sdk(ctx).AnswerHeldVideo(a[0] == "watch"))
        ScenarioContext::Fail("no rewarded video is waiting for an answer");
    }};

ScenarioRegistrar operate{"sdk-operate",
                          "sdk-operate PROBABILITY [EVENT] (operate events for onReqOperate)",
                          [](ScenarioContext& ctx, const auto& a) {
                            ScenarioContext::Arity(a, 1, 2, "sdk-operate PROBABILITY [EVENT]");
                            double p = ScenarioContext::Number(a[0], "PROBABILITY");
                            // Both ends are allowed; 0 switches operate events off. The check
                            // comes before the settings are touched, so a refused value changes
                            // nothing.
                            if (p < 0 || p > 1)
                              ScenarioContext::Fail("PROBABILITY must be within 0 and 1");
                            auto& s = Sdk(ctx).settings();
                            s.operateProbability = p;
                            // Without EVENT the earlier event text stays in force.
                            if (a.size() == 2) s.operateEvent = a[1];
                          }};

ScenarioRegistrar picture{"sdk-picture",
                          "sdk-picture FILE|none (the picture CustomizeImg answers with)",
                          [](ScenarioContext& ctx, const auto& a) {
                            ScenarioContext::Arity(a, 1, 1, "sdk-picture FILE|none");
                            // "none" becomes an empty path, which PictureAnswer takes as no
                            // picture. The file is not opened here, so a wrong name shows up as a
                            // logged error at the next picture request.
                            Sdk(ctx).settings().pictureFile = a[0] == "none" ? "" : a[0];
                          }};

}  // namespace
}  // namespace km::game
