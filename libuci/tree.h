// The in-memory configuration tree: a package of ordered sections, each an
// ordered set of options holding a string or a list of strings. The C handles
// of uci.h are these structs; a list keeps every handle stable while other
// elements are added, removed or moved. The list nodes of a package live in
// its arena.
#pragma once
#include "change.h"
#include "node_arena.h"
#include "uci.h"

#include <sys/stat.h>

#include <list>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

struct uci_option {
    uci_section *section = nullptr;
    std::pmr::list<uci_option>::iterator self;
    std::string name;
    enum uci_option_type type = UCI_TYPE_STRING;
    std::string value;               // UCI_TYPE_STRING
    std::vector<std::string> items;  // UCI_TYPE_LIST

    uci_option(uci_section *sec, std::string_view n, std::string_view v)
        : section(sec), name(n), value(v)
    {}
};

struct uci_section {
    uci_package *package = nullptr;
    std::pmr::list<uci_section>::iterator self;
    std::string name;
    std::string type;
    bool anonymous = false;
    std::pmr::list<uci_option> options;

    explicit uci_section(std::pmr::memory_resource *nodes) : options(nodes) {}
};

namespace uci {

// What a loaded tree was built from, so that a commit can tell the tree still
// is the package file with its staged changes and write it out without
// reading the package again: the package file's status, and the change
// file's inode and length (what the load read plus what this context
// appended since). Unknown (known false) whenever that cannot be told.
struct Origin {
    bool known = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{}, ctime{};
    ino_t changes_ino = 0;
    off_t changes_len = 0;
    bool applied = false;  // some staged change was applied to the tree
};

}  // namespace uci

struct uci_package {
    std::string name;
    uci::Origin origin;
    // Declared before the lists so it outlives them.
    uci::NodeArena nodes;
    std::pmr::list<uci_section> sections{&nodes};
    // Counts every section ever added; feeds generated names.
    unsigned counter = 0;
    // Changes made in this context and not yet saved.
    std::vector<uci::Change> pending;
};

namespace uci {

// Section and option names: letters, digits and '_'.
bool valid_name(std::string_view s);
// Section types additionally allow '-'.
bool valid_type(std::string_view s);
// Package names are file names in the config directory: letters, digits,
// '_' and '-' (never '/', '.' or empty).
bool valid_package_name(std::string_view s);

// Names within a package often share a prefix and a length ("opt1",
// "opt2"); comparing from the last byte tells them apart at once, without a
// call to memcmp per candidate.
bool same_name(const std::string &a, std::string_view b);

uci_section *find_section(uci_package &pkg, std::string_view name);
// The N-th section of a type (negative N counts from the end), or null.
uci_section *find_section_by_index(uci_package &pkg, std::string_view type, long index);
uci_option *find_option(uci_section &sec, std::string_view name);

// Appends a section. An anonymous section without a name (read from a file,
// or newly added) gets a generated one; a staged add brings its name along.
uci_section &append_section(uci_package &pkg, std::string_view type, std::string_view name,
                            bool anonymous);
// "cfg" + 2 hex digits of the package counter + 4 hex digits of a type hash,
// skipping names already in use.
std::string generate_name(uci_package &pkg, std::string_view type);

uci_option &set_option(uci_section &sec, std::string_view name, std::string_view value);
// Adds to a list option; a string option becomes a list holding the old
// value first.
uci_option &add_list_item(uci_section &sec, std::string_view name, std::string_view item);
// Both with the option already looked up by the caller (o: it, or null).
uci_option &set_option(uci_section &sec, uci_option *o, std::string_view name,
                       std::string_view value);
uci_option &add_list_item(uci_section &sec, uci_option *o, std::string_view name,
                          std::string_view item);
void remove_option(uci_option &opt);
void remove_section(uci_section &sec);
// Moves the section to position pos (clamped to the package).
void move_section(uci_section &sec, long pos);

}  // namespace uci
