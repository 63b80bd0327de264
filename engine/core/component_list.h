#pragma once
// An entity's components, in the order they were added. Most entities have one to three: those
// sit inside the entity itself, so making, walking and destroying a scene reads no separate
// allocation per entity (at 100k entities that was a cache miss and a heap free each). A fourth
// moves them all to the heap, in the same order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace km {

class Component;

class ComponentList {
 public:
  using value_type = std::shared_ptr<Component>;
  using iterator = value_type*;
  using const_iterator = const value_type*;
  static constexpr uint32_t kInline = 3;

  ComponentList() = default;
  // A copy, for walks that must not see what their callbacks add or remove.
  ComponentList(const ComponentList& other) {
    Reserve(other.size_);
    for (const value_type& c : other) push_back(c);
  }
  ComponentList& operator=(const ComponentList&) = delete;
  ~ComponentList() {
    clear();
    if (OnHeap()) ::operator delete(data_);
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t capacity() const { return capacity_; }
  // True once the components no longer fit inside the entity.
  bool OnHeap() const { return data_ != InlineData(); }
  value_type& operator[](size_t i) { return data_[i]; }
  const value_type& operator[](size_t i) const { return data_[i]; }
  value_type* data() { return data_; }
  const value_type* data() const { return data_; }
  value_type& front() { return data_[0]; }
  const value_type& front() const { return data_[0]; }
  value_type& back() { return data_[size_ - 1]; }
  const value_type& back() const { return data_[size_ - 1]; }
  iterator begin() { return data_; }
  iterator end() { return data_ + size_; }
  const_iterator begin() const { return data_; }
  const_iterator end() const { return data_ + size_; }

  void push_back(value_type c) {
    if (size_ == capacity_) Reserve(capacity_ * 2);
    new (data_ + size_) value_type(std::move(c));
    ++size_;
  }

  // Removes [first, last), keeping the order of the rest.
  iterator erase(iterator first, iterator last) {
    if (first == last) return first;
    iterator out = std::move(last, end(), first);
    for (iterator p = out; p != end(); ++p) p->~value_type();
    size_ = uint32_t(out - data_);
    return first;
  }

  // Lets the components go front to back; the list still shows them while they do, as a
  // vector's would.
  void clear() {
    for (uint32_t i = 0; i < size_; ++i) data_[i].~value_type();
    size_ = 0;
  }

 private:
  value_type* InlineData() { return std::launder(reinterpret_cast<value_type*>(inline_)); }
  const value_type* InlineData() const {
    return std::launder(reinterpret_cast<const value_type*>(inline_));
  }
  void Reserve(uint32_t capacity) {
    if (capacity <= capacity_) return;
    auto* grown = static_cast<value_type*>(::operator new(capacity * sizeof(value_type)));
    for (uint32_t i = 0; i < size_; ++i) {
      new (grown + i) value_type(std::move(data_[i]));
      data_[i].~value_type();
    }
    if (OnHeap()) ::operator delete(data_);
    data_ = grown;
    capacity_ = capacity;
  }

  value_type* data_ = InlineData();
  uint32_t size_ = 0;
  uint32_t capacity_ = kInline;
  alignas(value_type) unsigned char inline_[kInline * sizeof(value_type)];
};

}  // namespace km
