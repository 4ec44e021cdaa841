#include "node_arena.h"

#include <new>

namespace uci {
namespace {

// The chunk header is padded to kGrain so blocks after it stay aligned.
constexpr size_t kHeader = alignof(std::max_align_t);

}  // namespace

bool NodeArena::pooled(size_t bytes, size_t align)
{
#if defined(__SANITIZE_ADDRESS__)
    // Sanitizer builds keep one heap block per node, so a use of a freed
    // node is still caught.
    (void)bytes;
    (void)align;
    return false;
#else
    return bytes <= kMaxBlock && align <= kGrain;
#endif
}

NodeArena::~NodeArena()
{
    while (chunks_) {
        Chunk *next = chunks_->next;
        ::operator delete(chunks_);
        chunks_ = next;
    }
}

void *NodeArena::carve(size_t size)
{
    if (static_cast<size_t>(end_ - next_) < size) {
        // The rest of the old chunk is abandoned: less than one node.
        auto *chunk = static_cast<Chunk *>(::operator new(chunk_size_));
        chunk->next = chunks_;
        chunks_ = chunk;
        next_ = reinterpret_cast<char *>(chunk) + kHeader;
        end_ = reinterpret_cast<char *>(chunk) + chunk_size_;
        if (chunk_size_ < kMaxChunk) chunk_size_ *= 2;
    }
    void *p = next_;
    next_ += size;
    return p;
}

void *NodeArena::do_allocate(size_t bytes, size_t align)
{
    if (!pooled(bytes, align)) return std::pmr::new_delete_resource()->allocate(bytes, align);
    size_t cls = size_class(bytes);
    if (FreeBlock *b = free_[cls]) {
        free_[cls] = b->next;
        return b;
    }
    return carve(cls * kGrain);
}

void NodeArena::do_deallocate(void *p, size_t bytes, size_t align)
{
    if (!pooled(bytes, align)) {
        std::pmr::new_delete_resource()->deallocate(p, bytes, align);
        return;
    }
    size_t cls = size_class(bytes);
    free_[cls] = ::new (p) FreeBlock{free_[cls]};
}

}  // namespace uci
