#pragma once
// What the two lucky-bag events share: their prize table (a number 0..5 drawn evenly), the
// granting of a prize after the watched video (game time running again, the reward tip), and
// the appearance of their animated prop and close button on real time, since game time
// stands still while an event is on screen.
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/tween/tween.h"

namespace km {
class Entity;
}

namespace km::game {

struct EventPrize {
  int kind;    // 1 coins, 2 energy
  int amount;
};
// Prize r (0..5): 100 coins, 1 energy, 200 coins, 2 energy, 300 coins, 3 energy.
EventPrize EventPrizeOf(int r);
int DrawEventPrize(Random& random);
// Draws a prize, logs and grants it, sets the time scale back to 1 and shows the reward tip
// (taking it refreshes the main menu's energy and coins). Returns the prize number.
int GrantEventPrize();

// The prop's entrance: `variant` shown, its first child at scale 0; after 0.1 s it grows to
// 1 in 0.3 s (in-out back), then rocks to 20 degrees about z and back (0.3 s each way) for
// ever. All on real time; the rocking tween is returned through `rocking`.
Routine PropAppear(Ref<Entity> variant, TweenHandle* rocking);
// The close button: shown at scale 0, after `delay` seconds it grows to 1 over `seconds`
// with an out-bounce, on real time.
Routine CloseButtonAppear(Ref<Entity> button, double delay, float seconds);

// Tags of the event objects, removed when their panels close.
inline constexpr const char* kPropsEventTag = "FD";
inline constexpr const char* kRainEventTag = "FDY";
// The log line of both events when they ask for the video.
inline constexpr const char* kEventVideoLog = "请求视频，需要制定类型 NexaOperate.LBR或NexaOperate.RP";

}  // namespace km::game
