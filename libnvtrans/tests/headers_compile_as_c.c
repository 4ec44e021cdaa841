/* The public headers are plain C. */
#include "nvtrans.h"
#include "nvram.h"
#include "nvram_crc32.h"

int nvtrans_headers_compile_as_c(void);
int nvtrans_headers_compile_as_c(void)
{
    nvtrans_row row = {"", "x.y.z"};
    return row.name[0] + NVTRANS_BLOCK_COUNT + NVRAM_REGION_COUNT;
}
