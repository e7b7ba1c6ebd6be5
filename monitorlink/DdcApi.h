#pragma once

#include <cstdint>

// The entry points of libDDCHelper that the monitor link calls, gathered in
// one table so that tests can put a fake display library in its place. The
// default table is the library bound at load time.
struct DdcApi {
    int32_t (*InitDDCHelper)();
    int32_t (*SetLibraryOption)(int32_t option, int32_t value);
    int32_t (*EnumGetFirst)(int32_t* handle);
    int32_t (*EnumGetNext)(int32_t* handle);
    int32_t (*ReadEDID)(int32_t handle, uint8_t* buffer);
    int32_t (*DDCCIWrite)(int32_t handle, const uint8_t* body, uint8_t length);
    int32_t (*DDCCIRead)(int32_t handle, uint8_t* buffer, uint8_t* length);
    int32_t (*InstallDriver)(int32_t flags, int32_t mode);
    int32_t (*DeinitDDCHelper)();
    // nullptr in a fake that does not tell where its displays are.
    int32_t (*GetDisplayLocation)(int32_t handle, char* buffer, int32_t size);
};

// The table the monitor link calls now.
const DdcApi& CurrentDdcApi();
// Puts `api` in place (it must outlive its use); nullptr restores the linked
// library.
void SetDdcApi(const DdcApi* api);
