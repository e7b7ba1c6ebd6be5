// Placeholder: finds no display.
#include "DDCHelper.h"

extern "C" {
int32_t InitDDCHelper(void) { return DDCHELPER_OK; }
int32_t EnableLog(const char*, int32_t) { return DDCHELPER_OK; }
int32_t SetLibraryOption(int32_t, int32_t) { return DDCHELPER_OK; }
int32_t EnumGetFirst(int32_t*) { return DDCHELPER_ERR_NO_MORE; }
int32_t EnumGetNext(int32_t*) { return DDCHELPER_ERR_NO_MORE; }
int32_t ReadEDID(int32_t, uint8_t*) { return DDCHELPER_ERR_BAD_HANDLE; }
int32_t DDCCIWrite(int32_t, const uint8_t*, uint8_t) { return DDCHELPER_ERR_BAD_HANDLE; }
int32_t DDCCIRead(int32_t, uint8_t*, uint8_t*) { return DDCHELPER_ERR_BAD_HANDLE; }
int32_t InstallDriver(int32_t, int32_t) { return DDCHELPER_OK; }
int32_t UninstallDriver(void) { return DDCHELPER_OK; }
int32_t DeinitDDCHelper(void) { return DDCHELPER_OK; }
}
