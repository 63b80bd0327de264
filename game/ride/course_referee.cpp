/*
 * Judges contacts, trigger volumes and distance from its arguments alone; the caller keeps the
 * running counts.
 */
#include "game/ride/course_referee.h"

namespace km::game::ride {

namespace {
constexpr double kReferenceFrame = 1.0 / 60.0;  // the frame the counter's figures are for
}

ContactVerdict JudgeContact(const ContactFacts& c) {
  ContactVerdict v;
  if (c.hasContacts && c.relativeSpeed > 3 && !c.ownColliderIsRootParent) {
    v.crash = true;
    v.impactSound = true;
  }
  if (c.otherIsObstacle) v.crash = true;  // at any speed, silently
  return v;
}

// A kill volume wins over a checkpoint on the same object. The finish needs an exact match, so a
// count beyond `needed` is merely Counted.
TriggerVerdict JudgeTrigger(bool killVolume, bool checkpoint, int passedAfter, int needed) {
  if (killVolume) return TriggerVerdict::Crash;
  if (!checkpoint) return TriggerVerdict::None;
  return passedAfter == needed ? TriggerVerdict::Finished : TriggerVerdict::Counted;
}

float DistanceStep(float speedKmh, double frameSeconds) {
  // Written as a negation so that NaN also yields 0.
  if (!(frameSeconds > 0)) return 0;
  return float(double(speedKmh) * 0.5 * (frameSeconds / kReferenceFrame));
}

// Truncates: 8999 reads 2.
long long DistanceUnits(float metre) { return (long long)(metre) / 3000; }

}  // namespace km::game::ride
