#pragma once
// The course's rules, free of entities: which contacts and volumes end a ride as a crash,
// how "Finish" passes count up to the finish, and how far the distance counter moves in a
// frame. KestrelMotorcycleController asks them at every contact, trigger and frame.
namespace km::game::ride {

// A contact that started this step.
struct ContactFacts {
  bool hasContacts = false;      // the contact set is not empty
  float relativeSpeed = 0;       // m/s, the two bodies' relative velocity
  bool ownColliderIsRootParent = false;  // the bike's collider of the first contact point
                                         // sits on the bike root's parent object
  bool otherIsObstacle = false;  // the other object is tagged "Engel"
};
struct ContactVerdict {
  bool crash = false;
  bool impactSound = false;  // "Sounds/Impact1": a hard impact (above 3 m/s)
};
ContactVerdict JudgeContact(const ContactFacts& c);

// A trigger volume the bike entered.
enum class TriggerVerdict {
  None,      // neither a kill volume nor a checkpoint
  Crash,     // tagged "Engel2"
  Counted,   // a "Finish" pass short of the level's number: its marker hides
  Finished,  // the pass that makes the level's number
};
// `passedAfter` is the checkpoint count with this pass included.
TriggerVerdict JudgeTrigger(bool killVolume, bool checkpoint, int passedAfter, int needed);

// The distance counter's growth in one frame: half the speed (km/h) for a 1/60 s frame,
// scaled by the frame's game time, so a ride reads alike at any frame rate and stands still
// while game time does (the pause dialog, a window without focus).
float DistanceStep(float speedKmh, double frameSeconds);
// The read-out: whole units of 3000.
long long DistanceUnits(float metre);

}  // namespace km::game::ride
