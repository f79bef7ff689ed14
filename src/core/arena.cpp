#include "core/arena.h"

#include <algorithm>

namespace cpe {

namespace {

// Blocks grow with the arena, so a small document stays small and a large one needs few blocks.
constexpr std::size_t kFirstBlock = std::size_t{16} * 1024;
constexpr std::size_t kLargestBlock = std::size_t{8} * 1024 * 1024;

}  // namespace

void* Arena::allocate_block(std::size_t size) {
  const std::size_t usual = std::clamp(reserved_, kFirstBlock, kLargestBlock);
  if (size > usual / 4) {
    // A large piece gets a block of its own; the current block stays open for small ones.
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
    reserved_ += size;
    return blocks_.back().get();
  }
  blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(usual));
  reserved_ += usual;
  next_ = blocks_.back().get();
  end_ = next_ + usual;
  void* out = next_;
  next_ += size;
  return out;
}

}  // namespace cpe
