/*
 * The classic nvram programming interface over the translation layer.
 *
 * index is the translation block index 1..35 (see nvtrans.h) and is passed
 * through unchanged; commit and the flag functions ignore it. Values live in
 * UCI; the flash-era calls (CRC, dirty and destroy flags) answer fixed values.
 *
 * crc32 is declared separately in nvram_crc32.h: its name is zlib's and its
 * signature differs, so a file that includes zlib.h must not see it.
 */
#pragma once
#ifdef __cplusplus
extern "C" {
#endif

#ifndef QVNEXNVRAM_API
#define QVNEXNVRAM_API __attribute__((visibility("default")))
#endif

/* Flash regions 0..3 ("2860", "rtdev", "cert", "wapi"). */
#define NVRAM_REGION_COUNT 4

/* Reads name into value (caller's buffer, 512 bytes or more). Returns value,
 * or NULL for a NULL argument or a failed read. */
QVNEXNVRAM_API char *nvram_bufget(int index, const char *name, char *value);
/* Writes and stages name. Returns -1 when written, 0 when not. */
QVNEXNVRAM_API int nvram_bufset(int index, const char *name, const char *value);
/* Prints the show lines of the block. */
QVNEXNVRAM_API void nvram_list(int index);
/* Commits every UCI package; always 0. */
QVNEXNVRAM_API int nvram_commit(int index);
/* Deletes nothing (no table holds "noname"); always -1. */
QVNEXNVRAM_API int nvram_clear(int index);
/* Always -1. */
QVNEXNVRAM_API int nvram_getcrc(int index);
QVNEXNVRAM_API int nvram_getdirty(int index);
QVNEXNVRAM_API int nvram_getdestroyFlag(int index);
/* Sets every "name=value" of list ('\\'-separated, split in place);
 * returns list. */
QVNEXNVRAM_API char *nvram_bufsetall(int index, char *list);
/* Appends the block's "NAME=VALUE" entries to buffer; 0 or -1. */
QVNEXNVRAM_API int nvram_bufgetall(int index, char *buffer);
/* First block 1..35 holding name, 35 when none does. */
QVNEXNVRAM_API int get_nvram_index(const char *name);
/* Size and offset of a flash region 0..3; 0 for any other region. */
QVNEXNVRAM_API int getNvramBlockSize(int region);
QVNEXNVRAM_API int getNvramOffset(int region);

#ifdef __cplusplus
}
#endif
