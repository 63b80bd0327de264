// Scenario commands of the input module: keys held, released and tapped.
#include "engine/core/engine.h"
#include "engine/core/scenario.h"
#include "engine/input/input.h"

namespace km {
namespace {

// The count is checked first because args[0] is read next. The word "none" is refused as well,
// since it maps to Key::None.
Key KeyArg(const std::vector<std::string>& args, const char* usage) {
  ScenarioContext::Arity(args, 1, 1, usage);
  Key k = KeyFromName(args[0]);
  if (k == Key::None) ScenarioContext::Fail("unknown key '" + args[0] + "'");
  return k;
}
InputService& InputOf(ScenarioContext& ctx) {
  InputService& in = ctx.engine().Service<InputService>();
  // Each command may call this freely, because Attach ignores an engine it already has.
  in.Attach(ctx.engine());
  return in;
}

const ScenarioRegistrar kKeyDown{"key-down", "key-down KEY",
                                 [](ScenarioContext& ctx, const std::vector<std::string>& a) {
                                   // The event is only queued here; the frame that follows applies
                                   // it, so the next command sees the key held.
                                   InputOf(ctx).QueueKey(KeyArg(a, "key-down KEY"), true);
                                   ctx.RunFrame();
                                 }};
const ScenarioRegistrar kKeyUp{"key-up", "key-up KEY",
                               [](ScenarioContext& ctx, const std::vector<std::string>& a) {
                                 // Releasing a key that is not held still runs the frame but sets
                                 // no released flag.
                                 InputOf(ctx).QueueKey(KeyArg(a, "key-up KEY"), false);
                                 ctx.RunFrame();
                               }};
const ScenarioRegistrar kKeyTap{"key-tap", "key-tap KEY",
                                [](ScenarioContext& ctx, const std::vector<std::string>& a) {
                                  Key k = KeyArg(a, "key-tap KEY");
                                  InputOf(ctx).QueueKey(k, true);
                                  InputOf(ctx).QueueKey(k, false);
                                  // Two frames are needed because Update holds back a release
                                  // queued with its press. The first frame shows the key down and
                                  // the second shows it up; after one frame alone it would still
                                  // be held.
                                  ctx.RunFrames(2);
                                }};

// A phone's accelerometer: a reading in g along the device's axes, or no sensor at all.
const ScenarioRegistrar kAccelerometer{
    "accelerometer", "accelerometer X Y Z | none (a reading in g, then one frame; none: no sensor)",
    [](ScenarioContext& ctx, const std::vector<std::string>& a) {
      ScenarioContext::Arity(a, 1, 3, "accelerometer X Y Z | none");
      InputService& in = InputOf(ctx);
      if (a.size() == 1 && a[0] == "none") {
        // Only the presence flag changes; the last reading stays stored.
        in.SetAccelerometerPresent(false);
      } else {
        // The count check above also lets two values through, and one value other than "none", so
        // both are refused here.
        if (a.size() != 3) ScenarioContext::Fail("accelerometer needs X Y Z (in g) or none");
        in.SetAccelerometerPresent(true);
        // The reading bypasses the event queue and is set at once. The frame below then lets the
        // game run with it.
        in.SetAcceleration({float(ScenarioContext::Number(a[0], "X")),
                            float(ScenarioContext::Number(a[1], "Y")),
                            float(ScenarioContext::Number(a[2], "Z"))});
      }
      ctx.RunFrame();
    }};

}  // namespace
}  // namespace km
