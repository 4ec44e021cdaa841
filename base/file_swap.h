// Replacing a set of files together, so that a crash or a power cut at any
// moment leaves either all of the old files or all of the new ones.
//
// The new files are written into a work directory beside the targets (same
// file system, so a rename moves them), flushed, and only then is the journal
// written: one line per file, "<name in the work directory>\t<target path>".
// The journal's appearance (an atomic rename) is the moment of the switch:
// from then on the files are renamed over their targets, and whoever finds a
// journal (the next boot, or the next swap) renames what is still in the work
// directory. A work directory without a journal is an unfinished swap and is
// removed: the old files were never touched.
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace base {

class FileSwap {
public:
    // work_dir: a directory (created here) on the file system of every target.
    explicit FileSwap(std::string work_dir) : dir_(std::move(work_dir)) {}
    FileSwap(const FileSwap &) = delete;
    FileSwap &operator=(const FileSwap &) = delete;
    ~FileSwap();  // a swap not committed is abandoned

    // Finishes an earlier swap left by a crash, then starts an empty one. 0 or errno.
    int begin();
    // Writes content as work_dir/name (flushed, given mode), to replace target.
    int stage(const std::string &name, std::string_view content, mode_t mode,
              const std::string &target);
    // Where a staged file lies until the commit (to read it back first).
    std::string staged_path(const std::string &name) const { return dir_ + "/" + name; }
    // The switch: the journal, then every rename; the work directory goes. 0 or
    // errno: once the journal is written the new files win, even when a rename
    // fails now (the next finish_file_swap completes it).
    int commit();
    // Removes the work directory and what was staged.
    void abandon();

    // Only for tests: stop after this many renames, as a power cut would.
    int renames_before_cut = -1;

private:
    std::string dir_;
    std::vector<std::pair<std::string, std::string>> files_;
    bool open_ = false;
};

// Completes or clears what a crash left in work_dir: 1 when a journal was found
// and its files were moved in, 0 when there was nothing to finish (an unfinished
// work directory is removed), an errno value (negative) when a rename failed.
int finish_file_swap(const std::string &work_dir);

}  // namespace base
