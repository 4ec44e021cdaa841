/* Compiled as C so that the public header is checked to stay valid C. */
#include "nexcommon.h"
