// The C interface of a library is where exceptions stop. Every exported
// function runs its body through c_boundary, so that an exception of the C++
// inside (above all std::bad_alloc when memory runs out) becomes the
// function's documented failure result instead of ending the calling process.
#pragma once
#include <utility>

namespace base {

// body(), or failure when body throws.
template <class Result, class Body>
Result c_boundary(Result failure, Body &&body) noexcept
{
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return failure;
    }
}

// For functions without a result: an exception ends the body, nothing more.
template <class Body>
void c_boundary_void(Body &&body) noexcept
{
    try {
        std::forward<Body>(body)();
    } catch (...) {
    }
}

}  // namespace base
