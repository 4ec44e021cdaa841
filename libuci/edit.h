// Changes made through looked-up references. Each one is applied to the
// loaded tree and recorded in the package's pending list for uci_save.
#pragma once
#include "uci.h"

namespace uci {

int set(uci_context &ctx, uci_ptr &ptr);
int remove(uci_context &ctx, uci_ptr &ptr);
int add_list(uci_context &ctx, uci_ptr &ptr);
int del_list(uci_context &ctx, uci_ptr &ptr);
int rename(uci_context &ctx, uci_ptr &ptr);
int reorder(uci_context &ctx, uci_section &sec, int pos);
int add_section(uci_context &ctx, uci_package &pkg, const char *type, uci_section **sec);

}  // namespace uci
