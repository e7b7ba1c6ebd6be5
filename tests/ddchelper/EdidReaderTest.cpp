/*
 * Checks that the EDID reader fills a 256-byte buffer from a display's EEPROM or leaves it
 * untouched on failure. A fake bus serves the contents and can cut a read short or refuse the
 * write. The reader first writes the offset 0, then reads; what it keeps depends on the extension
 * count in the base block and on how many bytes came back.
 */
#include "EdidReader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "DDCHelper.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An EEPROM at 0x50 holding `contents`; reads give at most `limit` bytes.
class EepromBus final : public Bus {
public:
    Bytes contents;
    size_t limit = 256;
    int writeResult = 0;
    Bytes lastWrite;

    int Write(uint8_t address, std::span<const uint8_t> bytes) override {
        EXPECT_EQ(address, 0x50);
        lastWrite.assign(bytes.begin(), bytes.end());
        return writeResult;
    }
    int Read(uint8_t, std::span<uint8_t> buffer) override {
        const size_t n = std::min(limit, buffer.size());
        // The modulo repeats the contents once they run out, so 128 bytes fill a 256-byte read
        // twice. `contents` must not be empty.
        for (size_t i = 0; i < n; ++i) buffer[i] = contents[i % contents.size()];  // wraps like a small EEPROM
        return static_cast<int>(n);
    }
};

// A block that passes for an EDID: the fixed 8-byte header and the extension count at 126. Byte
// 127 keeps the fill and is no computed checksum.
Bytes Block(uint8_t fill, uint8_t extensions) {
    Bytes b(128, fill);
    const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::copy(std::begin(header), std::end(header), b.begin());
    b[126] = extensions;
    return b;
}

}  // namespace

TEST(EdidReader, ReadsBaseBlockAndExtension) {
    EepromBus bus;
    bus.contents = Block(0x11, 1);
    const Bytes extension(128, 0x22);
    bus.contents.insert(bus.contents.end(), extension.begin(), extension.end());
    std::array<uint8_t, 256> out{};
    ASSERT_EQ(ReadEdidBlocks(bus, out), DDCHELPER_OK);
    EXPECT_EQ(bus.lastWrite, Bytes{0x00});
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bus.contents.begin()));
}

TEST(EdidReader, MissingBlocksReadAsZero) {
    struct Case {
        const char* what;
        uint8_t extensions;
        size_t limit;
    };
    for (const Case c : {Case{"no extension, EEPROM wraps around", 0, 256}, Case{"short read of one block", 1, 128},
                         Case{"short read inside the extension", 1, 200}}) {
        EepromBus bus;
        bus.contents = Block(0x11, c.extensions);
        bus.limit = c.limit;
        std::array<uint8_t, 256> out;
        // Not zero, so that the zeros found later must have been written by the reader.
        out.fill(0xAA);
        ASSERT_EQ(ReadEdidBlocks(bus, out), DDCHELPER_OK) << c.what;
        // With no extension announced, the second half is just the base block again and must go.
        // Otherwise the bytes read stay: with a limit of 200, bytes 200 to 255 are zero.
        const size_t kept = c.extensions == 0 ? 128 : c.limit;
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + 128, bus.contents.begin())) << c.what;
        EXPECT_TRUE(std::all_of(out.begin() + kept, out.end(), [](uint8_t b) { return b == 0; })) << c.what;
    }
}

TEST(EdidReader, FailuresLeaveTheBufferAlone) {
    struct Case {
        const char* what;
        Bytes contents;
        size_t limit;
        int writeResult;
        int32_t result;
    };
    // Each case fails at a later step: the offset write, then the length, where 100 bytes are less
    // than a block of 128, then the header.
    const Case cases[] = {
        {"offset write fails", Block(0x11, 0), 256, -EIO, DDCHELPER_ERR_BUS},
        {"less than one block", Block(0x11, 0), 100, 0, DDCHELPER_ERR_LENGTH},
        {"not an EDID", Bytes(128, 0x5A), 256, 0, DDCHELPER_ERR_NO_EDID},
    };
    for (const Case& c : cases) {
        EepromBus bus;
        bus.contents = c.contents;
        bus.limit = c.limit;
        bus.writeResult = c.writeResult;
        std::array<uint8_t, 256> out;
        out.fill(0xAA);
        EXPECT_EQ(ReadEdidBlocks(bus, out), c.result) << c.what;
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0xAA; })) << c.what;
    }
}
