#pragma once
// The engine's record of one running routine (shared by the routine and those it awaits).
#include <coroutine>
#include <functional>

#include "engine/core/routine.h"

namespace km {

class Component;

struct RoutineState {
  RoutineId id = 0;
  Component* owner = nullptr;
  Routine::Handle root;
  std::coroutine_handle<> leaf;  // the innermost frame, resumed when the wait is over
  WaitKind kind = WaitKind::None;
  double until = 0;
  long long setFrame = 0;
  std::function<bool()> predicate;
  bool done = false;
  bool stopped = false;
  bool resuming = false;  // on the call stack now: its frame must not be freed
};

}  // namespace km
