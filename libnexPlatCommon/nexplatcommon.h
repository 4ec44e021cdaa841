/*
 * The platform library: this board's configuration access, factory MAC
 * addresses, link and wireless status, restore of defaults and firmware check.
 *
 * Integer results follow each function's comment; string results of the
 * interface-name functions are constants the caller must not free or change.
 * Buffers belong to the caller. Nothing here keeps state between calls.
 */
#pragma once
#ifdef __cplusplus
extern "C" {
#endif

#ifndef NEXPLATCOMMON_API
#define NEXPLATCOMMON_API __attribute__((visibility("default")))
#endif

/* Work mode codes (nvram "workMode"). */
#define WORK_MODE_AP 0
#define WORK_MODE_ROUTER 1
#define WORK_MODE_G3 2
#define WORK_MODE_WISP 3
#define WORK_MODE_REPEATERAP 4

/* WAN mode codes (nvram "wanMode"). */
#define WAN_MODE_STATIC 0
#define WAN_MODE_DHCP 1
#define WAN_MODE_PPPOE 2
#define WAN_MODE_3G 3
#define WAN_MODE_PPTP 4
#define WAN_MODE_L2TP 5

/* Stored work mode values indexed by code: "ap", "router", "g3", "wisp",
 * "repeaterap", then a null entry. */
NEXPLATCOMMON_API extern const char *const work_mode_str[];

/* ---- Configuration access ---------------------------------------------- */

/* Block 1..35 holding name, 35 when none does. */
NEXPLATCOMMON_API int nvram_get_blockindex(const char *name);
/* Reads name into value (len bytes, cut to len - 1 and terminated). Returns
 * value, or NULL for NULL arguments or a failed read (value then holds what
 * was read, usually " "). Stored values must be shorter than 512 bytes. */
NEXPLATCOMMON_API char *nvram_get_Platformlib(const char *name, char *value, int len);
/* Stages name = value without commit. 0 staged; -1 for a NULL argument or a
 * value that was not written (no table holds the name, the package cannot be
 * read, the staging area is full or its lock stays taken). */
NEXPLATCOMMON_API int nvram_set_Platformlib(const char *name, const char *value);
/* Commits every UCI package that has staged changes, reading all of them
 * before the first is replaced: 0, or -1 (nothing is committed when one of
 * them cannot be read). */
NEXPLATCOMMON_API int nvram_commit_Platformlib(void);
NEXPLATCOMMON_API int nvram_getdestroyFlag_Platformlib(void); /* -1 */
NEXPLATCOMMON_API int nvram_getcrc_Platformlib(void);         /* -1 */
/* "NAME=VALUE" entries of block 1 appended to buffer; 0 or -1. */
NEXPLATCOMMON_API int nvram_bufgetall_Platformlib(char *buffer);
/* Sets every '\\'-separated "name=value" of list into block 1; returns list. */
NEXPLATCOMMON_API char *nvram_bufsetall_Platformlib(char *list);
/* Sets package.section[.option], or adds to a list when isList is 1;
 * staged. 0, or a negative/UCI error code. */
NEXPLATCOMMON_API int Nvram_Add_Config_Item(const char *package, const char *section,
                                            const char *option, const char *value, char isList);

/* ---- Modes and interfaces ---------------------------------------------- */

NEXPLATCOMMON_API int getWorkModePlatformlib(void); /* WORK_MODE_*, router when unknown */
NEXPLATCOMMON_API int getWanModePlatformlib(void);  /* WAN_MODE_*, dhcp when unknown */
/* Stores the wanMode value of the decimal code (dhcp outside 0..5); staged.
 * Result of nvram_set_Platformlib. */
NEXPLATCOMMON_API int setWanModePlatformlib(const char *code);

NEXPLATCOMMON_API const char *getLanIfNamePlatformlib(void);    /* "br-lan" */
NEXPLATCOMMON_API const char *getWlanIfNamePlatformlib(void);   /* "wlan0" */
NEXPLATCOMMON_API const char *getWlan5GIfNamePlatformlib(void); /* "wlan1" */
NEXPLATCOMMON_API const char *getWanIfPhyNamePlatformlib(void); /* "eth1" */
/* "mywisp1" (wisp, repeater), "3g-Cellu" (cellular), else "eth1". */
NEXPLATCOMMON_API const char *getWanRockNamePlatformlib(void);
/* The interface that carries WAN traffic now: "mywisp1", "mytt2",
 * "3g-Cellu", "eth2", "usb0", "pppoe-wan" or "eth1". */
NEXPLATCOMMON_API const char *getWanIfNamePlatformlib(void);
/* 1 when the board has a 5 GHz radio, else 0. */
NEXPLATCOMMON_API int hasWifi5gPlatformlib(void);

/* ---- WAN DNS ------------------------------------------------------------ */

/* Stores "dns1 dns2" (or dns1 alone) in wanDns, at most 31 characters;
 * staged. -1 for a NULL or empty dns1. */
NEXPLATCOMMON_API int setWandnsPlatformlib(const char *dns1, const char *dns2);
/* Splits wanDns at its first blank into dns1 and dns2 (dns2 untouched when
 * there is one address). 0, or -1 when fewer than 4 characters are stored.
 * dns1 and dns2 must hold 32 bytes. */
NEXPLATCOMMON_API int getWandnsPlatformlib(char *dns1, char *dns2);
/* The first two name servers (16 bytes each) of the block of a resolver file
 * that follows the line containing tag. 0 when the file cannot be opened,
 * else 1 (outputs untouched when tag is not found). */
NEXPLATCOMMON_API int getDnsByFilePlatformlib(const char *path, const char *tag, char *dns1,
                                              char *dns2);

/* ---- Factory flash MAC addresses ---------------------------------------- */

/* Raw 6-byte reads: bytes read (6 when complete), -1 for a NULL buffer or a
 * partition that cannot be opened. */
NEXPLATCOMMON_API int flash_read_wlan_mac_ar9331(unsigned char *mac);      /* "art" 0x1002 */
NEXPLATCOMMON_API int flashReadWirelessMacPlatformlib(unsigned char *mac); /* "Factory" 4 */
NEXPLATCOMMON_API int flashReadWlanNetMacPlatformlib(unsigned char *mac);  /* "Factory" 4 */
NEXPLATCOMMON_API int flashReadWanMacPlatformlib(unsigned char *mac);      /* "Factory" 46 */
NEXPLATCOMMON_API int flashReadNicConfPlatformlib(unsigned char *bytes);   /* "Factory" 52 */
/* "XX:XX:XX:XX:XX:XX" into text (18 bytes): 1, or 0 when nothing was read. */
NEXPLATCOMMON_API int getWlanMacFromFlashPlatformlib(char *text);
NEXPLATCOMMON_API int getFormatWanMacFromFlashPlatformlib(char *text);
/* Writes the wireless MAC (text "xx:xx:xx:xx:xx:xx") to "Factory" offset 4:
 * 1 written, 0 when the text has fewer than six fields or the partition
 * cannot be opened. */
NEXPLATCOMMON_API int writeWlanMacToFlashPlatformlib(const char *text);

/* ---- Link and wireless status ------------------------------------------- */

/* 1 when the WAN port eth1 reports carrier, else 0. */
NEXPLATCOMMON_API int getWanPortPhyStatusPlatformlib(void);
/* 1 when the last station of ifname's list was active within 59 s, else 0. */
NEXPLATCOMMON_API int getWifiStaPhyStatusPlatformlib(const char *ifname);
/* As above; each station line that reads as active writes "-" and its
 * signal field into out (at least 9 bytes; at most 7 characters of the field,
 * so the text stays terminated), so when 1 out holds the deciding station's. */
NEXPLATCOMMON_API int getWifiStaPhyStatusMorePlatformlib(const char *ifname, char *out);
/* 1 when ifname's bit rate is not "0 kb", else 0. */
NEXPLATCOMMON_API int getWifiStaPhyStatusOldPlatformlib(const char *ifname);
/* 0 when the client interface apcli0 has an empty ESSID, else 1. */
NEXPLATCOMMON_API int getWispPhyStatusPlatformlib(void);
/* 1 when WPS pairing on ifname is COMPLETED, else 0. */
NEXPLATCOMMON_API int getWifiWpsStatusPlatformlib(const char *ifname);
/* Signal level ("-40 " of "Signal level=-40 dBm") and link quality ("70" of
 * "Link Quality=70/94") of ifname, each cut to 31 characters (buffers of 32
 * bytes); the count of values found, 0 to 2. */
NEXPLATCOMMON_API int getWifiStaRssiAndQuaPlatformlib(const char *ifname, char *signal,
                                                      char *quality);
/* Link bit of a switch port's status register; 0 on failure. */
NEXPLATCOMMON_API int getPortPhyStatusPlatformlib(int port);
/* 0 when mac (any letter case) is associated on ifname, else 1. */
NEXPLATCOMMON_API int appIsWirelessFormInterface(const char *ifname, const char *mac);
/* 0 when mac is associated on wlan0 or wlan1, else 1. */
NEXPLATCOMMON_API int appIsWirelessClientPlatformlib(const char *mac);
NEXPLATCOMMON_API int disConnectAllsta24gPlatformlib(void); /* 1 */
NEXPLATCOMMON_API int disConnectAllsta58gPlatformlib(void); /* 1 */
/* Site-survey lines (Address, ESSID, Frequency, Quality, Encryption) of
 * ifname into buffer (size bytes). 1, or 0 for a NULL buffer. */
NEXPLATCOMMON_API int getApListPlatformlib(char *buffer, int size, const char *ifname);

/* ---- Defaults, firmware, PHY -------------------------------------------- */

/* Restores the values of "/webs/default.cfg", makes SSID1 unique with the
 * wireless MAC and commits. 0, or -1 for a missing or malformed file. */
NEXPLATCOMMON_API int systemRestorePlatformlib(void);
/* Runs the image checker on "/tmp/tmpFW": its result code (0 accepted),
 * 99 when it left no result. */
NEXPLATCOMMON_API int checkFirmwarePlatformlib(void);
/* Powers the PHY of port up (on non-zero) or down. 1. */
NEXPLATCOMMON_API int switchPowerControlPlatformlib(int port, char on);
/* Writes "ip=..\nmask=..\ngateway=..\ndns1=..\ndns2=..\n" to path: 1, or 0
 * when the file cannot be created. */
NEXPLATCOMMON_API int saveWanInfoToFile(const char *path, const char *ip, const char *mask,
                                        const char *gateway, const char *dns1, const char *dns2);
/* Kept for the interface; 0. */
NEXPLATCOMMON_API int ParseValidInfo(const char *text, int kind);

#ifdef __cplusplus
}
#endif
