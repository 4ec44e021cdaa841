// Memory for the nodes of one package tree. Loading a package creates one
// section or option node per statement; taking them from a few large chunks
// instead of one heap allocation each makes loading and freeing a package
// several times cheaper. A freed node is kept for the next node of its size,
// so a long-lived package that is edited does not grow; the chunks go back
// to the heap with the package.
#pragma once
#include <cstddef>
#include <memory_resource>

namespace uci {

class NodeArena final : public std::pmr::memory_resource {
public:
    NodeArena() = default;
    NodeArena(const NodeArena &) = delete;
    NodeArena &operator=(const NodeArena &) = delete;
    ~NodeArena() override;

private:
    // Blocks are handed out in multiples of kGrain; larger or more aligned
    // requests than the arena serves go straight to the heap.
    static constexpr size_t kGrain = alignof(std::max_align_t);
    static constexpr size_t kMaxBlock = 512;
    static constexpr size_t kFirstChunk = 4096;
    static constexpr size_t kMaxChunk = 64 * 1024;

    struct FreeBlock {
        FreeBlock *next;
    };
    struct Chunk {
        Chunk *next;
    };

    void *do_allocate(size_t bytes, size_t align) override;
    void do_deallocate(void *p, size_t bytes, size_t align) override;
    bool do_is_equal(const std::pmr::memory_resource &other) const noexcept override
    {
        return this == &other;
    }

    static bool pooled(size_t bytes, size_t align);
    static size_t size_class(size_t bytes) { return bytes ? (bytes + kGrain - 1) / kGrain : 1; }
    void *carve(size_t size);

    FreeBlock *free_[kMaxBlock / kGrain + 1] = {};
    Chunk *chunks_ = nullptr;
    char *next_ = nullptr;  // unused space of the newest chunk
    char *end_ = nullptr;
    size_t chunk_size_ = kFirstChunk;
};

}  // namespace uci
