/*
 * Implements replace_file with mkostemp beside path, so the final rename stays within one
 * directory.
 */
#include "replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "eintr.h"
#include "unique_fd.h"

namespace base {

int replace_file(const std::string &path, std::string_view content, mode_t mode)
{
    std::string tmp = path + ".XXXXXX";
    UniqueFd fd(::mkostemp(tmp.data(), O_CLOEXEC));
    if (!fd) return errno;
    int e = ::fchmod(fd.get(), mode) < 0 ? errno : 0;
    if (!e) e = write_all(fd.get(), content);
    if (!e && ::fsync(fd.get()) < 0) e = errno;
    if (!e && ::close(fd.release()) < 0) e = errno;
    if (!e && std::rename(tmp.c_str(), path.c_str()) < 0) e = errno;
    // Any failed step, including the rename, removes the temporary; after a successful rename, tmp
    // no longer exists.
    if (e) ::unlink(tmp.c_str());
    return e;
}

}  // namespace base
