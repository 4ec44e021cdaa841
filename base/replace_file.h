// Replacing a file so that a reader or a crash never meets it half written.
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>

namespace base {

// Writes content to a new temporary file in the directory of path, gives it
// mode, flushes it to disk (fsync) and renames it over path: the rename is the
// only moment path changes. 0, or the errno value of the failure (the
// temporary file is removed then and path is untouched).
int replace_file(const std::string &path, std::string_view content, mode_t mode);

}  // namespace base
