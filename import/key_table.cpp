#include "import/key_table.h"

#include <functional>

namespace quorvex {

namespace {

constexpr size_t kFirstSlots = 1024;

uint32_t hashOf(std::string_view key) {
  const size_t h = std::hash<std::string_view>{}(key);
  return static_cast<uint32_t>(h ^ (h >> 32));
}

}  // namespace

size_t KeyTable::slotOf(std::string_view key, uint32_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.key == kFree || (slot.hash == hash && keyOf(slot) == key)) return i;
  }
}

void KeyTable::prefetch(std::string_view key) const {
  if (size_ != 0) __builtin_prefetch(&slots_[hashOf(key) & (slots_.size() - 1)]);
}

bool KeyTable::find(std::string_view key, std::string_view* value) const {
  if (size_ == 0) return false;
  const Slot& slot = slots_[slotOf(key, hashOf(key))];
  if (slot.key == kFree) return false;
  if (value != nullptr) *value = {bytes_.data() + slot.value, slot.valueSize};
  return true;
}

bool KeyTable::emplace(std::string_view key, std::string_view value) {
  if ((size_ + 1) * 2 > slots_.size()) grow();
  const uint32_t hash = hashOf(key);
  const size_t at = slotOf(key, hash);
  if (slots_[at].key != kFree) return false;
  const uint32_t keyAt = kept(key), valueAt = kept(value);
  slots_[at] = {hash, keyAt, static_cast<uint32_t>(key.size()), valueAt, static_cast<uint32_t>(value.size())};
  ++size_;
  return true;
}

// Offsets are 32 bits. An import's keys and values stay far below 4 GB: those from the sheet are
// made of its cells, whose text the workbook reader limits to 256 MiB in all
// (workbook_limits::kMaxTextBytes), the others are short columns of the rows those keys name.
uint32_t KeyTable::kept(std::string_view text) {
  const auto at = static_cast<uint32_t>(bytes_.size());
  bytes_.append(text);
  return at;
}

void KeyTable::grow() {
  std::vector<Slot> old(slots_.empty() ? kFirstSlots : slots_.size() * 2);
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.key == kFree) continue;
    size_t i = slot.hash & mask;
    while (slots_[i].key != kFree) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

}  // namespace quorvex
