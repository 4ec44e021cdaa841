// nvtool: read, write, delete, list and commit configuration by nvram name.
#include "nvtool.h"

int main(int argc, char **argv)
{
    return nvtool_main(argc, argv);
}
