/*
 * Translation between flat nvram names and UCI paths.
 *
 * 35 constant tables, one per UCI package, each selected by its block index
 * 1..35, map an nvram name to "package.section.option". The operations below
 * read, write, delete, list and commit configuration by nvram name; each one
 * that touches the configuration works on a fresh UCI context of its own.
 *
 * Results: 0 success, -1 failure, unless a function states otherwise.
 * Every operation prints "function:[%s], line:[%05d]DBG:" diagnostics to
 * standard output.
 */
#pragma once
#ifdef __cplusplus
extern "C" {
#endif

#ifndef NVTRANS_API
#define NVTRANS_API __attribute__((visibility("default")))
#endif

/* Number of translation tables; block indexes run 1..NVTRANS_BLOCK_COUNT. */
#define NVTRANS_BLOCK_COUNT 35

/* One translation row. name is "" for a row without a name, never NULL;
 * path is a UCI path shorter than 128 bytes. */
typedef struct nvtrans_row {
    const char *name;
    const char *path;
} nvtrans_row;

/* Table accessors: the first row and the row count of each block. */
NVTRANS_API const nvtrans_row *getStrTransDDNSPoint(void); /* block 1 */
NVTRANS_API int getTransDDNSLength(void);
NVTRANS_API const nvtrans_row *getStrTransDHCPPoint(void); /* block 2 */
NVTRANS_API int getTransDHCPLength(void);
NVTRANS_API const nvtrans_row *getStrTransDHCP6CPoint(void); /* block 3 */
NVTRANS_API int getTransDHCP6CLength(void);
NVTRANS_API const nvtrans_row *getStrTransDhcrelayPoint(void); /* block 4 */
NVTRANS_API int getTransDhcrelayLength(void);
NVTRANS_API const nvtrans_row *getStrTransDropbearPoint(void); /* block 5 */
NVTRANS_API int getTransDropbearLength(void);
NVTRANS_API const nvtrans_row *getStrTransFirewallPoint(void); /* block 6 */
NVTRANS_API int getTransFirewallLength(void);
NVTRANS_API const nvtrans_row *getStrTransIpsecPoint(void); /* block 7 */
NVTRANS_API int getTransIpsecLength(void);
NVTRANS_API const nvtrans_row *getStrTransLacpdPoint(void); /* block 8 */
NVTRANS_API int getTransLacpdLength(void);
NVTRANS_API const nvtrans_row *getStrTransLbdPoint(void); /* block 9 */
NVTRANS_API int getTransLbdLength(void);
NVTRANS_API const nvtrans_row *getStrTransLuciPoint(void); /* block 10 */
NVTRANS_API int getTransLuciLength(void);
NVTRANS_API const nvtrans_row *getStrTransMacsecPoint(void); /* block 11 */
NVTRANS_API int getTransMacsecLength(void);
NVTRANS_API const nvtrans_row *getStrTransMcproxyPoint(void); /* block 12 */
NVTRANS_API int getTransMcproxyLength(void);
NVTRANS_API const nvtrans_row *getStrTransMcsdPoint(void); /* block 13 */
NVTRANS_API int getTransMcsdLength(void);
NVTRANS_API const nvtrans_row *getStrTransMultiwanPoint(void); /* block 14 */
NVTRANS_API int getTransMultiwanLength(void);
NVTRANS_API const nvtrans_row *getStrTransNetworkPoint(void); /* block 15 */
NVTRANS_API int getTransNetworkLength(void);
NVTRANS_API const nvtrans_row *getStrTransNSSPoint(void); /* block 16 */
NVTRANS_API int getTransNSSLength(void);
NVTRANS_API const nvtrans_row *getStrTransPPPoEPoint(void); /* block 17 */
NVTRANS_API int getTransPPPoELength(void);
NVTRANS_API const nvtrans_row *getStrTransPureFtpdPoint(void); /* block 18 */
NVTRANS_API int getTransPureFtpdLength(void);
NVTRANS_API const nvtrans_row *getStrTransQosPoint(void); /* block 19 */
NVTRANS_API int getTransQosLength(void);
NVTRANS_API const nvtrans_row *getStrTransRadvdPoint(void); /* block 20 */
NVTRANS_API int getTransRadvdLength(void);
NVTRANS_API const nvtrans_row *getStrTransRepacdPoint(void); /* block 21 */
NVTRANS_API int getTransRepacdLength(void);
NVTRANS_API const nvtrans_row *getStrTransRipdPoint(void); /* block 22 */
NVTRANS_API int getTransRipdLength(void);
NVTRANS_API const nvtrans_row *getStrTransRSTPPoint(void); /* block 23 */
NVTRANS_API int getTransRSTPLength(void);
NVTRANS_API const nvtrans_row *getStrTransSambaPoint(void); /* block 24 */
NVTRANS_API int getTransSambaLength(void);
NVTRANS_API const nvtrans_row *getStrTransSkbRecyclerPoint(void); /* block 25 */
NVTRANS_API int getTransSkbRecyclerLength(void);
NVTRANS_API const nvtrans_row *getStrTransSsidSteeringPoint(void); /* block 26 */
NVTRANS_API int getTransSsidSteeringLength(void);
NVTRANS_API const nvtrans_row *getStrTransSystemPoint(void); /* block 27 */
NVTRANS_API int getTransSystemLength(void);
NVTRANS_API const nvtrans_row *getStrTransThermalPoint(void); /* block 28 */
NVTRANS_API int getTransThermalLength(void);
NVTRANS_API const nvtrans_row *getStrTransUbootenvPoint(void); /* block 29 */
NVTRANS_API int getTransUbootenvLength(void);
NVTRANS_API const nvtrans_row *getStrTransUcitrackPoint(void); /* block 30 */
NVTRANS_API int getTransUcitrackLength(void);
NVTRANS_API const nvtrans_row *getStrTransUhttpdPoint(void); /* block 31 */
NVTRANS_API int getTransUhttpdLength(void);
NVTRANS_API const nvtrans_row *getStrTransUpnpdPoint(void); /* block 32 */
NVTRANS_API int getTransUpnpdLength(void);
NVTRANS_API const nvtrans_row *getStrTransWirelessPoint(void); /* block 33 */
NVTRANS_API int getTransWirelessLength(void);
NVTRANS_API const nvtrans_row *getStrTransWsplcdPoint(void); /* block 34 */
NVTRANS_API int getTransWsplcdLength(void);
NVTRANS_API const nvtrans_row *getStrTransQvcloudServerPoint(void); /* block 35 */
NVTRANS_API int getTransQvcloudServerLength(void);

/* Table and row count of a block; NULL / 0 unless 1 <= blockIndex <= 35. */
NVTRANS_API const nvtrans_row *getTransNVPointFormFileFlag(int blockIndex);
NVTRANS_API int getTransNVLengthFormFileFlag(int blockIndex);

/* Table lookups. */

/* Copies the path of the first row named name into path (>= 128 bytes).
 * 1 found, 0 not found. */
NVTRANS_API int QueryNvramString(const nvtrans_row *table, int rowCount, const char *name,
                                 char *path);
/* QueryNvramString on the table of blockIndex. 1 found, 0 otherwise. */
NVTRANS_API int getUciFormNvram(int blockIndex, const char *name, char *path);
/* First block 1..35 whose table holds name; 35 when none does. */
NVTRANS_API int getUciBlockIndex(const char *name);
/* Copies the first non-empty path of the block into path. 1 found, 0 not. */
NVTRANS_API int getFirstValidUci(int blockIndex, char *path);

/* Operations. */

/* Reads the value text of name into value, which the caller sizes for the
 * longest value it can meet (at most NVTRANS_VALUE_MAX bytes are written,
 * the terminator included; every caller in the system hands in 512 bytes or
 * more). A missing name, package, section or option
 * reads as " " with result 0; an empty string value gives " " and -1. */
#define NVTRANS_VALUE_MAX 512
NVTRANS_API int nvram_get_form_uci(int blockIndex, const char *name, char *value);
/* Reads the string option at a UCI path ("package.section.option", sections
 * also as "@type[n]") into value (NVTRANS_VALUE_MAX bytes, longer text cut),
 * through the parsed packages nvram_get_form_uci keeps. 0 read; 1 when the
 * option is missing or a list (value ""); -1 when it could not be read.
 * Prints nothing: the web daemon reads its own names so on every request. */
NVTRANS_API int nvram_get_uci_path(const char *path, char *value);
/* Sets and stages the option of name. */
NVTRANS_API int nvram_set_form_uci(int blockIndex, const char *name, const char *value);
/* Deletes and stages the option of name. */
NVTRANS_API int nvram_unset_from_uci(int blockIndex, const char *name);
/* Commits every UCI package. */
NVTRANS_API int nvram_commit_from_uci(void);
/* Commits the package of the block's table. */
NVTRANS_API int nvram_commit_pacakge_from_uci(int blockIndex);
/* Prints a show line for every named row of the block. */
NVTRANS_API int nvram_show_from_uci(int blockIndex);
/* Sets every "name=value" token of list (separated by '\\', split in
 * place); result of the last set, -1 when none was performed. */
NVTRANS_API int nvram_setall_form_uci(int blockIndex, char *list);
/* Appends "NAME=VALUE" entries of the block, joined by '\\', to buffer. */
NVTRANS_API int nvram_getall_from_uci(int blockIndex, char *buffer);
/* Sets package.section[.option] to value, or adds value to the list once
 * when isList is 1; stages without commit. Result 0, -1 for bad arguments,
 * or the UCI error code of a failed lookup. */
NVTRANS_API int nvram_Add_Section_option_cmd(const char *package, const char *section,
                                             const char *option, const char *value, char isList);
/* A UCI path ("package.section[.option]", extended syntax) set to value or
 * deleted as the uci command's "set PATH=VALUE" and "delete PATH" stage it,
 * through the context the nvram writes of this process share (value never
 * goes through a command line). 0 or the store's error code; an element
 * that does not exist (in a package that does) counts as deleted. */
NVTRANS_API int nvram_uci_set_path(const char *path, const char *value);
NVTRANS_API int nvram_uci_delete_path(const char *path);
/* Same as getUciBlockIndex. */
NVTRANS_API int nvram_get_block_index(const char *name);

#ifdef __cplusplus
}
#endif
