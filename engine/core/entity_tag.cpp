/*
 * Interns tag texts under a mutex, so equal tags share one string and entities can hold plain
 * pointers to it.
 */
#include "engine/core/entity_tag.h"

#include "engine/core/log.h"
#include "engine/core/log_quote.h"

namespace km {

// "Untagged" takes one of the places itself: a limit of 4096 leaves 4095 for other tags.
TagTable::TagTable(size_t maxDistinct)
    : untagged_(&*texts_.insert("Untagged").first), maxDistinct_(maxDistinct) {}

const std::string& TagTable::Intern(std::string_view tag) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Looked up before the limits are checked, so known tags still resolve once the table is full.
  if (auto it = texts_.find(tag); it != texts_.end()) return *it;
  if (tag.size() > kMaxTagBytes) {
    Log::Error("tag '" + Quote(tag) + "' is longer than " + std::to_string(kMaxTagBytes) +
               " bytes; the entity stays \"Untagged\"");
    return *untagged_;
  }
  if (texts_.size() >= maxDistinct_) {
    Log::Error("already " + std::to_string(maxDistinct_) + " distinct tags; the entity tagged '" +
               Quote(tag) + "' stays \"Untagged\"");
    return *untagged_;
  }
  return *texts_.emplace(tag).first;
}

size_t TagTable::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return texts_.size();
}

TagTable& EntityTags() {
  static TagTable* table = new TagTable;
  return *table;
}

}  // namespace km
