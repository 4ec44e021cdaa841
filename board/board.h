/*
 * The one seam to router hardware interfaces a development host lacks: the MTD
 * partition list "/proc/mtd", the MTD device nodes and their MEMGETINFO and
 * MEMERASE ioctls.
 *
 * On the device nothing changes: the fixed paths and the kernel's ioctls are
 * used. With BOARD_ROOT set in the environment, those paths are looked up
 * under that directory instead. When an MTD node is a regular file (a
 * partition image), MEMGETINFO reports the file size and the partition's
 * erase-block size (the "erasesize" column of the partition list, 64 KiB
 * when unknown) and MEMERASE fills the range with 0xFF, as NOR flash does.
 *
 * Internal static library (compiled into the deliverables that need it);
 * nothing here is exported from a shared library.
 */
#pragma once
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the path under which the fixed path `fixed` is found (BOARD_ROOT
 * prefixed when set) into buf. Returns buf, or NULL when it does not fit. */
char *board_path(const char *fixed, char *buf, size_t size);

/* open(2) / fopen(3) of a fixed hardware path, looked up as board_path does. */
int board_open(const char *fixed, int flags);
void *board_fopen(const char *fixed, const char *mode); /* returns FILE* */

/* ioctl(2) on an MTD descriptor for MEMGETINFO (arg: struct mtd_info_user*)
 * and MEMERASE (arg: struct erase_info_user*), emulated on partition images.
 * Other requests are passed to ioctl unchanged. Result as ioctl's. */
int board_mtd_ioctl(int fd, unsigned long request, void *arg);

#ifdef __cplusplus
}
#endif
