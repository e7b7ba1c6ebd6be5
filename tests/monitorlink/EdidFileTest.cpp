#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "EdidFile.h"
#include "Edidclass.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string EdidDir() { return std::string(LTK_SOURCE_DIR) + "/tests/monitorlink/edid/"; }

std::string HexLines(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        static const char digits[] = "0123456789abcdef";
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
        text += (i % 16 == 15) ? '\n' : ' ';
    }
    return text;
}

std::vector<uint8_t> Block(uint8_t fill) {
    std::vector<uint8_t> bytes(128, fill);
    bytes[0] = 0x00;
    bytes[1] = 0xFF;
    return bytes;
}

TEST(EdidFileTest, ReadsRawBinaryAndHexText) {
    const std::vector<uint8_t> block = Block(0x5A);
    std::vector<uint8_t> bytes;
    std::string error;

    ASSERT_TRUE(ParseEdidFile(std::string(block.begin(), block.end()), bytes, error)) << error;
    EXPECT_EQ(bytes, block);
    ASSERT_TRUE(ParseEdidFile(HexLines(block), bytes, error)) << error;
    EXPECT_EQ(bytes, block);

    // 32 digits to a line, upper case, CR LF line ends.
    std::string dense;
    for (size_t i = 0; i < block.size(); ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", block[i]);
        dense += pair;
        if (i % 16 == 15) dense += "\r\n";
    }
    ASSERT_TRUE(ParseEdidFile(dense, bytes, error)) << error;
    EXPECT_EQ(bytes, block);
}

TEST(EdidFileTest, TakesTheDumpAfterTheReportMarker) {
    const std::vector<uint8_t> first = Block(0x11);
    const std::vector<uint8_t> second = Block(0x22);
    const std::string report = "EDID (hex):\n" + HexLines(Block(0x99)) + "\nedid-decode (hex):\n\n" + HexLines(first) +
                               "\n" + HexLines(second) + "\n----------------\n\nBlock 0, Base EDID:\n  00 11 22\n";
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(ParseEdidFile(report, bytes, error)) << error;
    std::vector<uint8_t> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(bytes, expected);

    // An older report with only the first marker.
    ASSERT_TRUE(ParseEdidFile("EDID (hex):\n" + HexLines(first) + "\nmore text\n", bytes, error));
    EXPECT_EQ(bytes, first);
}

TEST(EdidFileTest, RefusesWhatIsNotAnEdid) {
    struct Case {
        const char* what;
        std::string contents;
        const char* errorPart;
    };
    const std::string tooShort = HexLines(std::vector<uint8_t>(127, 0x10));
    for (const Case& c :
         {Case{"empty", "", "empty"}, Case{"prose", "hello world\n", "line 1"},
          Case{"oddDigits", HexLines(Block(1)) + "0\n", "line 9"}, Case{"badDigit", "00 ff zz\n", "line 1"},
          Case{"short", tooShort, "127"}, Case{"shortBinary", std::string("\x00\xff\xff", 3), "3"},
          Case{"markerWithoutDump", "edid-decode (hex):\n\n-----\n", "line 3"}}) {
        std::vector<uint8_t> bytes{1, 2, 3};
        std::string error;
        EXPECT_FALSE(ParseEdidFile(c.contents, bytes, error)) << c.what;
        EXPECT_TRUE(bytes.empty()) << c.what;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.what << ": " << error;
    }
}

struct RealEdid {
    const char* file;
    size_t size;
    const char* manufacturer;
    const char* product;
    std::string name;
    std::string serial;
};
void PrintTo(const RealEdid& c, std::ostream* os) { *os << c.file; }

class RealEdidTest : public ::testing::TestWithParam<RealEdid> {};

// Values read off each report's hex dump. Where the report's own decoding
// differs, the record's rules hold: the walk visits only offsets 54 + 18k (so
// descriptors elsewhere in an extension are not seen), a descriptor needs 0 in
// its fifth header byte, texts keep leading blanks and high bytes, and a
// serial descriptor of blanks gives an empty serial, not the ID serial.
TEST_P(RealEdidTest, DecodesTheFourIdentityFields) {
    const RealEdid& e = GetParam();
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(ParseEdidFile(ReadFile(EdidDir() + e.file), bytes, error)) << error;
    EXPECT_EQ(bytes.size(), e.size);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0xFF);

    TEDID edid(256);  // as ReadEDID delivers it: base block and first extension
    std::copy_n(bytes.begin(), std::min<size_t>(bytes.size(), 256), edid.data);
    EXPECT_EQ(EdidManufacturer(edid), e.manufacturer);
    EXPECT_EQ(EdidProductCode(edid), e.product);
    EXPECT_EQ(EdidMonitorName(edid), e.name);
    EXPECT_EQ(EdidSerialNumber(edid), e.serial);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, RealEdidTest,
    ::testing::Values(
        // ID serial 26 79 06 03; a second name descriptor ("Smart Plus") is not reached.
        RealEdid{"ADI-ADI2E30-3DA7E9168386.txt", 128, "ADI", "2E30", "Minicom LTD", "03067926"},
        RealEdid{"ASUS-AUS3435-870582C43807.txt", 384, "AUS", "3435", "ASUS VG34V", "M1LMTF143730"},
        // No serial descriptor, ID serial 0.
        RealEdid{"Apple-APPA03E-4C89E38F05AC.txt", 512, "APP", "A03E", "Color LCD", "00000000"},
        // Only 0xFE (alphanumeric) and dummy descriptors; ID serial 30 33 57 32.
        RealEdid{"BOE-BOE092F-F42571317098.txt", 128, "BOE", "092F", "", "32573330"},
        RealEdid{"Dell-DELA10F-195910F62C24.txt", 768, "DEL", "A10F", "Dell U4919DW", "5SPZWP2"},
        RealEdid{"Eizo-ENC1688-95730EA18E46.txt", 256, "ENC", "1688", "L767", "29306053"},
        // Serial descriptor at 108 holds a line feed and blanks.
        RealEdid{"Goldstar-GSM5A23-E02E8EED6669.txt", 256, "GSM", "5A23", "23MP55", ""},
        // The serial descriptor sits in the extension off the 18-byte grid.
        RealEdid{"Goldstar-GSM5BF7-83B369DC2458.txt", 256, "GSM", "5BF7", "LG ULTRAWIDE", "00028E50"},
        // Serial descriptor of 13 raw bytes, no line feed.
        RealEdid{"GreenWood-GWD2160-D84C0281773B.txt", 256, "GWD", "2160", "ARZOPA",
                 "e\xcb"
                 "F\x16"
                 "3*CS"},
        // The name descriptor at 108 has 0x2E in its fifth header byte.
        RealEdid{"HannStar-HSD00C2-C551B03FBAFA.txt", 128, "HSD", "00C2", "", "1162"},
        // Third letter code 0 gives '@'; the name lives in the extension, off the grid.
        RealEdid{"KK@-KK@4B4B-B704E8747AF7.txt", 256, "KK@", "4B4B", "", "00000321"},
        RealEdid{"Lenovo-LEN60B7-62618B15E396.txt", 128, "LEN", "60B7", "LEN T2220wA", "V5C81642"},
        RealEdid{"Nvidia-NVD0000-CD314EB91564.txt", 256, "NVD", "0000", "NVIDIA VGX", "00000000"},
        // A serial descriptor at 90 with 0x4C in its fifth header byte is
        // skipped; the one at 108 counts.
        RealEdid{"Others-ABC0000-B4FE54090406.txt", 128, "ABC", "0000", "", "TFT LCD"},
        RealEdid{"Others-ADV1500-AA9E1D0EABFB.txt", 128, "ADV", "1500", "Kortek Corp.", "BBC00000001"},
        // Name descriptor of a line feed and blanks.
        RealEdid{"Others-SGT1900-52B466FCDEF6.txt", 128, "SGT", "1900", "", "00001A0A"},
        RealEdid{"Philips-PHL086F-83C8FEF9449C.txt", 128, "PHL", "086F", "Philips 220SW", "DL50930721052"},
        RealEdid{"Philips-PHL105C-B8668F24E4F7.txt", 128, "PHL", "105C", "", "00028134"},
        RealEdid{"Samsung-SAM0D6F-163581E5B410.txt", 256, "SAM", "0D6F", "U28E570", "HTPM100818"},
        RealEdid{"Sharp-SHP148D-4F9976889D8F.txt", 128, "SHP", "148D", "", "00000000"},
        // Letter code 31 gives '_'.
        RealEdid{"Sony-MS_0025-B025307E5946.txt", 128, "MS_", "0025", "Sony LCD", "01010101"},
        // Thirteen characters with a leading blank, no line feed.
        RealEdid{"Toshiba-TOS2237-CA157EC8724F.txt", 256, "TOS", "2237", " 22FPDEU-DA20", "01010101"},
        RealEdid{"Wacom-WAC1037-3E75F0F70684.txt", 128, "WAC", "1037", "Cintiq 22HDT", "3HAQ000541"},
        RealEdid{"Xiangye-XYE2700-29A444D9DF9F.txt", 128, "XYE", "2700", "XIANGYE\xcf\xe8\xd2\xb0", "01010101"}),
    [](const auto& info) {
        std::string name = info.param.file;
        name = name.substr(0, name.find('-', name.find('-') + 1));
        for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

}  // namespace
