/*
 * Byte ranges of raw flash (MTD) partitions, addressed by partition name as
 * the kernel's partition list "/proc/mtd" shows it ("Factory", "art", ...).
 *
 * Writes honour the flash rule that a block is erased before it is written:
 * whole erase blocks are erased and written straight from the caller's data,
 * partial blocks are read, patched, erased and written back, so every byte
 * outside the range keeps its value. Writes are synchronous. No locking:
 * callers serialise their own writes to one partition.
 *
 * Failures print a message on standard error and return -1; blocks written
 * before a failure stay written.
 */
#pragma once
#ifdef __cplusplus
extern "C" {
#endif

#ifndef QVNEXFLASHAPI_API
#define QVNEXFLASHAPI_API __attribute__((visibility("default")))
#endif

/* Reads length bytes at offset of partition name into buffer. Returns the
 * count read (a short read is possible), -1 on failure or when the range
 * does not lie inside the partition. */
QVNEXFLASHAPI_API int qvnex_flash_read(const char *name, void *buffer, unsigned offset,
                                       unsigned length);

/* Writes length bytes of data at offset of partition name. Returns the byte
 * count of the last block write (the erase-block size), 0 when length is 0,
 * -1 on failure. */
QVNEXFLASHAPI_API int qvnex_flash_write(const char *name, const void *data, unsigned offset,
                                        unsigned length);

#ifdef __cplusplus
}
#endif
