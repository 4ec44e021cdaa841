// The text rules behind the value-string helpers, apart from buffers and
// files so they can be checked with tables of cases.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nexcommon {

// Field n (from 0) of a sep-separated list; nullopt when there are fewer
// than n+1 fields or n is negative.
std::optional<std::string_view> nth_field(std::string_view list, int n, char sep);

// The list without the fields numbered in index[0..count-1] (ascending; a
// number already passed is never met), fields joined by sep again.
std::string delete_fields(std::string_view list, const int *index, int count, char sep);

// Value of member key on one line of pretty-printed JSON: the line must hold
// a ',' after the key; a string value loses its quotes. nullopt otherwise.
std::optional<std::string> ubus_member_value(std::string_view line, std::string_view key);

}  // namespace nexcommon
