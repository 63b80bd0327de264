#pragma once
// Entity tags: a few distinct words ("MainCamera", "Finish", "Untagged") shared by many
// entities. Each text is kept once for the life of the program and an entity holds a pointer
// to it, not a copy of its own: unloading a scene reads every entity, and a string in each
// was 24 bytes more of it to read.
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace km {

// Kept texts, each once. Tags come from scene files too: the table is bounded, so a file (or
// a message) that makes ever new tags cannot grow it without end.
class TagTable {
 public:
  static constexpr size_t kMaxTagBytes = 128;
  static constexpr size_t kMaxDistinctTags = 4096;

  explicit TagTable(size_t maxDistinct = kMaxDistinctTags);
  TagTable(const TagTable&) = delete;
  TagTable& operator=(const TagTable&) = delete;

  // The kept copy of `tag`: the same object for equal texts, valid as long as the table. A
  // tag longer than kMaxTagBytes, or a new one once the table is full, is logged as an
  // error and "Untagged" is returned instead.
  const std::string& Intern(std::string_view tag);
  const std::string& Untagged() const { return *untagged_; }
  size_t Count() const;

 private:
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  mutable std::mutex mutex_;
  // An unordered set's nodes stay where they are when it grows: the pointers entities keep
  // remain valid.
  std::unordered_set<std::string, TextHash, std::equal_to<>> texts_;
  const std::string* untagged_;
  size_t maxDistinct_;
};

// The table of every entity's tag; never destroyed, as entities let go at exit still point
// into it.
TagTable& EntityTags();

// The kept "Untagged", every entity's tag until it is given one.
inline const std::string& UntaggedTag() {
  static const std::string& untagged = EntityTags().Untagged();
  return untagged;
}

}  // namespace km
