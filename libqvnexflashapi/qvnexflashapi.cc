// The exported C layer of the flash partition library.
#include "qvnexflashapi.h"

#include "flash_access.h"

extern "C" int qvnex_flash_read(const char *name, void *buffer, unsigned offset, unsigned length)
{
    // A null name is an unknown partition: it fails with the open message.
    if (!buffer && length > 0) return -1;
    return flash::read_range(name, buffer, offset, length);
}

extern "C" int qvnex_flash_write(const char *name, const void *data, unsigned offset,
                                 unsigned length)
{
    if (!data && length > 0) return -1;
    return flash::write_range(name, data, offset, length);
}
