/*
 * Compares wParam whole, so 0xF021 is not taken for SC_MINIMIZE.
 */
#include "SystemCommandFilter.h"

bool IsHideIntoTrayCommand(uint32_t message, uintptr_t wParam) {
    return message == WM_SYSCOMMAND && (wParam == SC_MINIMIZE || wParam == SC_CLOSE);
}
