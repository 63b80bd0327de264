// Scenario commands of the native side's transport: messages from the native side, and
// expectations on the commands the game sent.
#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/scenario.h"
#include "engine/host/activity.h"

namespace km::host {
namespace {

// Uses the same queue as real native messages, so nothing has been handled when the command
// returns. The script needs a frame, such as `frames 1`, before it checks the effect.
ScenarioRegistrar deliver{
    "deliver", "deliver ENTITY METHOD [TEXT] (a native message, handed out next frame)",
    [](ScenarioContext& ctx, const auto& a) {
      ScenarioContext::Arity(a, 2, 3, "deliver ENTITY METHOD [TEXT]");
      HostBridge::Of(ctx.engine()).Deliver(a[0], a[1], a.size() == 3 ? a[2] : "");
    }};

ScenarioRegistrar expectCommand{
    "expect-command", "expect-command NAME [PARAMETER] (a command the game sent)",
    [](ScenarioContext& ctx, const auto& a) {
      ScenarioContext::Arity(a, 1, 2, "expect-command NAME [PARAMETER]");
      const auto& sent = HostBridge::Of(ctx.engine()).Sent();
      // Searches the whole kept record, not just the latest command, so an early match still
      // counts. Without PARAMETER the text is ignored; a given "" matches only a command sent with
      // empty text.
      for (auto& c : sent)
        if (c.method == a[0] && (a.size() == 1 || c.text == a[1])) return;
      std::string last = sent.empty()
                             ? "none sent"
                             : fmt::format("last: {} '{}'", sent.back().method, sent.back().text);
      ScenarioContext::Fail(fmt::format("expected the command {}{}, {}", a[0],
                                        a.size() == 2 ? " '" + a[1] + "'" : "", last));
    }};

}  // namespace
}  // namespace km::host
