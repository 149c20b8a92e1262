#include "import/key_table.h"

#include <cstring>
#include <functional>

namespace quorvex {

namespace {

constexpr size_t kFirstSlots = 1024;
// A key's copy needs a non-null address even when empty: a null one marks a free slot.
constexpr char kEmpty[] = "";

uint64_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

}  // namespace

size_t KeyTable::slotOf(std::string_view key, uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.key.data() == nullptr || (slot.hash == hash && slot.key == key)) return i;
  }
}

const std::string_view* KeyTable::find(std::string_view key) const {
  if (size_ == 0) return nullptr;
  const Slot& slot = slots_[slotOf(key, hashOf(key))];
  return slot.key.data() == nullptr ? nullptr : &slot.value;
}

bool KeyTable::emplace(std::string_view key, std::string_view value) {
  if ((size_ + 1) * 2 > slots_.size()) grow();
  const uint64_t hash = hashOf(key);
  Slot& slot = slots_[slotOf(key, hash)];
  if (slot.key.data() != nullptr) return false;
  slot = {hash, kept(key), kept(value)};
  ++size_;
  return true;
}

std::string_view KeyTable::kept(std::string_view text) {
  if (text.empty()) return {kEmpty, 0};
  char* copy = static_cast<char*>(arena_.allocate(text.size(), 1));
  std::memcpy(copy, text.data(), text.size());
  return {copy, text.size()};
}

void KeyTable::grow() {
  std::vector<Slot> old(slots_.empty() ? kFirstSlots : slots_.size() * 2);
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.key.data() == nullptr) continue;
    size_t i = slot.hash & mask;
    while (slots_[i].key.data() != nullptr) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

}  // namespace quorvex
