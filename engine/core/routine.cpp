/*
 * Passes control between nested coroutines and the engine that resumes them. Awaiting a child
 * gives it the parent's RoutineState and starts it at once; its normal end resumes the parent. The
 * state's leaf follows the innermost frame, and a wait records beside it what must happen before
 * that frame goes on.
 */
#include "engine/core/routine.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/routine_state.h"

namespace km {

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = nullptr;
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  // An exception in a child sets stopped, so the parents awaiting it are not resumed either.
  if (p.continuation && p.state && !p.state->stopped) {
    p.state->leaf = p.continuation;
    return p.continuation;
  }
  if (p.state) p.state->done = true;
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("routine ended by an exception: ") + e.what());
  } catch (...) {
    Log::Error("routine ended by an unknown exception");
  }
  if (state) state->stopped = true;
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  promise_type& child = handle_.promise();
  child.state = parent.promise().state;
  child.continuation = parent;
  if (child.state) child.state->leaf = handle_;
  return handle_;
}

// Returning void keeps the coroutine suspended and gives control back to whoever resumed it.
void WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
  RoutineState* s = h.promise().state;
  if (!s) return;
  s->leaf = h;
  s->kind = kind;
  s->setFrame = Engine::Current().time().frameCount;
  s->predicate = std::move(predicate);
  const TimeState& t = Engine::Current().time();
  // The deadline is absolute: Seconds(0.5) begun at time 10 sets until to 10.5.
  if (kind == WaitKind::Seconds) s->until = t.time + seconds;
  if (kind == WaitKind::RealSeconds) s->until = t.unscaledTime + seconds;
}

}  // namespace km
