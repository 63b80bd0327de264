#pragma once
// Easing curves: map the linear progress t in [0, 1] to the eased progress. Every curve
// gives 0 at t = 0 and 1 at t = 1; back and the elastic-free bounce may leave [0, 1]
// in between (back overshoots).
namespace km {

enum class Ease {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuint, OutQuint, InOutQuint,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
  InSine, OutSine, InOutSine,
};

// What a tween uses when none is set: a quick start that settles softly, which suits
// most UI motion.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased progress of `t` (clamped to [0, 1]).
float Evaluate(Ease ease, float t);

// Name as written in data and scripts ("OutBounce"); false when unknown.
bool ParseEase(const char* name, Ease& out);

}  // namespace km
