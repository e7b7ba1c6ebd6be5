#include "DdcApi.h"

#include "DDCHelper.h"

namespace {

const DdcApi kLinkedApi = {
    ::InitDDCHelper, ::SetLibraryOption, ::EnumGetFirst,  ::EnumGetNext,     ::ReadEDID,
    ::DDCCIWrite,    ::DDCCIRead,        ::InstallDriver, ::DeinitDDCHelper, ::GetDisplayLocation,
};

const DdcApi* gCurrentApi = &kLinkedApi;

}  // namespace

const DdcApi& CurrentDdcApi() { return *gCurrentApi; }

void SetDdcApi(const DdcApi* api) { gCurrentApi = api ? api : &kLinkedApi; }
