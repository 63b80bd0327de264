#pragma once
// Routines: C++20 coroutines owned by a component, resumed by the engine's frame.
//
//   Routine Blink() {
//     while (true) { Toggle(); co_await Seconds(0.5f); }
//   }
//   StartRoutine(Blink());
//
// A routine runs at once up to its first wait. It can wait on the next frame, scaled or
// real seconds, the end of the frame, a predicate, or another routine (`co_await Child()`).
// It ends with its owner: destroyed, or its entity deactivated.
#include <coroutine>
#include <cstdint>
#include <functional>

namespace km {

struct RoutineState;

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    RoutineState* state = nullptr;
    std::coroutine_handle<> continuation;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // Awaiting a routine runs it inside the awaiting one.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

  Handle Release() {
    Handle h = handle_;
    handle_ = nullptr;
    return h;
  }
  bool Valid() const { return bool(handle_); }

 private:
  Handle handle_;
};

enum class WaitKind : uint8_t { None, NextFrame, Seconds, RealSeconds, EndOfFrame, Until };

struct WaitAwaiter {
  WaitKind kind;
  double seconds = 0;
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

// Waits until the next frame's routine step.
inline WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0, {}}; }
// Waits this many seconds of scaled time (stops while the time scale is 0).
inline WaitAwaiter Seconds(double s) { return {WaitKind::Seconds, s, {}}; }
// Waits this many seconds of real time.
inline WaitAwaiter RealSeconds(double s) { return {WaitKind::RealSeconds, s, {}}; }
// Waits until the end of the current frame, after drawing.
inline WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0, {}}; }
// Waits until the predicate holds, checked once a frame from the next frame on.
inline WaitAwaiter Until(std::function<bool()> pred) {
  return {WaitKind::Until, 0, std::move(pred)};
}

// Identifies a started routine so it can be stopped; 0 is no routine.
using RoutineId = uint64_t;

}  // namespace km
