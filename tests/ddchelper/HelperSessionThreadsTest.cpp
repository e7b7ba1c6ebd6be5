// The session over the i2c-dev backend called from several threads, the
// system calls faked: buses proceed side by side, each carries one transfer
// at a time, and one whose display does not answer holds up no other.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "DDCHelper.h"
#include "DdcFraming.h"
#include "FakeSysCalls.h"
#include "HelperSession.h"
#include "I2cBackend.h"
#include "TempFolder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<uint8_t>;

// Generous: a busy two-core machine may be slow to schedule a thread.
constexpr auto Patience = 20s;

// FakeSysCalls for several threads. A node's transfers can be held at a gate
// (a display that takes its time to answer, or times out) while those of
// other nodes go on. Each transfer stays in flight for a moment, so two that
// overlap on one node are seen.
class GatedSysCalls final : public SysCalls {
public:
    // Keeps a reference, so the fake must outlive this object. FakeSysCalls has no lock of its
    // own; each call into it from here is made under lock_.
    explicit GatedSysCalls(FakeSysCalls& fake) : fake_(fake) {}

    // Stops the transfers that reach the gate from now on; one already past it completes.
    void Hold(const std::string& node) {
        std::lock_guard<std::mutex> hold(lock_);
        nodes_[node].held = true;
    }
    void Release(const std::string& node) {
        std::lock_guard<std::mutex> hold(lock_);
        nodes_[node].held = false;
        changed_.notify_all();
    }
    // Until a transfer waits at the node's gate.
    bool SomeoneWaitsAt(const std::string& node) {
        // Gives up with false after Patience instead of hanging. A transfer that finds the gate
        // open raises and lowers waiting without letting go of the lock, so it is not taken for
        // one that is held.
        std::unique_lock<std::mutex> hold(lock_);
        return changed_.wait_for(hold, Patience, [&] { return nodes_[node].waiting > 0; });
    }
    int MostAtOnce(const std::string& node) {
        std::lock_guard<std::mutex> hold(lock_);
        return nodes_[node].mostInFlight;
    }
    int Opens(const std::string& node) {
        std::lock_guard<std::mutex> hold(lock_);
        return nodes_[node].opens;
    }

    int Open(const char* path, int flags) override {
        std::lock_guard<std::mutex> hold(lock_);
        const int fd = fake_.Open(path, flags);
        // Transfer is given only a descriptor, so the path is kept here. Only successful opens
        // count, and Close takes nothing off, so a node closed and opened again shows 2.
        if (fd >= 0) {
            paths_[fd] = path;
            ++nodes_[path].opens;
        }
        return fd;
    }
    int Close(int fd) override {
        std::lock_guard<std::mutex> hold(lock_);
        // The entry in paths_ stays; since the fake does not reuse numbers, it can never come to
        // name another node.
        return fake_.Close(fd);
    }
    int SetSlaveAddress(int fd, uint8_t address) override {
        std::lock_guard<std::mutex> hold(lock_);
        return fake_.SetSlaveAddress(fd, address);
    }
    int ForceSlaveAddress(int fd, uint8_t address) override {
        std::lock_guard<std::mutex> hold(lock_);
        return fake_.ForceSlaveAddress(fd, address);
    }
    int Transfer(int fd, uint8_t address, bool read, uint8_t* data, uint16_t count) override {
        std::string node;
        {
            std::unique_lock<std::mutex> hold(lock_);
            node = paths_.at(fd);
            // The reference stays good across the wait below, although other threads may add nodes
            // meanwhile: a std::map does not move its elements.
            Gate& gate = nodes_[node];
            // Counted before the gate, so a second transfer that arrives while the first is held
            // there already makes 2.
            gate.mostInFlight = std::max(gate.mostInFlight, ++gate.inFlight);
            ++gate.waiting;
            changed_.notify_all();
            // The wait lets go of lock_, which is what allows other nodes to go on. It has no time
            // limit: a held node must be released before the thread that called can be joined.
            changed_.wait(hold, [&] { return !gate.held; });
            --gate.waiting;
        }
        // Slept without the lock; holding it would force all transfers into a row and hide an
        // overlap.
        std::this_thread::sleep_for(200us);  // on the wire
        std::lock_guard<std::mutex> hold(lock_);
        --nodes_[node].inFlight;
        return fake_.Transfer(fd, address, read, data, count);
    }
    // Neither gated nor counted, and the same goes for Write below. The tests here set no
    // rdwrError, so the session has no cause to leave Transfer for them.
    ssize_t Read(int fd, void* buffer, size_t count) override {
        std::lock_guard<std::mutex> hold(lock_);
        return fake_.Read(fd, buffer, count);
    }
    ssize_t Write(int fd, const void* buffer, size_t count) override {
        std::lock_guard<std::mutex> hold(lock_);
        return fake_.Write(fd, buffer, count);
    }

private:
    // Guarded by lock_. inFlight includes the transfers that are waiting; mostInFlight and opens
    // only grow.
    struct Gate {
        bool held = false;
        int waiting = 0;
        int inFlight = 0;
        int mostInFlight = 0;
        int opens = 0;
    };
    FakeSysCalls& fake_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::map<int, std::string> paths_;
    std::map<std::string, Gate> nodes_;
};

class NoDriver final : public DriverSystem {
public:
    bool ModuleLoaded() override { return true; }
    bool IsRoot() override { return false; }
    int RunModprobe(const std::vector<std::string>&) override { return -1; }
};

// The count goes low byte first: 2000 is 0x07D0 and is sent as D0 07.
Bytes SensorReply(uint8_t channel, uint16_t count) {
    Bytes frame = {0x6E, 0x87, 0x02, 0x00, 0xFE, 0x0C, channel, uint8_t(count & 0xFF), uint8_t(count >> 8)};
    frame.push_back(ddcci::XorChecksum(0x50, frame));
    return frame;
}

const Bytes Query = {0x01, 0xFE, 0x0C, 0x00, 0x02, 0x00};
// The fixed eight bytes an EDID begins with; the fake fills the rest of a read with 0xFF.
const Bytes EdidStart = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

// Two displays, on i2c-4 and i2c-5: found through their DRM connectors, or,
// without connectors, by probing the graphics card's adapters.
struct TwoDisplays {
    enum class Found { ByConnector, ByProbe };

    TempFolder root;
    FakeSysCalls fake;
    GatedSysCalls sys{fake};
    NoDriver system;
    DriverLoader driver{system};
    std::string node[2] = {(root.Path() / "dev/i2c-4").string(), (root.Path() / "dev/i2c-5").string()};
    std::string log = root.File("IIC_Log.txt");
    std::unique_ptr<HelperSession> session;
    int32_t handle[2] = {};

    explicit TwoDisplays(Found found) {
        fs::create_directories(root.Path() / "dev");
        const fs::path card = root.Path() / "sys/devices/pci0000:00/0000:01:00.0";
        fs::create_directories(card);
        // 0x030000 is the PCI class of a VGA display controller, which marks the parent of both
        // adapters as a graphics card.
        WriteText((card / "class").string(), "0x030000\n");
        for (int i = 0; i < 2; ++i) {
            const std::string adapter = fs::path(node[i]).filename().string();
            fs::create_directories(card / adapter);
            if (found == Found::ByConnector) {
                // Connector numbers rise with the adapters, DP-1 to i2c-4 and DP-2 to i2c-5, so
                // enumeration order matches the index of node and handle.
                const fs::path connector = root.Path() / "sys/class/drm" / ("card0-DP-" + std::to_string(i + 1));
                fs::create_directories(connector);
                fs::create_symlink(card / adapter, connector / "ddc");
            } else {
                // No drm folder is made in this branch, so discovery has to go through the I2C
                // adapters, judge each by its name file and read address 0x50.
                WriteText((card / adapter / "name").string(), "i915 gmbus dp" + std::to_string(i) + "\n");
                fs::create_directories(root.Path() / "sys/bus/i2c/devices");
                fs::create_symlink(card / adapter, root.Path() / "sys/bus/i2c/devices" / adapter);
            }
            WriteText(node[i], "");
            // The counts 1000 and 2000 tell the displays apart, so a reply delivered to the wrong
            // caller is noticed.
            fake.nodes[node[i]].replies[0x37] = SensorReply(0, uint16_t(1000 * (i + 1)));
            fake.nodes[node[i]].replies[0x50] = EdidStart;
        }
        DiscoveryRoots roots{(root.Path() / "sys").string(), (root.Path() / "dev").string()};
        session = std::make_unique<HelperSession>(std::make_unique<I2cBackend>(roots, sys, driver));
        EXPECT_EQ(session->EnableLog(log.c_str(), 1), DDCHELPER_OK);
        EXPECT_EQ(session->EnumGetFirst(&handle[0]), DDCHELPER_OK);
        EXPECT_EQ(session->EnumGetNext(&handle[1]), DDCHELPER_OK);
    }

    // A query and its reply, as the monitor channel sends them.
    int32_t AskSensor(int display, uint16_t* count) {
        // Relies on DDCHELPER_OK being 0: the first other result is passed on and count stays
        // untouched. The two calls are not one unit, so another thread's transfer may come between
        // them; the fake's reply is the same for each query.
        if (const int32_t r = session->Write(handle[display], Query.data(), uint8_t(Query.size()))) return r;
        uint8_t reply[10];
        uint8_t length = sizeof reply;
        if (const int32_t r = session->Read(handle[display], reply, &length)) return r;
        *count = uint16_t(reply[7] | reply[8] << 8);
        return DDCHELPER_OK;
    }
};

// Needs a future from std::launch::async, since a deferred one would never report ready. It does
// not fetch the result, so a late call can be reported before anything blocks on it.
bool Finishes(std::future<void>& call) { return call.wait_for(Patience) == std::future_status::ready; }

}  // namespace

TEST(HelperSessionThreads, ADisplayThatDoesNotAnswerHoldsUpNoOtherBus) {
    TwoDisplays d(TwoDisplays::Found::ByConnector);
    // Held only after the setup, whose own calls would otherwise stop at the gate.
    d.sys.Hold(d.node[0]);
    auto stuck = std::async(std::launch::async, [&] { return d.session->Write(d.handle[0], Query.data(), 6); });
    // Makes sure the write is really under way on the first bus before the second is tried;
    // otherwise the test could pass by luck of timing.
    ASSERT_TRUE(d.sys.SomeoneWaitsAt(d.node[0]));

    // Run on a thread of its own, so that if these calls do block, the test can time out, release
    // the gate and report it.
    auto other = std::async(std::launch::async, [&] {
        uint16_t count = 0;
        EXPECT_EQ(d.AskSensor(1, &count), DDCHELPER_OK);
        EXPECT_EQ(count, 2000);
        uint8_t edid[DDCHELPER_EDID_SIZE];
        EXPECT_EQ(d.session->ReadEdid(d.handle[1], edid), DDCHELPER_OK);
        int32_t first = 0;
        EXPECT_EQ(d.session->EnumGetFirst(&first), DDCHELPER_OK) << "a scan waits for no transfer";
        EXPECT_EQ(first, d.handle[0]);
        EXPECT_EQ(d.session->SetLibraryOption(0, 3), DDCHELPER_OK);
    });
    // Noted before the release, which would let a blocked call finish and hide the fault. The
    // check comes after it, so that both threads can end either way.
    const bool otherFinished = Finishes(other);
    d.sys.Release(d.node[0]);
    EXPECT_TRUE(otherFinished) << "the other display's calls waited for the one that does not answer";
    EXPECT_EQ(stuck.get(), DDCHELPER_OK);
    other.get();
}

TEST(HelperSessionThreads, EachBusCarriesOneTransferAtATimeAndTheLogKeepsWholeLines) {
    TwoDisplays d(TwoDisplays::Found::ByConnector);
    constexpr int ThreadsPerDisplay = 3, Turns = 40;
    std::vector<std::future<void>> callers;
    for (int display = 0; display < 2; ++display) {
        for (int t = 0; t < ThreadsPerDisplay; ++t) {
            callers.push_back(std::async(std::launch::async, [&d, display] {
                for (int turn = 0; turn < Turns; ++turn) {
                    uint16_t count = 0;
                    // ASSERT leaves only this lambda: the test is marked as failed, but the other
                    // callers carry on.
                    ASSERT_EQ(d.AskSensor(display, &count), DDCHELPER_OK);
                    ASSERT_EQ(count, 1000 * (display + 1));
                }
            }));
        }
    }
    for (auto& caller : callers) ASSERT_TRUE(Finishes(caller));
    for (auto& caller : callers) caller.get();

    for (int display = 0; display < 2; ++display) {
        // Three threads compete for each display, so 1 means the session itself kept them apart.
        EXPECT_EQ(d.sys.MostAtOnce(d.node[display]), 1) << d.node[display];
        // 3 threads by 40 turns make 120 writes. Displays found by connector are not probed, so no
        // other write is in the list. The fake is read without the lock because all callers have
        // ended.
        EXPECT_EQ(d.fake.nodes[d.node[display]].writes.size(), size_t(ThreadsPerDisplay * Turns));
    }
    // Every line whole: time, operation, handle, bytes, result. Ending the
    // log writes the lines it still keeps.
    ASSERT_EQ(d.session->EnableLog(nullptr, 0), DDCHELPER_OK);
    // Matches successful calls only, so a line for a failed transfer would fail the test just as
    // two lines run together would.
    const std::regex whole(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (DDCCIWrite|DDCCIRead) handle=(0x[0-9A-F]{8}) )"
                           R"(\[[0-9A-F ]+\] -> 0 \(ok\))");
    std::map<std::string, int> linesOf;
    std::istringstream lines(ReadText(d.log));
    for (std::string line; std::getline(lines, line);) {
        // These lines have another shape, such as a dash for the handle or a path in the brackets.
        if (line.find(" EnableLog ") != std::string::npos || line.find(" EnumGet") != std::string::npos) continue;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, whole)) << line;
        ++linesOf[m[2]];
    }
    for (const int32_t handle : d.handle) {
        char text[16];
        // Must be spelled as the log does it, eight capital hex digits, to find the key taken from
        // the lines.
        std::snprintf(text, sizeof text, "0x%08X", uint32_t(handle));
        // One line for the write and one for the read of each turn: 2 * 3 * 40 = 240.
        EXPECT_EQ(linesOf[text], 2 * ThreadsPerDisplay * Turns) << text;
    }
}

TEST(HelperSessionThreads, AProbingScanUsesEachBusesOneDescriptorAndWaitsForNoTransfer) {
    TwoDisplays d(TwoDisplays::Found::ByProbe);
    ASSERT_NE(d.handle[1], 0);
    d.sys.Hold(d.node[0]);
    auto stuck = std::async(std::launch::async, [&] { return d.session->Write(d.handle[0], Query.data(), 6); });
    ASSERT_TRUE(d.sys.SomeoneWaitsAt(d.node[0]));

    int32_t again[2] = {};
    // The first bus is held, so a probe sent to it now could not come back. The scan must still
    // end and list that display under its old handle.
    auto scan = std::async(std::launch::async, [&] {
        EXPECT_EQ(d.session->EnumGetFirst(&again[0]), DDCHELPER_OK);
        EXPECT_EQ(d.session->EnumGetNext(&again[1]), DDCHELPER_OK);
    });
    const bool scanFinished = Finishes(scan);
    d.sys.Release(d.node[0]);
    EXPECT_TRUE(scanFinished) << "the scan waited for the display that does not answer";
    EXPECT_EQ(stuck.get(), DDCHELPER_OK);
    scan.get();
    EXPECT_EQ(again[0], d.handle[0]);
    EXPECT_EQ(again[1], d.handle[1]);

    uint16_t count = 0;
    ASSERT_EQ(d.AskSensor(1, &count), DDCHELPER_OK);
    for (const std::string& node : d.node) {
        // The first scan's probe, the held write and the second scan all had to make do with one
        // successful open.
        EXPECT_EQ(d.sys.Opens(node), 1) << node << ": probes and transfers share the bus's descriptor";
        EXPECT_EQ(d.sys.MostAtOnce(node), 1) << node;
    }
}
