#pragma once
// Weak handles to entities and components: empty once the target is destroyed, never dangling.
#include <memory>

namespace km {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // Accepts any T that can hand out a shared pointer to itself (entities and components).
  Ref(T* p) {
    if (p) ptr_ = std::static_pointer_cast<T>(p->SharedFromThis());
  }
  template <class U>
  Ref(const Ref<U>& other) : ptr_(std::static_pointer_cast<T>(other.Shared())) {}

  T* Get() const { return ptr_.lock().get(); }
  std::shared_ptr<T> Shared() const { return ptr_.lock(); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return !ptr_.expired(); }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  void Reset() { ptr_.reset(); }

 private:
  std::weak_ptr<T> ptr_;
};

}  // namespace km
