// For tests: makes every C++ allocation of the process fail while an
// AllocFailure object lives (operator new throws std::bad_alloc, the nothrow
// forms return null). Link fail_alloc.cc into the test program; its operator
// new replaces the library's for the program and every shared library it
// loads. malloc itself keeps working.
#pragma once

namespace base {

class AllocFailure {
public:
    AllocFailure();
    ~AllocFailure();
    AllocFailure(const AllocFailure &) = delete;
    AllocFailure &operator=(const AllocFailure &) = delete;
};

}  // namespace base
