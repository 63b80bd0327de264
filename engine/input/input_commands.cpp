// Scenario commands of the input module: keys held, released and tapped.
#include "engine/core/engine.h"
#include "engine/core/scenario.h"
#include "engine/input/input.h"

namespace km {
namespace {

Key KeyArg(const std::vector<std::string>& args, const char* usage) {
  ScenarioContext::Arity(args, 1, 1, usage);
  Key k = KeyFromName(args[0]);
  if (k == Key::None) ScenarioContext::Fail("unknown key '" + args[0] + "'");
  return k;
}
InputService& InputOf(ScenarioContext& ctx) {
  InputService& in = ctx.engine().Service<InputService>();
  in.Attach(ctx.engine());
  return in;
}

const ScenarioRegistrar kKeyDown{"key-down", "key-down KEY",
                                 [](ScenarioContext& ctx, const std::vector<std::string>& a) {
                                   InputOf(ctx).QueueKey(KeyArg(a, "key-down KEY"), true);
                                   ctx.RunFrame();
                                 }};
const ScenarioRegistrar kKeyUp{"key-up", "key-up KEY",
                               [](ScenarioContext& ctx, const std::vector<std::string>& a) {
                                 InputOf(ctx).QueueKey(KeyArg(a, "key-up KEY"), false);
                                 ctx.RunFrame();
                               }};
const ScenarioRegistrar kKeyTap{"key-tap", "key-tap KEY",
                                [](ScenarioContext& ctx, const std::vector<std::string>& a) {
                                  Key k = KeyArg(a, "key-tap KEY");
                                  InputOf(ctx).QueueKey(k, true);
                                  InputOf(ctx).QueueKey(k, false);
                                  ctx.RunFrames(2);
                                }};

}  // namespace
}  // namespace km
