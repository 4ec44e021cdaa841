/* The public header must compile as C. */
#include "nexplatcommon.h"
