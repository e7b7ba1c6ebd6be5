/*
 * Checks the monitor link against a fake DDC library and a clock that moves only when told to, so
 * call order and pause lengths can be compared exactly. The tests follow a link's life: starting
 * and stopping, installing the driver, listing displays, choosing one by the name in its EDID,
 * then writing and reading messages. The later tests cover the pauses, which run either in 2 ms
 * steps or, once a wait hook is set, inside the event loop. The fixture starts the link before a
 * test body and stops it afterwards, so a body that stops the link itself has to start it again.
 * Tables of cases drive the parameterised suites.
 */
#include <algorithm>
#include <array>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DynamicLibrary.h"
#include "LinkFixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The fixture's SetUp has already started the link, so the body only looks at the state left
// behind. The single recorded name shows that starting neither installs a driver nor looks for
// displays.
TEST_F(LinkTest, StartLeavesAnEmptyTableAndZeroedBuffers) {
    EXPECT_EQ(MonitorTable.count, 0);
    EXPECT_EQ(MonitorTable.selected, -1);
    EXPECT_EQ(ReplyLength, 0);
    ASSERT_NE(MonitorEdid, nullptr);
    ASSERT_EQ(MonitorEdid->length, 256);
    EXPECT_EQ(std::count(MonitorEdid->data, MonitorEdid->data + 256, 0), 256);
    ASSERT_NE(MessageBuffer, nullptr);
    EXPECT_EQ(std::count(MessageBuffer, MessageBuffer + MessageBufferSize, 0), MessageBufferSize);
    EXPECT_EQ(fake->Names(), std::vector<std::string>{"InitDDCHelper"});
}

// The buffer pointers must be null after a stop, and the library's own shutdown must be the last
// call it receives.
TEST_F(LinkTest, StopReleasesTheBuffersAndDeinitialisesLast) {
    StopMonitorLink();
    EXPECT_EQ(MonitorEdid, nullptr);
    EXPECT_EQ(MessageBuffer, nullptr);
    EXPECT_EQ(fake->Names().back(), "DeinitDDCHelper");
    StartMonitorLink();  // for TearDown
}

// The fake has no handles here, so both rounds run: install through the loader, set option 0 to 3,
// look for a display, install through the linked entry point, look again. The option is set once,
// between the first install and the first search, and there is no third attempt.
TEST_F(LinkTest, NoDisplayInstallsTheDriverTwiceAndFindsNone) {
    const int32_t count = EnumerateMonitors();
    EXPECT_EQ(count, 0);
    EXPECT_EQ(fake->Names(), (std::vector<std::string>{"InitDDCHelper", "InstallDriver(dlopen)", "SetLibraryOption",
                                                       "EnumGetFirst", "InstallDriver", "EnumGetFirst"}));
    EXPECT_THAT(fake->optionsSet, ElementsAre(std::pair(0, 3)));
    EXPECT_THAT(fake->installArguments, ElementsAre(std::pair(0, 1), std::pair(0, 1)));

    // With a count of 0 the selection has no handle to look at: it answers -1, reads no EDID and
    // leaves the record as zeroed by the start.
    MonitorTable.count = count;
    MonitorTable.selected = SelectSupportedMonitor(0, MonitorTable.handles, count, MonitorEdid);
    EXPECT_EQ(MonitorTable.selected, -1);
    EXPECT_EQ(std::count(MonitorEdid->data, MonitorEdid->data + 256, 0), 256);
    EXPECT_EQ(fake->Count("ReadEDID"), 0);
}

// installsBeforeDisplays is how many installs the fake needs before it shows its displays;
// installs through the loader and through the linked entry point both count towards it.
struct EnumerationCase {
    const char* what;
    int displays;
    int installsBeforeDisplays;
    int32_t expectedCount;
    int expectedInstalls;
};
// GoogleTest finds this overload by argument type and prints the case's text in a failure message
// instead of the struct's raw bytes.
void PrintTo(const EnumerationCase& c, std::ostream* os) { *os << c.what; }

// LinkTest is already a test fixture, so the parameter comes in through WithParamInterface;
// deriving from TestWithParam as well would bring in a second Test base.
class EnumerationTest : public LinkTest, public ::testing::WithParamInterface<EnumerationCase> {};

TEST_P(EnumerationTest, CountsTheDisplaysFoundUpToTheTableSize) {
    const EnumerationCase& c = GetParam();
    for (int i = 0; i < c.displays; ++i) fake->handles.push_back(100 + i);
    fake->installsBeforeDisplays = c.installsBeforeDisplays;

    // One slot more than the table has, filled with a value that no fake handle uses. With twelve
    // displays, slots 0 to 9 must hold 100 to 109 and the extra slot must still be -7.
    int32_t slots[MonitorTableSlots + 1];
    std::fill(std::begin(slots), std::end(slots), -7);
    EXPECT_EQ(EnumerateDisplays(slots), c.expectedCount);
    for (int i = 0; i < c.expectedCount; ++i) EXPECT_EQ(slots[i], 100 + i) << i;
    EXPECT_EQ(slots[MonitorTableSlots], -7) << "wrote past the table";
    // The fake records the two ways of installing under different names, so both are added up.
    EXPECT_EQ(fake->Count("InstallDriver") + fake->Count("InstallDriver(dlopen)"), c.expectedInstalls);
}

// The second case needs two installs: the first search finds nothing, the second finds all three
// displays. The third case needs three, but enumeration gives up after two, so its count is 0
// although displays are attached.
INSTANTIATE_TEST_SUITE_P(Cases, EnumerationTest,
                         ::testing::Values(EnumerationCase{"one display", 1, 1, 1, 1},
                                           EnumerationCase{"found after the second install, two more", 3, 2, 3, 2},
                                           EnumerationCase{"driver never takes", 3, 3, 0, 2},
                                           EnumerationCase{"exactly ten", 10, 1, 10, 1},
                                           EnumerationCase{"twelve, table holds ten", 12, 1, 10, 1}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the spaces and commas of the descriptions are replaced.
                             // The cast is needed because isalnum is undefined for a negative
                             // char.
                             std::string name = info.param.what;
                             for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// The handles go into the table in the order found; the number of them is the return value.
TEST_F(LinkTest, EnumerateMonitorsFillsTheMonitorTable) {
    fake->handles = {7, 8};
    EXPECT_EQ(EnumerateMonitors(), 2);
    EXPECT_EQ(MonitorTable.handles[0], 7);
    EXPECT_EQ(MonitorTable.handles[1], 8);
}

// expectedOpens counts attempts, including those that find no library; expectedCloses counts
// libraries that were really opened and must be given back.
struct LoaderCase {
    const char* what;
    bool beside;
    bool byName;
    bool exportsEntry;
    int expectedOpens;
    bool expectedInstall;
    int expectedCloses;
};
void PrintTo(const LoaderCase& c, std::ostream* os) { *os << c.what; }

class InstallDriverDynamicallyTest : public LinkTest, public ::testing::WithParamInterface<LoaderCase> {};

// The full path beside the program is tried first and the bare name only if that fails. A library
// that opens but lacks the entry point ends the search: no second open, no install, one close.
TEST_P(InstallDriverDynamicallyTest, LoadsFromTheProgramFolderFirstAndSkipsSilently) {
    const LoaderCase& c = GetParam();
    fake->libraryBesideProgram = c.beside;
    fake->libraryByName = c.byName;
    fake->exportsInstallDriver = c.exportsEntry;
    InstallDriverDynamically();

    ASSERT_EQ(static_cast<int>(fake->opened.size()), c.expectedOpens);
    EXPECT_EQ(fake->opened[0], ExecutableFolder() + "libDDCHelper.so");
    // The second path exists only when the first open failed, so indexing it without this check
    // would run past the end in the other cases.
    if (c.expectedOpens > 1) {
        EXPECT_EQ(fake->opened[1], "libDDCHelper.so");
    }
    EXPECT_EQ(fake->Count("InstallDriver(dlopen)"), c.expectedInstall ? 1 : 0);
    if (c.expectedInstall) {
        EXPECT_THAT(fake->installArguments, ElementsAre(std::pair(0, 1)));
    }
    // The library is closed after a successful install too, not only when its entry point is
    // absent.
    EXPECT_EQ(fake->closed, c.expectedCloses);
}

INSTANTIATE_TEST_SUITE_P(Cases, InstallDriverDynamicallyTest,
                         ::testing::Values(LoaderCase{"beside", true, true, true, 1, true, 1},
                                           LoaderCase{"byName", false, true, true, 2, true, 1},
                                           LoaderCase{"missing", false, false, true, 2, false, 0},
                                           LoaderCase{"noEntry", true, true, false, 1, false, 1}),
                         [](const auto& info) { return std::string(info.param.what); });

// The closing slash matters because callers append a file name directly, as the loader test does
// with libDDCHelper.so. The last check requires the test program to be run from somewhere below a
// folder called tests.
TEST(ExecutableFolderTest, IsTheFolderOfTheRunningProgram) {
    const std::string folder = ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_EQ(folder.back(), '/');
    EXPECT_NE(folder.find("/tests/"), std::string::npos) << folder;
}

struct SelectionCase {
    const char* what;
    std::vector<std::string> names;
    int32_t expected;
};
void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.what; }

class SelectionTest : public LinkTest, public ::testing::WithParamInterface<SelectionCase> {};

// Display i gets handle 50 + i and an EDID carrying its name, so the result, an index into the
// handles, cannot be mistaken for a handle.
TEST_P(SelectionTest, PicksTheFirstDisplayWhoseNameBeginsWithVelk) {
    const SelectionCase& c = GetParam();
    std::vector<int32_t> handles;
    for (size_t i = 0; i < c.names.size(); ++i) {
        const int32_t handle = 50 + static_cast<int32_t>(i);
        handles.push_back(handle);
        fake->edids[handle] = EdidWithName(c.names[i]);
    }
    const int32_t selected =
        SelectSupportedMonitor(0, handles.data(), static_cast<int32_t>(handles.size()), MonitorEdid);
    EXPECT_EQ(selected, c.expected);

    // The record keeps the EDID read last: the selected one's, or the last
    // display's when none qualifies.
    const size_t last = selected >= 0 ? static_cast<size_t>(selected) : c.names.size() - 1;
    // Reading stops at the first match. In afterOthers index 1 is selected, so two EDIDs are read;
    // in otherCase nothing matches, so all three are read and the third stays in the record.
    EXPECT_EQ(fake->Count("ReadEDID"), static_cast<int>(last + 1));
    EXPECT_EQ(0, std::memcmp(MonitorEdid->data, fake->edids[handles[last]].data(), 256));
}

// The match is case-sensitive, starts at the first character and needs all four letters, but no
// space has to follow. "Velk ABCDEFGH" is exactly 13 characters, so its descriptor is full and has
// no closing line feed.
INSTANTIATE_TEST_SUITE_P(Cases, SelectionTest,
                         ::testing::Values(SelectionCase{"firstOfTwo", {"Velk LT27", "Velk LT32"}, 0},
                                           SelectionCase{"afterOthers", {"DELL U2720", "Velk LT27"}, 1},
                                           SelectionCase{"justTheWord", {"Velk"}, 0},
                                           SelectionCase{"thirteenCharacters", {"Other", "Velk ABCDEFGH"}, 1},
                                           SelectionCase{"otherCase", {"velk LT27", "VELK LT27", "VelK"}, -1},
                                           SelectionCase{"wordLater", {"My Velk", " Velk", "XVelk"}, -1},
                                           SelectionCase{"prefixOnly", {"Vel", "Vel k"}, -1}),
                         [](const auto& info) { return std::string(info.param.what); });

// Handle 5 has a name that would qualify, so the -1 can only come from the nonzero first argument.
TEST_F(LinkTest, SelectionWithSkipReadsNothing) {
    fake->edids[5] = EdidWithName("Velk LT27");
    const int32_t handles[] = {5};
    EXPECT_EQ(SelectSupportedMonitor(1, handles, 1, MonitorEdid), -1);
    EXPECT_EQ(fake->Count("ReadEDID"), 0);
}

// The marker sits where the name descriptor begins and is not zero, so either clearing or
// overwriting the record would show. The result is 0 even though the read failed, so it does not
// tell the two outcomes apart.
TEST_F(LinkTest, ReadMonitorEdidIgnoresAFailedReadAndKeepsTheRecord) {
    MonitorEdid->data[72] = 0x55;
    EXPECT_EQ(ReadMonitorEdid(0, 99, MonitorEdid->data), 0);  // the fake knows no handle 99
    EXPECT_EQ(fake->Count("ReadEDID"), 1);
    EXPECT_EQ(MonitorEdid->data[72], 0x55);
}

// Nothing has been selected since the start, so the selected slot is -1. Both transfers then
// report 0, the same as success, and still take the 80 ms settle pause. Each byte holds its own
// index so that a change to the buffer shows up.
TEST_F(LinkTest, WithoutASelectedDisplayTransfersSendNothingAndStillSettle) {
    uint8_t bytes[MessageBufferSize];
    for (int i = 0; i < MessageBufferSize; ++i) bytes[i] = static_cast<uint8_t>(i);
    uint8_t length = 10;

    uint32_t start = clock.tick;
    EXPECT_EQ(TransferWriteRead(bytes, 6, &length), 0);
    EXPECT_EQ(Elapsed(start), 80u);
    start = clock.tick;
    EXPECT_EQ(TransferWrite(bytes, 6), 0);
    EXPECT_EQ(Elapsed(start), 80u);

    EXPECT_EQ(fake->Count("DDCCIWrite") + fake->Count("DDCCIRead"), 0);
    for (int i = 0; i < MessageBufferSize; ++i) EXPECT_EQ(bytes[i], i);
    EXPECT_EQ(length, 10);
}

// Slot 0 holds a different handle, 11, so a transfer that used the first slot instead of the
// selected slot 2 would be caught.
TEST_F(LinkTest, TransfersGoToTheHandleInTheSelectedSlot) {
    MonitorTable.handles[0] = 11;
    SelectDisplay(33, 2);
    uint8_t bytes[MessageBufferSize] = {0x03, 0x10, 0x00, 0x01};
    uint8_t length = 10;
    TransferWrite(bytes, 4);
    TransferWriteRead(bytes, 4, &length);
    for (const auto& call : fake->calls) {
        // Matching the prefix at position 0 covers both DDCCIWrite and DDCCIRead.
        if (call.name.rfind("DDCCI", 0) == 0) {
            EXPECT_EQ(call.handle, 33) << call.name;
        }
    }
    // Without this count the loop above would also pass if no transfer had reached the library.
    EXPECT_EQ(fake->Count("DDCCIWrite"), 2);
}

// The result lists are handed out in call order and 0 follows once they run out, so an empty list
// means that every call succeeds.
struct WriteReadCase {
    const char* what;
    std::vector<int32_t> writeResults;
    std::vector<int32_t> readResults;
    int32_t expectedResult;
    uint32_t expectedMs;
    int expectedWrites;
    int expectedReads;
};
void PrintTo(const WriteReadCase& c, std::ostream* os) { *os << c.what; }

class WriteReadTest : public LinkTest, public ::testing::WithParamInterface<WriteReadCase> {};

// A failed step is tried once more after 100 ms. An accepted write is followed by 40 ms before the
// read, and 80 ms of settling close the exchange whatever its result.
TEST_P(WriteReadTest, RetriesOnceWithPlainPausesAndReportsTheRead) {
    const WriteReadCase& c = GetParam();
    fake->writeResults.assign(c.writeResults.begin(), c.writeResults.end());
    fake->readResults.assign(c.readResults.begin(), c.readResults.end());
    fake->reply = [](uint8_t* buffer, uint8_t* length) {
        std::memset(buffer, 0xAB, *length);
        return 0;
    };
    uint8_t bytes[MessageBufferSize] = {0x01, 0xFE, 0x0C, 0x00, 0x02, 0x00};
    uint8_t length = 10;

    const uint32_t start = clock.tick;
    EXPECT_EQ(DisplayWriteRead(0, 21, bytes, 6, &length), c.expectedResult);
    EXPECT_EQ(Elapsed(start), c.expectedMs);
    EXPECT_EQ(fake->Count("DDCCIWrite"), c.expectedWrites);
    EXPECT_EQ(fake->Count("DDCCIRead"), c.expectedReads);
    // Every read may fill the whole reply area.
    for (const auto& call : fake->calls) {
        if (call.name == "DDCCIRead") {
            EXPECT_EQ(call.replyCapacity, 10);
        }
    }
    // The 40 and 100 ms pauses run no events; only the 80 ms settle pause
    // does, on every other 2 ms turn.
    EXPECT_EQ(eventRuns(), 20);
    // The buffer's contents are checked only after success, since the fill function runs only for
    // reads that the scripted results let through.
    if (c.expectedResult == 0) {
        for (int i = 0; i < 10; ++i) EXPECT_EQ(bytes[i], 0xAB) << "reply lands over the message";
    }
}

// In writeFailsOnce the times are 100 for the retry, 40 before the read and 80 to settle, 220 ms
// in all. A failed read repeats only the read, never the write. The reported result belongs to the
// last call made: 6 from the second write when nothing is read, 9 from the second read in
// everythingFails.
INSTANTIATE_TEST_SUITE_P(Cases, WriteReadTest,
                         ::testing::Values(WriteReadCase{"allSucceed", {}, {}, 0, 40 + 80, 1, 1},
                                           WriteReadCase{"writeFailsOnce", {5}, {}, 0, 100 + 40 + 80, 2, 1},
                                           // The display never took the request: a read would
                                           // get the answer to an earlier one.
                                           WriteReadCase{"writeFailsTwiceNothingIsRead", {5, 6}, {}, 6, 100 + 80, 2, 0},
                                           WriteReadCase{"readFailsOnce", {}, {7}, 0, 40 + 100 + 80, 1, 2},
                                           WriteReadCase{"readFailsTwice", {}, {7, 9}, 9, 40 + 100 + 80, 1, 2},
                                           WriteReadCase{"everythingFails", {5}, {7, 9}, 9, 100 + 40 + 100 + 80, 2, 2}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(LinkTest, AShortReplyKeepsTheWholeReadAreaAcrossTheSettlePause) {
    // The display answers 3 bytes of a 10-byte area; the rest of the area
    // still holds the message. A transfer in the settle pause overwrites the
    // whole buffer: afterwards all 10 bytes are as the read left them.
    fake->reply = [](uint8_t* buffer, uint8_t* length) {
        buffer[0] = 0xA1;
        buffer[1] = 0xA2;
        buffer[2] = 0xA3;
        *length = 3;
        return 0;
    };
    uint8_t bytes[MessageBufferSize] = {0x01, 0xFE, 0x0C, 0x00, 0x02, 0x00};
    std::array<uint8_t, 10> afterRead{};
    // The counter is raised before this runs, so the first run sees 1 and takes its snapshot
    // before anything is overwritten. That run and each later one then fill the whole buffer with
    // 0xEE, as a transfer started from an event could.
    onEvents() = [&] {
        if (eventRuns() == 1) std::copy_n(bytes, afterRead.size(), afterRead.begin());
        std::memset(bytes, 0xEE, sizeof bytes);
    };
    uint8_t length = 10;
    EXPECT_EQ(DisplayWriteRead(0, 21, bytes, 6, &length), 0);
    EXPECT_EQ(length, 3);
    // Three reply bytes replace 01 FE 0C; the 00 02 00 after them are left from the message and
    // the rest is the array's zero fill.
    EXPECT_THAT(afterRead, ElementsAre(0xA1, 0xA2, 0xA3, 0x00, 0x02, 0x00, 0, 0, 0, 0));
    // All ten bytes must be put back, not just the three that the reply length reports; otherwise
    // 0xEE would remain from index 3 on.
    EXPECT_TRUE(std::equal(afterRead.begin(), afterRead.end(), bytes));
}

// Only one failure is queued, so a retry would succeed and hide it: the error result and the
// single recorded write together rule that out. The settle pause is kept even after a failed
// write.
TEST_F(LinkTest, DisplayWriteReportsTheWriteWithoutRetry) {
    fake->writeResults = {DDCHELPER_ERR_BUS};
    uint8_t bytes[4] = {0x03, 0x10, 0x00, 0xC8};
    const uint32_t start = clock.tick;
    EXPECT_EQ(DisplayWrite(0, 3, bytes, 4), DDCHELPER_ERR_BUS);
    EXPECT_EQ(Elapsed(start), 80u);
    ASSERT_EQ(fake->Count("DDCCIWrite"), 1);
    EXPECT_THAT(fake->Writes()[0].bytes, ElementsAre(0x03, 0x10, 0x00, 0xC8));
}

struct PumpCase {
    uint32_t ms;
    uint32_t startTick;
    uint32_t expectedElapsed;
    size_t expectedSleeps;
    int expectedEvents;
};
void PrintTo(const PumpCase& c, std::ostream* os) { *os << c.ms << " ms from tick " << c.startTick; }

class PumpedDelayTest : public LinkTest, public ::testing::WithParamInterface<PumpCase> {};

// With no wait hook set, the delay sleeps 2 ms at a time until at least the requested time has
// passed, and returns the time that really went by. Turns count from 0 and events run on the odd
// ones.
TEST_P(PumpedDelayTest, SleepsInTwoMillisecondStepsAndRunsEventsOnOddTurns) {
    const PumpCase& c = GetParam();
    clock.tick = c.startTick;
    clock.sleeps.clear();
    EXPECT_EQ(PumpedDelay(c.ms), c.expectedElapsed);
    EXPECT_EQ(clock.sleeps.size(), c.expectedSleeps);
    for (uint32_t s : clock.sleeps) EXPECT_EQ(s, 2u);
    EXPECT_EQ(eventRuns(), c.expectedEvents);
    EXPECT_EQ(PumpedDelayDepth, 0);
}

// A wait of 5 ms takes three sleeps and returns 6, with events on turn 1 only; 2 ms ends after
// turn 0 and runs none. In the last case the tick goes from 0xFFFFFFF0 to 0x40, and the unsigned
// difference is still 80, which is why elapsed time has to be measured by subtraction.
INSTANTIATE_TEST_SUITE_P(Cases, PumpedDelayTest,
                         ::testing::Values(PumpCase{0, 1000, 0, 0, 0}, PumpCase{2, 1000, 2, 1, 0},
                                           PumpCase{5, 1000, 6, 3, 1}, PumpCase{80, 1000, 80, 40, 20},
                                           // The tick wraps during the wait.
                                           PumpCase{80, 0xFFFFFFF0u, 80, 40, 20}));

// The event loop's wait, on the fake clock: each wait handles events for
// `eventAfter` ms at most (an event arrives then) before it returns.
class EventWaitTest : public LinkTest {
protected:
    // The waits list and the event interval are static, because the hook is called without a
    // fixture object. They outlive a test, so they are reset here before the hook goes in.
    void SetUp() override {
        LinkTest::SetUp();
        waits().clear();
        eventAfter() = 0;
        SetEventWaitHook(&FakeWait);
    }
    void TearDown() override {
        SetEventWaitHook(nullptr);
        LinkTest::TearDown();
    }
    static std::vector<uint32_t>& waits() {
        static std::vector<uint32_t> w;
        return w;
    }
    static uint32_t& eventAfter() {
        static uint32_t ms = 0;
        return ms;
    }
    // Time passes up to the next event or the end of the wait, whichever is nearer, and 0 means no
    // event comes early. Sleeping on the link's clock both moves the tick and logs the sleep.
    // Events run after every wait, so their count equals the number of waits.
    static void FakeWait(uint32_t ms) {
        waits().push_back(ms);
        const uint32_t passed = eventAfter() != 0 && eventAfter() < ms ? eventAfter() : ms;
        CurrentLinkClock().Sleep(passed);
        RunEvents();
    }
};

// After each return the delay asks again for just the time left: for 80 ms with events every 30,
// it waits 80, 50 and 20, of which 30, 30 and 20 pass. The total is exact here, so 5 ms lasts 5
// and not the 6 of the stepped wait.
TEST_F(EventWaitTest, WaitsInTheEventLoopForWhatIsLeftWithoutSteppingOrOtherSleeps) {
    struct Case {
        uint32_t ms;
        uint32_t eventAfter;  // 0: nothing arrives before the deadline
        std::vector<uint32_t> expectedWaits;
    };
    const Case cases[] = {
        {0, 0, {}},  // returns at once, handling nothing
        {1, 0, {1}},
        {500, 0, {500}},
        {80, 30, {80, 50, 20}},  // events at 30 and 60 ms: handled then, the rest waited for
        {5, 1, {5, 4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ms << " ms, events every " << c.eventAfter << " ms");
        waits().clear();
        eventRuns() = 0;
        eventAfter() = c.eventAfter;
        clock.sleeps.clear();
        const uint32_t start = clock.tick;
        EXPECT_EQ(PumpedDelay(c.ms), c.ms);
        EXPECT_EQ(Elapsed(start), c.ms);
        EXPECT_EQ(waits(), c.expectedWaits);
        EXPECT_EQ(eventRuns(), int(c.expectedWaits.size()));
        // The only sleeps are the waits' own: no 2 ms steps beside them.
        EXPECT_EQ(clock.sleeps.size(), c.expectedWaits.size());
        EXPECT_EQ(PumpedDelayDepth, 0);
    }
}

// The first outer wait passes 10 ms, then its event starts the nested 25 ms, which pass as 10, 10
// and 5. That makes 35, beyond the outer 30, so the outer wait ends without asking for more. The
// depths recorded are 1, 2, 2, 2, 1.
TEST_F(EventWaitTest, NestedWaitsCountTheirDepthAndTheOuterLastsItsFullTime) {
    std::vector<int32_t> depths;
    eventAfter() = 10;
    onEvents() = [&] {
        depths.push_back(PumpedDelayDepth);
        // Only the first event may start a wait; events inside the nested wait run this same
        // function and would otherwise nest without end.
        if (depths.size() == 1) {
            PumpedDelay(25);  // an event handled in the wait starts a wait of its own
            depths.push_back(PumpedDelayDepth);
        }
    };
    const uint32_t start = clock.tick;
    // The nested 25 ms run past the outer deadline: the outer returns what passed.
    EXPECT_EQ(PumpedDelay(30), 35u);
    EXPECT_EQ(Elapsed(start), 35u);
    EXPECT_EQ(PumpedDelayDepth, 0);
    ASSERT_GE(depths.size(), 3u);
    EXPECT_EQ(depths[0], 1);
    EXPECT_EQ(depths[1], 2);
    EXPECT_EQ(depths.back(), 1);
}

// The stop arrives with the first event, 10 ms in. The delay must notice it on return from the
// hook and not ask for the remaining 490 ms.
TEST_F(EventWaitTest, AStopHandledInTheEventLoopEndsTheWait) {
    eventAfter() = 10;
    onEvents() = [] { StopLinkTraffic(); };
    const uint32_t start = clock.tick;
    EXPECT_EQ(PumpedDelay(500), 10u);  // what had passed when the stop came in
    EXPECT_EQ(Elapsed(start), 10u);
    EXPECT_EQ(waits(), std::vector<uint32_t>{500});
    onEvents() = nullptr;
}

// Both kinds of pause end up in the clock's sleeps, but only event loop waits are listed in waits,
// which is how the two are told apart. The 40 ms must be the first sleep and absent from waits.
TEST_F(EventWaitTest, TheReplyWaitOfATransferStaysAPlainSleep) {
    SelectDisplay(3);
    uint8_t bytes[MessageBufferSize] = {0x01, 0x02};
    uint8_t length = 8;
    DisplayWriteRead(0, 3, bytes, 2, &length);
    // The 40 ms between request and reply are slept, not waited in the event
    // loop; only the settle pause after the read handles events.
    ASSERT_EQ(fake->Count("DDCCIRead"), 1);
    EXPECT_EQ(waits(), std::vector<uint32_t>{80});
    EXPECT_EQ(clock.sleeps.front(), 40u);
}

// The same nesting as with the event loop, but for the stepped wait used when no hook is set.
TEST_F(LinkTest, NestedPumpedDelaysCountTheirDepth) {
    std::vector<int32_t> depths;
    onEvents() = [&] {
        depths.push_back(PumpedDelayDepth);
        if (depths.size() == 1) {
            PumpedDelay(4);
            depths.push_back(PumpedDelayDepth);
        }
    };
    EXPECT_EQ(PumpedDelayDepth, 0);
    PumpedDelay(8);
    EXPECT_EQ(PumpedDelayDepth, 0);
    // Outer turn 1 runs events: depth 1 there; the nested wait of 4 ms runs
    // its own turn 1 at depth 2; back in the outer wait, depth 1 again.
    ASSERT_GE(depths.size(), 3u);
    EXPECT_EQ(depths[0], 1);
    EXPECT_EQ(depths[1], 2);
    EXPECT_EQ(depths[2], 1);
}

}  // namespace

namespace {

// A display is selected first so that the refusals come from the stop: with none selected, the
// transfers would return 0 instead of an error.
TEST_F(LinkTest, StoppedTrafficSendsNothingEndsTheRunningWaitAndIsLiftedByTheNextStart) {
    SelectDisplay(33);
    // The stop comes from an event handled inside a wait, as a signal's does.
    onEvents() = [] { StopLinkTraffic(); };
    const uint32_t start = clock.tick;
    // Events first run on turn 1, so the stop comes after about 4 ms and the wait must end within
    // that turn or soon after.
    PumpedDelay(500);
    EXPECT_LT(Elapsed(start), 10u) << "the wait ran on after the stop";
    onEvents() = nullptr;

    uint8_t bytes[MessageBufferSize] = {0x03, 0x10, 0x00, 0x01};
    uint8_t length = 10;
    EXPECT_NE(TransferWrite(bytes, 4), 0);
    EXPECT_NE(TransferWriteRead(bytes, 4, &length), 0);
    EXPECT_NE(DisplayWrite(0, 33, bytes, 4), 0);
    EXPECT_EQ(fake->Count("DDCCIWrite") + fake->Count("DDCCIRead"), 0);
    // While traffic is stopped, a new wait ends before its first sleep.
    EXPECT_EQ(PumpedDelay(80), 0u);

    StopMonitorLink();
    StartMonitorLink();
    EXPECT_FALSE(LinkTrafficStopped());
    // Starting again empties the table, so the display has to be selected anew; without it the
    // write would return 0 but never reach the library.
    SelectDisplay(33);
    EXPECT_EQ(TransferWrite(bytes, 4), 0);
    EXPECT_EQ(fake->Count("DDCCIWrite"), 1);
}

}  // namespace
