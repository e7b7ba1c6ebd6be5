#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Edidclass.h"

namespace {

// A 256-byte record built by hand; descriptors are placed at any offset.
class EdidBuilder {
public:
    EdidBuilder& At(int offset, std::vector<uint8_t> bytes) {
        std::memcpy(edid_.data + offset, bytes.data(), bytes.size());
        return *this;
    }
    // Descriptor header 00 00 00 tag 00 at `offset`, then `text` as raw bytes.
    EdidBuilder& Descriptor(int offset, uint8_t tag, const std::string& text) {
        At(offset, {0, 0, 0, tag, 0});
        std::memcpy(edid_.data + offset + 5, text.data(), text.size());
        return *this;
    }
    const TEDID& Record() const { return edid_; }

private:
    TEDID edid_{256};
};

TEST(EdidRecordTest, AllZeroRecord) {
    const TEDID edid(256);
    EXPECT_EQ(EdidManufacturer(edid), "@@@");
    EXPECT_EQ(EdidProductCode(edid), "0000");
    EXPECT_EQ(EdidMonitorName(edid), "");
    EXPECT_EQ(EdidSerialNumber(edid), "00000000");
}

TEST(EdidRecordTest, ManufacturerLettersAndProductCode) {
    struct Case {
        uint8_t b8, b9, b10, b11;
        const char* manufacturer;
        const char* product;
    };
    for (const Case& c : {Case{0x04, 0x43, 0x34, 0x12, "ABC", "1234"}, Case{0x00, 0x00, 0x0F, 0x00, "@@@", "000F"},
                          Case{0x10, 0xAC, 0x0F, 0xA1, "DEL", "A10F"},
                          // No range check; the reserved top bit is dropped.
                          Case{0xFF, 0xFF, 0xFF, 0xFF, "___", "FFFF"}}) {
        EdidBuilder b;
        b.At(8, {c.b8, c.b9, c.b10, c.b11});
        EXPECT_EQ(EdidManufacturer(b.Record()), c.manufacturer);
        EXPECT_EQ(EdidProductCode(b.Record()), c.product);
    }
}

struct TextCase {
    const char* what;
    std::string text;  // the 13 bytes after the header (or fewer, zeros follow)
    std::string expected;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.what; }

class MonitorNameTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(MonitorNameTest, TakesUpToThirteenBytesAndDropsTrailingBlanks) {
    EdidBuilder b;
    b.Descriptor(72, 0xFC, GetParam().text);
    EXPECT_EQ(EdidMonitorName(b.Record()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MonitorNameTest,
                         ::testing::Values(TextCase{"lineFeedEnds", "ABC 1234\n    ", "ABC 1234"},
                                           TextCase{"thirteenNoLineFeed", "Velk ABCDEFGH", "Velk ABCDEFGH"},
                                           TextCase{"thirteenTrailingBlanks", "ABCDEFGHIJK  ", "ABCDEFGHIJK"},
                                           TextCase{"lineFeedFirstThenSpaces", "\n            ", ""},
                                           TextCase{"leadingBlanksStay", "  Velk\n      ", "  Velk"},
                                           TextCase{"innerControlStays",
                                                    std::string("A\x01"
                                                                "B\tC\n",
                                                                6),
                                                    std::string("A\x01"
                                                                "B\tC",
                                                                5)},
                                           TextCase{"trailingZerosGo", std::string("AB\0\0\0", 5), "AB"},
                                           TextCase{"highBytesStay", "XIANGYE\xcf\xe8\xd2\xb0\n ",
                                                    "XIANGYE\xcf\xe8\xd2\xb0"},
                                           TextCase{"fourteenthByteNotTaken", "ABCDEFGHIJKLMN", "ABCDEFGHIJKLM"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(DescriptorWalkTest, HeaderMustBeThreeZerosTagZero) {
    struct Case {
        std::vector<uint8_t> header;
        bool matches;
    };
    for (const Case& c :
         {Case{{0, 0, 0, 0xFC, 0}, true}, Case{{0, 0, 0, 0xFC, 1}, false}, Case{{1, 0, 0, 0xFC, 0}, false},
          Case{{0, 1, 0, 0xFC, 0}, false}, Case{{0, 0, 1, 0xFC, 0}, false}, Case{{0, 0, 0, 0xFD, 0}, false}}) {
        EdidBuilder b;
        b.At(54, c.header).At(59, {'N', 'a', 'm', 'e', '\n'});
        EXPECT_EQ(EdidMonitorName(b.Record()), c.matches ? "Name" : "")
            << int(c.header[0]) << int(c.header[1]) << int(c.header[2]) << " " << int(c.header[3]) << " "
            << int(c.header[4]);
    }
}

TEST(DescriptorWalkTest, WalksEighteenByteStepsIntoTheExtensionAndTakesTheFirst) {
    struct Case {
        std::vector<int> offsets;  // a name descriptor "N<offset>" at each
        std::string expected;
    };
    for (const Case& c : {Case{{108}, "N108"}, Case{{144}, "N144"}, Case{{234}, "N234"}, Case{{90, 72}, "N72"},
                          Case{{60}, ""}, Case{{127}, ""}}) {
        EdidBuilder b;
        for (int o : c.offsets) b.Descriptor(o, 0xFC, "N" + std::to_string(o) + "\n");
        EXPECT_EQ(EdidMonitorName(b.Record()), c.expected) << c.offsets[0];
    }
}

TEST(DescriptorWalkTest, LastCandidateMatchesOnTheBytesInsideTheBuffer) {
    // 252..255 hold 00 00 00 FC; its fifth header byte and its text lie past
    // the end of the buffer and are not read.
    EdidBuilder name;
    name.At(252, {0, 0, 0, 0xFC});
    bool matched = false;
    EXPECT_EQ(ReadDescriptorText(name.Record(), 0xFC, &matched), "");
    EXPECT_TRUE(matched);

    EdidBuilder serial;
    serial.At(12, {0x78, 0x56, 0x34, 0x12}).At(252, {0, 0, 0, 0xFF});
    EXPECT_EQ(EdidSerialNumber(serial.Record()), "");
}

TEST(SerialNumberTest, DescriptorWinsOverTheIdSerial) {
    struct Case {
        const char* what;
        bool descriptor;
        std::string text;
        std::string expected;
    };
    for (const Case& c :
         {Case{"descriptor", true, "SN42\n", "SN42"}, Case{"fallback", false, "", "12345678"},
          Case{"blankDescriptor", true, "             ", ""}, Case{"lineFeedDescriptor", true, "\n            ", ""}}) {
        EdidBuilder b;
        b.At(12, {0x78, 0x56, 0x34, 0x12});
        if (c.descriptor) b.Descriptor(90, 0xFF, c.text);
        EXPECT_EQ(EdidSerialNumber(b.Record()), c.expected) << c.what;
    }
    EdidBuilder high;
    high.At(12, {0xEF, 0xCD, 0xAB, 0x89});
    EXPECT_EQ(EdidSerialNumber(high.Record()), "89ABCDEF");
}

TEST(EdidRecordTest, ShorterRecordsReadOnlyTheirOwnBytes) {
    TEDID block(128);
    block.data[8] = 0x04;
    block.data[9] = 0x43;
    std::memcpy(block.data + 108, "\0\0\0\xFC\0Velk\n", 10);
    block.data[126] = 0;  // candidate 126: its tag byte lies past the end
    EXPECT_EQ(EdidManufacturer(block), "ABC");
    EXPECT_EQ(EdidMonitorName(block), "Velk");

    TEDID tiny(9);
    tiny.data[8] = 0x04;
    EXPECT_EQ(EdidManufacturer(tiny), "A@@");
    EXPECT_EQ(EdidProductCode(tiny), "0000");
    EXPECT_EQ(EdidSerialNumber(tiny), "00000000");

    TEDID cut(240);  // a text that runs into the end of the buffer
    std::memcpy(cut.data + 234, "\0\0\0\xFC\0V", 6);
    EXPECT_EQ(EdidMonitorName(cut), "V");

    const TEDID empty(0);
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(EdidManufacturer(empty), "@@@");
    EXPECT_EQ(EdidMonitorName(empty), "");
}

}  // namespace
