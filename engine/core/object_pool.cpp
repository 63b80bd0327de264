#include "engine/core/object_pool.h"

#include <algorithm>
#include <cstdlib>

namespace km {

namespace {
constexpr size_t kFirstBlockBytes = 1024;   // a type with a handful of objects costs little
constexpr size_t kLargestBlockBytes = 64 * 1024;
constexpr size_t kBlockAlign = 64;  // a cache line: objects of 64 bytes each fill one
size_t RoundUp(size_t n, size_t a) { return (n + a - 1) / a * a; }
}  // namespace

struct ObjectPool::Block {
  char* slots;
  size_t capacity;
  size_t used = 0;       // slots handed out in order so far
  size_t live = 0;
  void* freeList = nullptr;  // slots given back, linked through their first word
  size_t partialIndex = SIZE_MAX;
};

ObjectPool::ObjectPool(size_t size, size_t align)
    : objectSize_(size), align_(std::max(align, alignof(void*))) {
  slotSize_ = RoundUp(std::max(objectSize_, sizeof(void*)), align_);
  nextCapacity_ = std::max<size_t>(4, kFirstBlockBytes / slotSize_);
}

ObjectPool::~ObjectPool() {
  for (Block* b : byAddress_) {
    ::operator delete(b->slots, std::align_val_t(kBlockAlign));
    delete b;
  }
}

ObjectPool::Block* ObjectPool::NewBlock() {
  auto* b = new Block;
  b->capacity = nextCapacity_;
  b->slots = static_cast<char*>(::operator new(b->capacity * slotSize_, std::align_val_t(kBlockAlign)));
  ++blockCount_;
  byAddress_.insert(std::upper_bound(byAddress_.begin(), byAddress_.end(), b,
                                     [](const Block* x, const Block* y) { return x->slots < y->slots; }),
                    b);
  // Each block twice the last, up to a size where one more block is a small part of a scene.
  nextCapacity_ = std::max(nextCapacity_, std::min(nextCapacity_ * 2, kLargestBlockBytes / slotSize_));
  return b;
}

void ObjectPool::Release(Block* b) {
  if (lastFreed_ == b) lastFreed_ = nullptr;
  byAddress_.erase(std::lower_bound(byAddress_.begin(), byAddress_.end(), b,
                                    [](const Block* x, const Block* y) { return x->slots < y->slots; }));
  ::operator delete(b->slots, std::align_val_t(kBlockAlign));
  delete b;
  --blockCount_;
}

void ObjectPool::MarkPartial(Block* b) {
  if (b->partialIndex != SIZE_MAX) return;
  b->partialIndex = partial_.size();
  partial_.push_back(b);
}

void ObjectPool::UnmarkPartial(Block* b) {
  if (b->partialIndex == SIZE_MAX) return;
  Block* last = partial_.back();
  partial_[b->partialIndex] = last;
  last->partialIndex = b->partialIndex;
  partial_.pop_back();
  b->partialIndex = SIZE_MAX;
}

ObjectPool::Block* ObjectPool::BlockOf(const char* slot) const {
  // The last block that starts at or before the slot. No header per object: the objects of
  // a block lie back to back, and the few blocks of a pool are searched only when one goes.
  // Objects mostly go in the order they were made (a scene's teardown): the block of the
  // last one is tried first.
  if (Block* last = lastFreed_;
      last && slot >= last->slots && slot < last->slots + last->capacity * slotSize_)
    return last;
  auto it = std::upper_bound(byAddress_.begin(), byAddress_.end(), slot,
                             [](const char* p, const Block* b) { return p < b->slots; });
  lastFreed_ = *(it - 1);
  return lastFreed_;
}

void* ObjectPool::Allocate() {
  Block* b = current_;
  char* slot = nullptr;
  if (b && b->freeList) {
    slot = static_cast<char*>(b->freeList);
  } else if (!partial_.empty()) {
    b = partial_.back();
    slot = static_cast<char*>(b->freeList);
    if (!slot) {  // its row was shortened from the end: it grows again there
      slot = b->slots + b->used * slotSize_;
      ++b->used;
      if (b->used == b->capacity) UnmarkPartial(b);
      ++b->live;
      ++live_;
      return slot;
    }
  }
  if (slot) {
    b->freeList = *reinterpret_cast<void**>(slot);
    if (!b->freeList && b->used == b->capacity && b != current_) UnmarkPartial(b);
  } else {
    if (!current_ || current_->used == current_->capacity) {
      // The full block stays where its objects are; a new one takes the next objects.
      current_ = NewBlock();
    }
    b = current_;
    slot = b->slots + b->used * slotSize_;
    ++b->used;
  }
  ++b->live;
  ++live_;
  return slot;
}

void ObjectPool::Free(void* object) {
  char* slot = static_cast<char*>(object);
  Block* b = BlockOf(slot);
  --b->live;
  --live_;
  if (b->live == 0) {
    if (b == current_) {
      // Empty again: the next objects start at its front, in order.
      b->used = 0;
      b->freeList = nullptr;
      return;
    }
    UnmarkPartial(b);
    Release(b);
    return;
  }
  if (slot == b->slots + (b->used - 1) * slotSize_) {
    // The last one handed out: the row just gets shorter, and the slot itself is not written
    // (a scene let go last first touches no freed object's memory again).
    --b->used;
  } else {
    *reinterpret_cast<void**>(slot) = b->freeList;
    b->freeList = slot;
  }
  if (b != current_) MarkPartial(b);
}

}  // namespace km
