#pragma once
// Counts heap allocations in the benchmark program (operator new is replaced there).
#include <cstdint>
#include <functional>

namespace km::bench {

// Allocations since the program started.
uint64_t AllocationCount();

// Reports allocations per iteration as the counter "allocs/iter":
//   AllocScope allocs(state);  ... loop ...   (the destructor sets the counter)
class AllocScope {
 public:
  template <class State>
  explicit AllocScope(State& state)
      : start_(AllocationCount()), set_([&state](double v) { state.counters["allocs/iter"] = v; }),
        iterations_([&state] { return double(state.iterations()); }) {}
  ~AllocScope() {
    double it = iterations_();
    set_(it > 0 ? double(AllocationCount() - start_) / it : 0.0);
  }

 private:
  uint64_t start_;
  std::function<void(double)> set_;
  std::function<double()> iterations_;
};

}  // namespace km::bench
