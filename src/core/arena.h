// Memory for the many small pieces of one document that all die together: handed out from large
// blocks and given back only when the arena goes, so a tree of millions of values costs a few
// dozen allocations to build and to drop.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace cpe {

class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  Arena(Arena&&) noexcept = default;
  Arena& operator=(Arena&&) noexcept = default;

  // `size` bytes aligned for any scalar, valid until the arena goes.
  void* allocate(std::size_t size) {
    size = (size + kAlignment - 1) & ~(kAlignment - 1);
    if (size > static_cast<std::size_t>(end_ - next_)) return allocate_block(size);
    void* out = next_;
    next_ += size;
    return out;
  }

  template <typename T>
  T* allocate_array(std::size_t count) {
    return static_cast<T*>(allocate(count * sizeof(T)));
  }

  // Bytes taken from the system so far.
  std::size_t reserved_bytes() const { return reserved_; }

 private:
  static constexpr std::size_t kAlignment = alignof(std::max_align_t);

  void* allocate_block(std::size_t size);

  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::byte* next_ = nullptr;
  std::byte* end_ = nullptr;
  std::size_t reserved_ = 0;
};

}  // namespace cpe
