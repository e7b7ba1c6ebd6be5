/* libDDCHelper: DDC/CI access to the displays, over Linux i2c-dev or a
 * simulated Velk display (when DDCHELPER_SIMULATION names a simulation file at
 * InitDDCHelper). Every entry point returns 0 for success. Handles are opaque
 * 32-bit values. Any thread may call: calls on handles of different
 * displays proceed side by side, calls on one display one after the other.
 * InitDDCHelper and DeinitDDCHelper wait for the calls in progress; the
 * enumeration (EnumGetFirst, then EnumGetNext) has one cursor, so one thread
 * at a time enumerates. */
#ifndef DDCHELPER_H
#define DDCHELPER_H

#include <stdint.h>

#if defined(DDCHELPER_BUILDING)
#define DDCHELPER_API __attribute__((visibility("default")))
#else
#define DDCHELPER_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes; never confused with -errno values. */
#define DDCHELPER_OK 0
#define DDCHELPER_ERR_NOT_INITIALISED 0x1001
#define DDCHELPER_ERR_BAD_HANDLE 0x1002
#define DDCHELPER_ERR_ARGUMENT 0x1003
#define DDCHELPER_ERR_BUS 0x1004      /* the bus transfer itself failed */
#define DDCHELPER_ERR_CHECKSUM 0x1005 /* reply checksum wrong */
#define DDCHELPER_ERR_LENGTH 0x1006   /* reply length byte invalid */
#define DDCHELPER_ERR_NAK 0x1007      /* display answered with a null message */
#define DDCHELPER_ERR_NO_MORE 0x1008  /* enumeration ended */
#define DDCHELPER_ERR_UNSUPPORTED 0x1009
#define DDCHELPER_ERR_REPLY 0x100A      /* reply not from a display (source byte) */
#define DDCHELPER_ERR_NO_EDID 0x100B    /* what 0x50 holds is not an EDID */
#define DDCHELPER_ERR_PERMISSION 0x100C /* the system did not allow it */
#define DDCHELPER_ERR_INTERNAL 0x100D   /* unexpected failure inside the library */
#define DDCHELPER_ERR_GONE 0x100E       /* the display's bus is gone (unplugged) or no longer opens */

#define DDCHELPER_EDID_SIZE 256

DDCHELPER_API int32_t InitDDCHelper(void);
DDCHELPER_API int32_t EnableLog(const char* path, int32_t enable);
DDCHELPER_API int32_t SetLibraryOption(int32_t option, int32_t value);
DDCHELPER_API int32_t EnumGetFirst(int32_t* handle);
DDCHELPER_API int32_t EnumGetNext(int32_t* handle);
/* Fills DDCHELPER_EDID_SIZE bytes: the base block and the first extension. */
DDCHELPER_API int32_t ReadEDID(int32_t handle, uint8_t* buffer);
/* Sends body[0..length) (MCCS opcode first) as one DDC/CI message. */
DDCHELPER_API int32_t DDCCIWrite(int32_t handle, const uint8_t* body, uint8_t length);
/* Reads the display's reply frame into buffer: at most *length bytes (the
 * caller sets it first); on success *length holds the bytes delivered. The
 * frame as delivered: [0] source 0x6E, [1] 0x80|n, [2..2+n) body, then the
 * checksum. A reply with a bad checksum, length byte or a null message fails
 * and leaves the buffer untouched. */
DDCHELPER_API int32_t DDCCIRead(int32_t handle, uint8_t* buffer, uint8_t* length);
/* Where the display of a handle the enumeration gave out is connected: its
 * bus (the i2c-dev node, "/dev/i2c-4") or, on the simulated display, its
 * section ("Display0", "Display0.port1" once plugged into port 1). The text
 * ends in a NUL, cut to size bytes. Not logged: it sends nothing. */
DDCHELPER_API int32_t GetDisplayLocation(int32_t handle, char* buffer, int32_t size);
DDCHELPER_API int32_t InstallDriver(int32_t flags, int32_t mode);
DDCHELPER_API int32_t UninstallDriver(void);
DDCHELPER_API int32_t DeinitDDCHelper(void);

#ifdef __cplusplus
}
#endif

#endif
