#pragma once
// The record behind a tween handle (private to the tween service).
#include "engine/tween/tween_service.h"

namespace km {

struct TweenService::Node {
  uint32_t generation = 1;
  bool inUse = false;
  bool dead = false;       // finished or killed; released at the next collection
  bool paused = false;
  bool started = false;    // the delay has passed and the start values are read
  bool finished = false;   // every loop has played (a sequence member can be rewound)
  bool unscaled = false;
  bool bound = false;      // has a target to watch
  bool ending = false;     // being killed (its callbacks may run)
  Kind kind = Kind::Value;
  Ease ease = kDefaultEase;
  LoopType loopType = LoopType::Restart;
  int loops = 1;
  int loop = 0;            // the loop placed last
  float duration = 0;
  float delay = 0;
  float elapsed = 0;       // a root: time since it began
  float lastTime = -1;     // time it was placed at last (-1: never)
  uint32_t parent = kNone;
  std::string tag;
  std::weak_ptr<void> target;
  Entity* entity = nullptr;  // transform kinds; valid while `target` lives
  std::function<void()> onComplete, onUpdate, onStepComplete;
  std::function<void(float*)> get;
  std::function<void(const float*)> set;
  int size = 0;
  int axis = 0;
  float from[4] = {}, to[4] = {};
  Quat qFrom, qTo;
  Vec3 rotationAxis{0, 1, 0};
  float degrees = 0;
  std::vector<Member> members;
  float lastAt = 0;  // start time of the member added last (Join)
};

}  // namespace km
