// The exported C layer of the flash partition library. Nothing thrown inside
// (an allocation failure while the partition list is read) leaves it: the call
// fails with -1.
#include "qvnexflashapi.h"

#include "c_boundary.h"
#include "flash_access.h"

extern "C" int qvnex_flash_read(const char *name, void *buffer, unsigned offset, unsigned length)
{
    return base::c_boundary(-1, [&] {
        // A null name is an unknown partition: it fails with the open message.
        if (!buffer && length > 0) return -1;
        return flash::read_range(name, buffer, offset, length);
    });
}

extern "C" int qvnex_flash_write(const char *name, const void *data, unsigned offset,
                                 unsigned length)
{
    return base::c_boundary(-1, [&] {
        if (!data && length > 0) return -1;
        return flash::write_range(name, data, offset, length);
    });
}
