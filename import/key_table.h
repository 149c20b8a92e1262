// The table the import's look-ups consult: some hundreds of thousands of short keys (collated
// texts), each made once and asked for a few times, all dropped together. Open addressing over one
// array of small slots that hold each key's hash beside it, so that a look-up is one probe in the
// usual case and compares bytes only where the hashes agree; the keys' and values' bytes follow one
// another in one buffer, so that neither their making nor their dropping goes through the allocator
// key by key, and a key costs little more than its bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

class KeyTable {
 public:
  // Adds `key` with `value` unless the key is there already (its value then stays); true when added.
  bool emplace(std::string_view key, std::string_view value = {});
  // The value held for `key`, or nothing when the key is not there (empty when it has none).
  bool find(std::string_view key, std::string_view* value) const;
  bool contains(std::string_view key) const { return find(key, nullptr); }
  // Asks the processor for the slot where `key` would be looked for first, so that a look-up of it
  // soon after (in a table of megabytes, a miss of the cache each) finds it on its way.
  void prefetch(std::string_view key) const;
  size_t size() const { return size_; }

 private:
  static constexpr uint32_t kFree = UINT32_MAX;  // the key offset of a free slot
  struct Slot {
    uint32_t hash = 0;
    uint32_t key = kFree;  // offsets into bytes_
    uint32_t keySize = 0;
    uint32_t value = 0;
    uint32_t valueSize = 0;
  };

  std::string_view keyOf(const Slot& slot) const { return {bytes_.data() + slot.key, slot.keySize}; }
  size_t slotOf(std::string_view key, uint32_t hash) const;  // the key's slot, or the free one it would take
  uint32_t kept(std::string_view text);
  void grow();

  std::string bytes_;
  std::vector<Slot> slots_;  // a power of two of them, at most half taken
  size_t size_ = 0;
};

}  // namespace quorvex
