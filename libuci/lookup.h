// References "package[.section[.option]][=value]". With extended syntax a
// section may be "@type[N]", the N-th section of that type (0-based, negative
// counts from the end).
#pragma once
#include "uci.h"

#include <string_view>

namespace uci {

struct Reference {
    char *package = nullptr;
    char *section = nullptr;
    char *option = nullptr;
    char *value = nullptr;
    bool by_index = false;  // section given as @type[N]
    std::string_view type;  // for by_index
    long index = 0;
    bool bad_section = false;  // not a section name: UCI_ERR_INVAL once the package loads
};

// Splits str in place. UCI_OK, UCI_ERR_INVAL or UCI_ERR_PARSE.
int parse_reference(char *str, bool extended, Reference &ref);

}  // namespace uci

// Resolves a reference against its package, loading it (see uci.h).
namespace uci {
int lookup(uci_context &ctx, uci_ptr &ptr, char *str, bool extended);
}
