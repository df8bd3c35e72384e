#include "pictures/picture_memory.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct Block {
    std::unique_ptr<uchar[]> memory;
    std::size_t capacity = 0;
};

constexpr std::size_t kept_blocks = 2;

// Plain values only: the destructors of thread_local objects run after the
// thread's storage is gone in mingw-w64 builds. The kept blocks live while
// a KeepPictureMemory does, and it ends before its thread.
thread_local int keeping = 0;
thread_local std::vector<Block>* kept = nullptr;

} // namespace

KeepPictureMemory::KeepPictureMemory()
{
    if (keeping++ == 0)
        kept = new std::vector<Block>();
}

KeepPictureMemory::~KeepPictureMemory()
{
    if (--keeping == 0) {
        delete kept;
        kept = nullptr;
    }
}

PictureMemory::PictureMemory(std::size_t size) : size_(size)
{
    // The smallest kept block that is large enough.
    if (kept) {
        auto best = kept->end();
        for (auto it = kept->begin(); it != kept->end(); ++it)
            if (it->capacity >= size && (best == kept->end() || it->capacity < best->capacity))
                best = it;
        if (best != kept->end()) {
            memory_ = std::move(best->memory);
            capacity_ = best->capacity;
            kept->erase(best);
            return;
        }
    }
    memory_.reset(new uchar[size]);
    capacity_ = size;
}

PictureMemory::~PictureMemory()
{
    give_back();
}

PictureMemory::PictureMemory(PictureMemory&& other) noexcept
    : memory_(std::move(other.memory_)), capacity_(std::exchange(other.capacity_, 0)),
      size_(std::exchange(other.size_, 0))
{
}

PictureMemory& PictureMemory::operator=(PictureMemory&& other) noexcept
{
    if (this != &other) {
        give_back();
        memory_ = std::move(other.memory_);
        capacity_ = std::exchange(other.capacity_, 0);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void PictureMemory::give_back() noexcept
{
    std::unique_ptr<uchar[]> memory = std::move(memory_);
    const std::size_t capacity = std::exchange(capacity_, 0);
    size_ = 0;
    if (!memory || !kept || capacity > kept_picture_memory)
        return;
    try {
        kept->push_back(Block{std::move(memory), capacity});
    } catch (...) {
        return; // no room to note it: the block goes
    }
    // The largest blocks stay: they serve every smaller picture too.
    if (kept->size() > kept_blocks) {
        const auto smallest = std::min_element(kept->begin(), kept->end(),
                                               [](const Block& a, const Block& b) { return a.capacity < b.capacity; });
        kept->erase(smallest);
    }
}
