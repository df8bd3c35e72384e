#pragma once

#include <cstddef>
#include <memory>

#include <QtGlobal>

// Memory for the pixels of pictures being prepared, kept by a thread from one
// picture for the next. Memory fresh from the system costs a page fault for
// every 4 KB at its first use: for the planes of a 12-megapixel photo, about
// 9,000 faults, a tenth of the time its copy takes.

// While a KeepPictureMemory exists on a thread, the PictureMemory blocks that
// end on it are kept for the next ones of the thread (the two largest, each
// of at most `kept_picture_memory` bytes); when the last one ends, they are
// given back to the system. Without one, blocks are given back at once.
class KeepPictureMemory {
public:
    KeepPictureMemory();
    ~KeepPictureMemory();
    KeepPictureMemory(const KeepPictureMemory&) = delete;
    KeepPictureMemory& operator=(const KeepPictureMemory&) = delete;
};

// Blocks larger than this are never kept: a photo of 40 megapixels or more
// is rare, and its memory is not held for a picture that may never come.
inline constexpr std::size_t kept_picture_memory = std::size_t(64) << 20;

// A block of `size` bytes, not cleared: a kept one where the thread has one
// large enough, else fresh. Throws std::bad_alloc.
class PictureMemory {
public:
    PictureMemory() = default;
    explicit PictureMemory(std::size_t size);
    ~PictureMemory();
    PictureMemory(PictureMemory&& other) noexcept;
    PictureMemory& operator=(PictureMemory&& other) noexcept;

    uchar* data() { return memory_.get(); }
    const uchar* data() const { return memory_.get(); }
    std::size_t size() const { return size_; }

private:
    void give_back() noexcept;

    std::unique_ptr<uchar[]> memory_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};
