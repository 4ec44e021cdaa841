// The fixed path buffer of the table-driven operations: every table path is
// shorter than this, and the lookup splits a copy, never a table string.
#pragma once

namespace nvtrans {

constexpr int kPathBuffer = 128;

// Value buffer of getall entries.
constexpr int kGetallValueBuffer = 128;

}  // namespace nvtrans
