/*
 * Replaces every global operator new and delete with versions built on malloc, aligned_alloc and
 * free. The new forms fail while a process-wide flag is set. AllocFailure sets that flag in its
 * constructor and clears it in its destructor, so the throwing forms raise std::bad_alloc and the
 * nothrow forms return null only inside its scope.
 */
#include "fail_alloc.h"

#include <cstdlib>
#include <new>

namespace {

bool g_failing = false;

void *allocate(std::size_t size)
{
    if (g_failing) return nullptr;
    // A zero-byte request still gets its own non-null pointer, as operator new must return.
    // malloc(0) may return null, which would read as a failure here.
    return std::malloc(size ? size : 1);
}

void *allocate_or_throw(std::size_t size)
{
    if (void *p = allocate(size)) return p;
    throw std::bad_alloc();
}

void *allocate_aligned(std::size_t size, std::align_val_t align)
{
    if (g_failing) return nullptr;
    const std::size_t a = static_cast<std::size_t>(align);
    // aligned_alloc takes a size that is a multiple of the alignment, so 10 bytes at alignment 16
    // rounds up to (10 + 15) / 16 * 16 = 16.
    return std::aligned_alloc(a, (size + a - 1) / a * a);
}

void *allocate_aligned_or_throw(std::size_t size, std::align_val_t align)
{
    if (void *p = allocate_aligned(size, align)) return p;
    throw std::bad_alloc();
}

}  // namespace

namespace base {

AllocFailure::AllocFailure()
{
    g_failing = true;
}

AllocFailure::~AllocFailure()
{
    g_failing = false;
}

}  // namespace base

// The replacements must be seen by the shared libraries the program loads,
// whatever visibility the build gives by default.
#define REPLACEMENT __attribute__((visibility("default")))

REPLACEMENT void *operator new(std::size_t size)
{
    return allocate_or_throw(size);
}
REPLACEMENT void *operator new[](std::size_t size)
{
    return allocate_or_throw(size);
}
REPLACEMENT void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return allocate(size);
}
REPLACEMENT void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return allocate(size);
}
REPLACEMENT void *operator new(std::size_t size, std::align_val_t align)
{
    return allocate_aligned_or_throw(size, align);
}
REPLACEMENT void *operator new[](std::size_t size, std::align_val_t align)
{
    return allocate_aligned_or_throw(size, align);
}
// Every form frees with std::free, which releases memory from both malloc and aligned_alloc, the
// only sources these allocators use.
REPLACEMENT void operator delete(void *p) noexcept
{
    std::free(p);
}
REPLACEMENT void operator delete[](void *p) noexcept
{
    std::free(p);
}
REPLACEMENT void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
REPLACEMENT void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}
REPLACEMENT void operator delete(void *p, std::align_val_t) noexcept
{
    std::free(p);
}
REPLACEMENT void operator delete[](void *p, std::align_val_t) noexcept
{
    std::free(p);
}
REPLACEMENT void operator delete(void *p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
REPLACEMENT void operator delete[](void *p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
