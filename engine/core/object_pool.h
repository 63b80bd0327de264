#pragma once
// Storage for the engine's many small objects (entities and components). Each type keeps its
// own blocks, filled in the order the objects are made, so a frame that walks the components
// of one type (in the order they were made) reads memory in a line instead of hopping over
// everything made in between; a block whose objects are all gone goes back at once.
//
// Used from the main thread only, like the rest of the engine's objects. Under the address
// sanitizer every object has its own allocation again, so freed ones are still caught.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace km {

#if defined(__SANITIZE_ADDRESS__)
#define KM_OBJECT_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KM_OBJECT_POOL_OFF 1
#endif
#endif

class ObjectPool {
 public:
  ObjectPool(size_t size, size_t align);
  ~ObjectPool();
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  void* Allocate();
  void Free(void* object);

  // What the pool holds now (for tests and benchmarks).
  size_t LiveObjects() const { return live_; }
  size_t BlockCount() const { return blockCount_; }

 private:
  struct Block;
  Block* NewBlock();
  void Release(Block* b);
  void MarkPartial(Block* b);
  void UnmarkPartial(Block* b);
  Block* BlockOf(const char* slot) const;

  size_t objectSize_;
  size_t align_;
  size_t slotSize_;
  size_t nextCapacity_;
  Block* current_ = nullptr;        // the block new objects are placed in, in order
  std::vector<Block*> partial_;     // other blocks with free slots
  std::vector<Block*> byAddress_;   // every block, by the address of its slots
  mutable Block* lastFreed_ = nullptr;  // the block the last object given back was in
  size_t live_ = 0;
  size_t blockCount_ = 0;
};

// One pool per type; never destroyed, so objects released late at exit still find it.
template <class U>
ObjectPool& PoolOf() {
  static ObjectPool* pool = new ObjectPool(sizeof(U), alignof(U));
  return *pool;
}

// An allocator for std::allocate_shared: the object and its count share one slot of the
// pool of their own type.
template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) {}

  T* allocate(size_t n) {
#ifndef KM_OBJECT_POOL_OFF
    if (n == 1 && alignof(T) <= alignof(std::max_align_t))
      return static_cast<T*>(PoolOf<T>().Allocate());
#endif
    return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T))));
  }
  void deallocate(T* p, [[maybe_unused]] size_t n) {
#ifndef KM_OBJECT_POOL_OFF
    if (n == 1 && alignof(T) <= alignof(std::max_align_t)) {
      PoolOf<T>().Free(p);
      return;
    }
#endif
    ::operator delete(p, std::align_val_t(alignof(T)));
  }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const {
    return true;
  }
};

template <class T>
struct PoolDelete {
  void operator()(T* p) const {
    p->~T();
#ifndef KM_OBJECT_POOL_OFF
    PoolOf<T>().Free(p);
#else
    ::operator delete(p, std::align_val_t(alignof(T)));
#endif
  }
};

// An object owned by one other (an entity's transform), in its type's pool.
template <class T, class... Args>
T* NewPooled(Args&&... args) {
#ifndef KM_OBJECT_POOL_OFF
  void* slot = PoolOf<T>().Allocate();
  try {
    return new (slot) T(std::forward<Args>(args)...);
  } catch (...) {
    PoolOf<T>().Free(slot);
    throw;
  }
#else
  return new T(std::forward<Args>(args)...);
#endif
}
template <class T>
void DeletePooled(T* p) {
  if (!p) return;
#ifndef KM_OBJECT_POOL_OFF
  p->~T();
  PoolOf<T>().Free(p);
#else
  delete p;
#endif
}

// Makes a shared object in its type's pool. Its count lives in a pool of its own: a walk
// over the objects reads only the objects, packed one after another.
template <class T, class... Args>
std::shared_ptr<T> MakePooled(Args&&... args) {
  static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned pooled type");
#ifndef KM_OBJECT_POOL_OFF
  void* slot = PoolOf<T>().Allocate();
#else
  void* slot = ::operator new(sizeof(T), std::align_val_t(alignof(T)));
#endif
  T* object;
  try {
    object = new (slot) T(std::forward<Args>(args)...);
  } catch (...) {
#ifndef KM_OBJECT_POOL_OFF
    PoolOf<T>().Free(slot);
#else
    ::operator delete(slot, std::align_val_t(alignof(T)));
#endif
    throw;
  }
  return std::shared_ptr<T>(object, PoolDelete<T>{}, PoolAllocator<T>{});
}

}  // namespace km
