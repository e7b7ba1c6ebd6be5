/* Drives libDDCHelper.so from plain C over a simulation file: the header
 * must compile as C and the entry points must link from C. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "DDCHelper.h"

static int failures = 0;

/* Counts a failure and goes on, so that one run shows them all and the files are still removed at
   the end. */
static void check(int ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

int main(void) {
    /* An array, not a pointer to a literal, because mkdtemp writes the name into it. */
    char folder[] = "/tmp/ddchelper-c-XXXXXX";
    char sim[128], state[160];
    if (!mkdtemp(folder)) return 2;
    snprintf(sim, sizeof sim, "%s/sim.ini", folder);
    snprintf(state, sizeof state, "%s.state", sim);
    FILE* f = fopen(sim, "w");
    if (!f) return 2;
    fputs("[Display0]\nMonitorName=Velk VX27\nSensor=4660 2 3 4\n", f);
    fclose(f);
    /* Set before the first call into the library, so that it finds the simulated display and not a
       real one. */
    setenv("DDCHELPER_SIMULATION", sim, 1);

    int32_t handle = 0, next = 0;
    uint8_t edid[DDCHELPER_EDID_SIZE];
    const uint8_t query[6] = {0x01, 0xFE, 0x0C, 0x00, 0x02, 0x00};
    uint8_t reply[32];
    uint8_t length = 10;

    check(InitDDCHelper() == DDCHELPER_OK, "InitDDCHelper");
    check(SetLibraryOption(0, 3) == DDCHELPER_OK, "SetLibraryOption");
    check(EnumGetFirst(&handle) == DDCHELPER_OK, "EnumGetFirst finds the display");
    check(EnumGetNext(&next) == DDCHELPER_ERR_NO_MORE, "EnumGetNext ends");
    /* The name descriptor starts at byte 90 and its text five bytes later. */
    check(ReadEDID(handle, edid) == DDCHELPER_OK && memcmp(edid + 95, "Velk VX27\n", 10) == 0, "ReadEDID name");
    check(DDCCIWrite(handle, query, 6) == DDCHELPER_OK, "DDCCIWrite");
    check(DDCCIRead(handle, reply, &length) == DDCHELPER_OK && length == 10, "DDCCIRead");
    /* The file gives 4660, which is 0x1234, and the low byte comes first. */
    check(reply[7] == 0x34 && reply[8] == 0x12, "sensor count in bytes 7 and 8");
    check(DeinitDDCHelper() == DDCHELPER_OK, "DeinitDDCHelper");

    /* rmdir removes only an empty folder, so both files go first. */
    unlink(sim);
    unlink(state);
    rmdir(folder);
    if (failures == 0) printf("c api: all checks passed\n");
    /* 1 means a failed check; 2, above, that the test could not be set up. */
    return failures == 0 ? 0 : 1;
}
