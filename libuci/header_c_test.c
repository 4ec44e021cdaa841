/* The public header must compile as C. */
#include "uci.h"

int uci_header_is_c(void)
{
    return UCI_OK;
}
