#pragma once
// The callbacks waiting for the SDK's answers. Only the outgoing commands (ClientIdeSystem)
// park them, only the receiver's messages (ClientIdeMessage) take them: everyone else can
// see how many wait, and nothing more. A single slot keeps the latest request's callback
// (a newer request replaces it, the replaced one is never called); a list keeps every
// pending callback in request order, and each answer takes the oldest. A callback taken is
// gone from its slot before it runs, so it may ask again.
#include <cstddef>
#include <deque>
#include <utility>

namespace km::game {

class ClientIdeSystem;
class ClientIdeMessage;

template <class Callback>
class SingleAnswer {
 public:
  bool Waiting() const { return bool(callback_); }
  bool empty() const { return !Waiting(); }
  size_t size() const { return Waiting() ? 1 : 0; }

 private:
  friend class ClientIdeSystem;
  friend class ClientIdeMessage;
  void Park(Callback cb) { callback_ = std::move(cb); }
  Callback Take() { return std::exchange(callback_, Callback()); }
  Callback callback_;
};

template <class Callback>
class AnswerList {
 public:
  bool Waiting() const { return !callbacks_.empty(); }
  bool empty() const { return callbacks_.empty(); }
  size_t size() const { return callbacks_.size(); }

 private:
  friend class ClientIdeSystem;
  friend class ClientIdeMessage;
  void Park(Callback cb) { callbacks_.push_back(std::move(cb)); }
  // The oldest callback (empty when none waits), removed.
  Callback Take() {
    if (callbacks_.empty()) return Callback();
    Callback cb = std::move(callbacks_.front());
    callbacks_.pop_front();
    return cb;
  }
  std::deque<Callback> callbacks_;
};

}  // namespace km::game
