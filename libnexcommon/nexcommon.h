/*
 * libnexcommon: the common system library every program of the router links.
 *
 * Shell commands and processes, network interfaces, versions, clock and time
 * zones, memory/CPU/MTD, value strings and modem info files, the system-action
 * message queue and system log, client traffic and connection statistics.
 *
 * Conventions: plain C functions on caller-owned buffers; helpers return 1 for
 * success/true and 0 for failure/false unless stated otherwise. The few static
 * result buffers (version texts, build time, host name) belong to the library
 * and are overwritten by the next call in the same process.
 *
 * This header compiles as C.
 */
#pragma once
#include <stdint.h>

#define NEXCOMMON_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------ */
/* Shell command and process helpers                                        */
/* ------------------------------------------------------------------------ */

/* Size of the buffer a command is formatted into: longer commands run cut at
 * 511 characters. */
#define COMLIB_CMD_SIZE 512

/* Formats a command (printf-style, fixed formats only: never pass outside
 * values as the format; quote them with shellQuoteComlib and use "%s") and
 * runs it through the shell, waiting for it. Echoes the command to stdout
 * when "/tmp/cmdprintout" exists. Returns the untruncated formatted length;
 * the command's exit status is not reported. */
NEXCOMMON_API int doSystemCmdComlib(const char *format, ...) __attribute__((format(printf, 1, 2)));

/* Runs cmd and stores its output in out: 255-character chunks are appended
 * while the total stays below outsize; the first chunk that does not fit and
 * all later output are dropped whole. Always NUL-terminates out (callers pass
 * outsize >= 1). Returns the bytes stored, -1 when the pipe cannot be opened
 * (out untouched). */
NEXCOMMON_API int doShellComlib(const char *cmd, char *out, int outsize);

/* Formats a command as doSystemCmdComlib does and returns doShellComlib of
 * it. */
NEXCOMMON_API int doSysCmdOutbufComlib(char *out, int outsize, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

/* Appends "\n<ctime>     <cmd>\n" to "/tmp/cmd.log". 1 written, 0 when the
 * log cannot be opened. */
NEXCOMMON_API int logCmdComlib(const char *cmd);

/* Detaches: the parent exits(0); the child gets a new session, cwd "/" and
 * umask 0 and returns 0. -1 when fork fails. */
NEXCOMMON_API int daemonInitComlib(void);

/* Pid (>= 1) of the first process whose short command name equals name,
 * case-insensitively; 0 after five fruitless scans of /proc (about 25 ms). */
NEXCOMMON_API int getProcPidComlib(const char *name);

/* Sends sig to the first process named name. 1 sent, 0 no such process. */
NEXCOMMON_API int sendSignalComlib(const char *name, int sig);

/* 1 when a process named name runs, else 0. */
NEXCOMMON_API int checkAppExistComlib(const char *name);

/* 1 when stat() succeeds on path (files and directories alike), else 0; 0 for
 * a null path. */
NEXCOMMON_API int checkFileExistComlib(const char *path);

/* 1 when module is listed (whole name) in "/proc/modules", else 0. */
NEXCOMMON_API int checkModuleExistComlib(const char *module);

/* Writes the caller's pid (digits only, no newline) to "/var/run/<name>.pid".
 * 0 written, -1 when the file cannot be created or the path does not fit in
 * 128 bytes. */
NEXCOMMON_API int writeProPidComlib(const char *name);

/* Puts value into a shell command safely: writes it as ONE single-quoted
 * shell word, each ' written as '\'' , NUL-terminated, into out of the given
 * size. Returns 1 on success, 0 when it does not fit (out then holds "" when
 * size >= 1) or an argument is null. Use for every value that comes from a
 * request, the configuration or another program:
 *     char q[300];
 *     if (shellQuoteComlib(ssid, q, sizeof q))
 *         doSystemCmdComlib("uci set wireless.@wifi-iface[0].ssid=%s", q);
 */
NEXCOMMON_API int shellQuoteComlib(const char *value, char *out, int size);

/* ------------------------------------------------------------------------ */
/* Network interface helpers                                                */
/* ------------------------------------------------------------------------ */

/* 1 when the interface is listed in "/proc/net/dev" (exists; not "is up"). */
NEXCOMMON_API int getIfLiveComlib(const char *ifname);

/* IPv4 address / netmask of ifname as dotted quad into out (>= 16 bytes).
 * 1 success; -1 the request failed (out untouched); 0 no socket. */
NEXCOMMON_API int getIfIpComlib(const char *ifname, char *out);
NEXCOMMON_API int getIfMaskComlib(const char *ifname, char *out);

/* Hardware address of ifname as "XX:XX:XX:XX:XX:XX" (upper case) into out
 * (>= 18 bytes). Results as getIfIpComlib. */
NEXCOMMON_API int getIfMacComlib(const char *ifname, char *out);

/* The 6 hardware-address bytes of ifname. 1 success, 0 any failure (out
 * untouched). */
NEXCOMMON_API int getIfNetMacComlib(const char *ifname, unsigned char *out);

/* First two "nameserver" addresses of the resolver file path (null means
 * "/etc/resolv.conf") into dns1 and dns2 (each >= 32 bytes; both cleared
 * first). Returns how many were stored: 0, 1 or 2. */
NEXCOMMON_API int getDnsComlib(char *dns1, char *dns2, const char *path);

/* MAC of the "/proc/net/arp" entry whose address equals ip exactly, as the
 * kernel prints it, into mac (>= 18 bytes). 1 found; 0 otherwise, with mac set
 * to "00:00:00:00:00:00" (untouched when the table cannot be opened). */
NEXCOMMON_API int getArpMacByIpComlib(const char *ip, char *mac);

/* Parses six hexadecimal fields with any one-character separators into out
 * (6 bytes, zeroed first). 1 when six fields were read, else 0 (the fields
 * read so far stay in out). */
NEXCOMMON_API int etherAtoeComlib(const char *text, unsigned char *out);

/* Writes the 6 bytes of mac as "XX:XX:XX:XX:XX:XX" into out (>= 18 bytes);
 * returns out. */
NEXCOMMON_API char *etherEtoaComlib(const unsigned char *mac, char *out);

/* Lower/upper-case copy of src into dst (dst may be src). */
NEXCOMMON_API void strToLowerComlib(const char *src, char *dst);
NEXCOMMON_API void strToUpperComlib(const char *src, char *dst);

/* Prints "Big endian CPU" and returns 1 (the board is big-endian). */
NEXCOMMON_API int checkCpuEndianComlib(void);

/* 1 when ifname occurs in the first 127 bytes of the "brctl show" listing.
 * The first argument is not used. */
NEXCOMMON_API int checkBrNicComlib(const char *unused, const char *ifname);

/* 1 when "/proc/bus/usb/devices" lists a device below a root hub (Lev > 0). */
NEXCOMMON_API int checkUsbPlugComlib(void);

/* ------------------------------------------------------------------------ */
/* Versions, clock and time zones                                           */
/* ------------------------------------------------------------------------ */

#define COMLIB_VERSION_FILE "/tmp/version_info"
#define COMLIB_UNKNOWN_VERSION "Unkown version"
#define COMLIB_TZ_COUNT 424
#define COMLIB_TZ_UNKNOWN 5000

/* Writes "/tmp/version_info" (five "KEY value" lines), echoes it to stdout and
 * prints "Big endian CPU". 1 written, 0 when it cannot be created. */
NEXCOMMON_API int recordInfoVersionFileComlib(void);

/* Version texts from "/tmp/version_info" in a 32-byte library buffer (a value
 * longer than 31 characters is cut); "Unkown version" when the file is
 * missing; the previous value when the key is missing. */
NEXCOMMON_API char *getSoftVersionComlib(void);
NEXCOMMON_API char *getHardwareVersionComlib(void);

/* The library's build date and time ("%s %s") in a 64-byte library buffer. */
NEXCOMMON_API char *getBuildTimeComlib(void);

/* Local time as "YYYY-MM-DD hh:mm:ss" into out (>= 20 bytes). */
NEXCOMMON_API void getCurTimeComlib(char *out);

/* Whole seconds since boot from "/proc/uptime"; 0 on failure. */
NEXCOMMON_API unsigned long getUpTimeComlib(void);

/* Uptime / a decimal seconds text as "H hour, M min, S sec" (shorter forms
 * when hours or minutes are 0) into out (>= 64 bytes). */
NEXCOMMON_API void getSysUptimeComlib(char *out);
NEXCOMMON_API void getFormatTimeStrBySecComlib(const char *seconds, char *out);

/* Sets the clock to local midnight of "YYYY-MM-DD" (out-of-range days roll
 * over). 0 set, -1 bad text or the clock could not be set. */
NEXCOMMON_API int setSystemTimeComlib(const char *date);

/* Index (0..423) of the zone named name (IANA name with spaces for
 * underscores) and its POSIX TZ string into tz (>= 64 bytes); 5000 and tz
 * untouched when unknown. */
NEXCOMMON_API int getSysZoneComlib(const char *name, char *tz);

/* Zone name and TZ string of index into name and tz (>= 64 bytes each).
 * 0 filled, 1 index out of range (nothing touched). */
NEXCOMMON_API int getSysZoneByIndexComlib(int index, char *name, char *tz);

/* ------------------------------------------------------------------------ */
/* Memory, CPU and MTD helpers                                              */
/* ------------------------------------------------------------------------ */

/* Memory use in percent (0 on failure). *total receives MemTotal rounded up to
 * the board's nominal size (8 MB .. 1 GB, in kB), *free MemFree (kB). */
NEXCOMMON_API int getMemInfoComlib(unsigned long *total, unsigned long *free);

/* Processor use over one second (blocks one second), 1..100; 0 when
 * "/proc/stat" cannot be read. */
NEXCOMMON_API int getCpuUsePercentComlib(void);

/* Opens the MTD device of the first "/proc/mtd" line containing name, with
 * flags (0 read-only, 2 read-write). Descriptor, or a negative value. */
NEXCOMMON_API int mtdOpenComlib(const char *name, int flags);

/* Size in bytes of the partition whose "/proc/mtd" name column equals name
 * exactly (quotes included, e.g. "\"art\""); 0 when not found. */
NEXCOMMON_API int getMtdPartSizeComlib(const char *name);

/* ------------------------------------------------------------------------ */
/* Value-string and info-file helpers                                       */
/* ------------------------------------------------------------------------ */

/* Field n (from 0) of the delimit-separated list value into result, cut to
 * len-1 characters. 0 success; -1 null list/buffer, len < 1, n < 0 or fewer
 * than n+1 fields. */
NEXCOMMON_API int getNthValueSafeComlib(int n, const char *value, char delimit, char *result,
                                        int len);

/* Deletes the fields numbered in index[0..count-1] (ascending) from the list
 * value in place. Always 0 (nothing done for a null list or count < 1). */
NEXCOMMON_API int deleteNthValueMultiComlib(const int *index, int count, char *value, char delimit);

/* Value after the first '=' of the first line of path containing name
 * (substring), cut at the newline, into value (>= 256 bytes). 1 found; 0 file
 * missing or no matching line that holds a '='. */
NEXCOMMON_API int readValueByNameComlib(const char *name, char *value, const char *path);

/* Value of member key in the pretty-printed JSON that the command prints
 * (member followed by a comma; quotes of a string value dropped) into value
 * (>= 512 bytes). 1 found, 0 otherwise. */
NEXCOMMON_API int getValueFromUbusComlib(const char *cmd, const char *key, char *value);

/* Writes text (may be null: empties the file) to "/var/usbmodem/<name>".
 * 0, or -1 when the file cannot be opened. */
NEXCOMMON_API int File_Set_Modem_Info(const char *name, const char *text);

/* Reads the first line of "/var/usbmodem/<name>" (at most size-1 characters,
 * newline included) into buf. -1 file missing (buf untouched); 0 empty;
 * non-zero when a line was read. */
NEXCOMMON_API int File_Get_Modem_Info(const char *name, char *buf, int size);

/* ------------------------------------------------------------------------ */
/* Message queue and system log                                             */
/* ------------------------------------------------------------------------ */

#define COMLIB_MSG_TEXT_SIZE 256
#define COMLIB_SYSLOG_FILE "/var/systemLog.txt"
#define COMLIB_SYSLOG_MAX 200
#define COMLIB_SYSLOG_CLEAR 7

/* A system-action message: 32-bit type (> 0) and 256-byte text, 260 bytes.
 * Zero it, set the type and (type 802 only) the text, then send. */
typedef struct comlibMsg {
    int32_t type;
    char text[COMLIB_MSG_TEXT_SIZE];
} comlibMsg_t;

/* This process's queue identifier; -1 until the queue is opened. */
NEXCOMMON_API extern int msgqueue_id;

/* Opens/creates the queue ftok("/var/", 120), mode 0660. 0 ok; -1 already
 * open in this process; -2 no key; -3 msgget failed. */
NEXCOMMON_API int InitMsgQueueComlib(void);

/* Removes the queue (IPC_RMID) when open; msgqueue_id becomes -1. Always 0. */
NEXCOMMON_API int removeMsgQueueComlib(void);

/* Sends msg (opens the queue first when needed; waits when the queue is
 * full). 0 sent, -1 failed. */
NEXCOMMON_API int sendMsgComlib(const comlibMsg_t *msg);

/* Sends msg without waiting: 0 sent; 1 the queue has no room now (send it
 * again later); -1 failed. A queue removed since it was opened is opened (or
 * made) again once. */
NEXCOMMON_API int sendMsgNowaitComlib(const comlibMsg_t *msg);

/* Receives the oldest message into msg (zeroed first). Text bytes received
 * (256), or -1 when none is waiting / on error. The Block variant waits.
 * Either takes a message the system cannot hold off the queue and answers -1
 * for it: errno ERANGE for a type beyond 32 bits; errno E2BIG (Block variant)
 * for a text longer than 256 bytes, which receiveMsgComlib cuts instead. */
NEXCOMMON_API int receiveMsgComlib(comlibMsg_t *msg);
NEXCOMMON_API int receiveMsgBlockComlib(comlibMsg_t *msg);

/* Prints "printMsgComlib:124:msg-type=%d,msg-text=%s\n". Returns 0. */
NEXCOMMON_API int printMsgComlib(const comlibMsg_t *msg);

/* Adds "YYYY-MM-DD hh:mm:ss,<type>, <text>" to "/var/systemLog.txt" (at most
 * 200 entries, oldest dropped); type 7 clears the log to "000\n". */
NEXCOMMON_API void systemLogComlib(int type, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

/* ------------------------------------------------------------------------ */
/* Client traffic and connection statistics                                 */
/* ------------------------------------------------------------------------ */

/* "/etc/BrandInfo": the manufacturer list (MAC prefix "xx-xx-xx", name from
 * the 19th character on). */
NEXCOMMON_API extern const char *pcBrandInfoPath;

/* Millisecond clock (seconds*1000 + ms, 32-bit, wraps). */
NEXCOMMON_API unsigned int TimeNow(void);

/* (cur - old) bytes over (curTime - oldTime) ms, in thousands of bytes per
 * second. The Client variants give 0.0 when oldTime is 0.0. */
NEXCOMMON_API double GetTrafficRate(unsigned long long cur, unsigned long long old, double curTime,
                                    double oldTime);
NEXCOMMON_API double GetClientDownTrafficRate(unsigned long long cur, unsigned long long old,
                                              double curTime, double oldTime);
NEXCOMMON_API double GetClientUpTrafficRate(unsigned long long cur, unsigned long long old,
                                            double curTime, double oldTime);

/* Rate against the stored sample (0.0 when *oldTime is 0.0); then stores cur
 * in *old always and curTime in *oldTime when update is not 0. */
NEXCOMMON_API double GetGeneralDownTrafficRate(unsigned long long cur, unsigned long long *old,
                                               double curTime, double *oldTime, int update);
NEXCOMMON_API double GetGeneralUpTrafficRate(unsigned long long cur, unsigned long long *old,
                                             double curTime, double *oldTime, int update);

/* Rate text ("0.01K/s", "1.24M/s", "x.xxG/s") / byte count text ("999B",
 * "1.1K", "1.6M", "2.0G") into buf of size bytes. */
NEXCOMMON_API void GetShowTrafficRateString(char *buf, int size, double rate);
NEXCOMMON_API void GetShowTrafficTypeString(char *buf, int size, unsigned long long bytes);

/* Transmit / receive byte totals of the first "/proc/net/dev" line containing
 * ifname. */
NEXCOMMON_API void GetGeneralTrafficType(unsigned long long *sent, unsigned long long *recv,
                                         const char *ifname);

/* Per-client byte totals from the two FORWARD accounting rules. */
NEXCOMMON_API void GetClientTrafficType(const char *ip, unsigned long long *up,
                                        unsigned long long *down);

/* 1 when a FORWARD rule line contains ip. */
NEXCOMMON_API int IsHaveIptableRule(const char *ip);

/* Adds the two accounting rules for ip unless a rule already mentions it. */
NEXCOMMON_API void UpdateIptable(const char *ip);

/* Connection counts from the connection-tracking table; always return 0. */
NEXCOMMON_API int GetGeneralTCPConnectNumber(int *count);
NEXCOMMON_API int GetClientTCPConnectNumber(const char *ip, int *count);
NEXCOMMON_API int GetGeneralUDPConnectNumber(int *count);
NEXCOMMON_API int GetClientUDPConnectNumber(const char *ip, int *count);

/* 1 when a "/tmp/dhcp.leases" line contains ip. */
NEXCOMMON_API int IsDhcpIp(const char *ip);

/* Host name word of the first lease line containing text into out (>= 128
 * bytes). 1 matched, else 0. */
NEXCOMMON_API int GetDHCPHostName(const char *text, char *out);

/* Host name of ip (lease, then resolver); "unknown" when none. Never null;
 * library buffer valid until the next call. */
NEXCOMMON_API char *GetHostName(const char *ip);

/* Traffic record file "/tmp/trafficdata" ("%s %llu %llu %u" per client),
 * staged through "/tmp/trafficdatatmp". */
NEXCOMMON_API void WriteTrafficDataToTmpFile(const char *key, unsigned long long first,
                                             unsigned long long second, unsigned int third);
NEXCOMMON_API void UpateTrafficDataToFile(void);
NEXCOMMON_API void ReadTrafficOldDataFormFile(const char *key, unsigned long long *first,
                                              unsigned long long *second, unsigned int *third);

/* MAC text (hex fields, any separator) into 6 bytes; missing fields are 0.
 * 0, or -1 for a null argument. */
NEXCOMMON_API int MacStrToBin(const char *text, unsigned char *out);

/* "xx-xx-xx" (lower case) prefix of a MAC text into out (>= 9 bytes). */
NEXCOMMON_API void GetMacOUI(const char *mac, char *out);

/* Manufacturer of the MAC prefix from "/etc/BrandInfo" into line (size
 * bytes). 1 found, else 0. */
NEXCOMMON_API int QueryClientManufacturer(const char *prefix, char *line, int size);

#ifdef __cplusplus
}
#endif
