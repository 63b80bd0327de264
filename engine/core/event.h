#pragma once
// A multicast event: listeners are called in the order they were added.
#include <functional>
#include <vector>

namespace km {

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;
  void AddListener(Listener l) { listeners_.push_back(std::move(l)); }
  void RemoveAllListeners() { listeners_.clear(); }
  // Listeners added while invoking are called from the next invocation on.
  void Invoke(Args... args) {
    auto copy = listeners_;
    for (auto& l : copy) l(args...);
  }
  bool Empty() const { return listeners_.empty(); }
  size_t Count() const { return listeners_.size(); }

 private:
  std::vector<Listener> listeners_;
};

}  // namespace km
