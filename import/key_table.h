// The table the import's look-ups consult: some hundreds of thousands of short keys (collated
// texts), each made once and asked for a few times, all dropped together. Open addressing over one
// array of slots that hold each key's hash beside it, so that a look-up is one probe in the usual
// case and compares bytes only where the hashes agree; keys and values live in one arena, so that
// neither their making nor their dropping goes through the allocator key by key.
#pragma once

#include <cstdint>
#include <memory_resource>
#include <string_view>
#include <vector>

namespace quorvex {

class KeyTable {
 public:
  // Adds `key` with `value` unless the key is there already (its value then stays); true when added.
  bool emplace(std::string_view key, std::string_view value = {});
  // The value held for `key`, or null when the key is not there.
  const std::string_view* find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  size_t size() const { return size_; }

 private:
  struct Slot {
    uint64_t hash = 0;
    std::string_view key;  // data() null: the slot is free
    std::string_view value;
  };

  size_t slotOf(std::string_view key, uint64_t hash) const;  // the key's slot, or the free one it would take
  std::string_view kept(std::string_view text);
  void grow();

  std::pmr::monotonic_buffer_resource arena_;
  std::vector<Slot> slots_;  // a power of two of them, at most half taken
  size_t size_ = 0;
};

}  // namespace quorvex
