/* The public header must compile as C. */
#include "qvnexflashapi.h"
