/*
 * CRC-32 of IEEE 802.3 (reflected, polynomial 0xEDB88320), exported by
 * libqvnexnvram under zlib's name with its own signature. Kept apart from
 * nvram.h: a file that includes zlib.h cannot also see this declaration
 * (the two prototypes conflict), so include this header only where zlib.h
 * is not included. Both compute the same checksum.
 */
#pragma once
#ifdef ZLIB_H
#error "nvram_crc32.h conflicts with zlib.h: use zlib's crc32 in this file"
#endif

#ifdef __cplusplus
extern "C" {
#endif

#ifndef QVNEXNVRAM_API
#define QVNEXNVRAM_API __attribute__((visibility("default")))
#endif

/* CRC of buffer continued from crc (0 starts a new one); chaining calls over
 * consecutive pieces gives the CRC of the whole. crc32(0, b, 0) is 0. */
QVNEXNVRAM_API unsigned crc32(unsigned crc, const unsigned char *buffer, unsigned length);

#ifdef __cplusplus
}
#endif
