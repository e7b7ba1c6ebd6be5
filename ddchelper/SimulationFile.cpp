/*
 * Turns the text of a simulation file into display configurations, and writes new sensor counts
 * back into such a file. ParseSimulationFile walks the lines once, collecting the keys of each
 * display in a draft, and builds the EDIDs only after the last line. A line that cannot be used
 * adds a text to the problems and the walk goes on, so one mistake does not cost the other
 * displays their settings. The bus name functions join index and port into the name under which a
 * display is opened, and get the index back from it.
 */
#include "SimulationFile.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "EdidBuilder.h"
#include "Hex.h"
#include "IniText.h"
#include "Numbers.h"
#include "SafeFile.h"
#include "Text.h"

using ltk::EqualNoCase;
using ltk::Trim;

namespace {

template <typename T>
std::optional<T> ParseNumber(std::string_view text, int base = 10) {
    return ltk::WholeNumber<T>(Trim(text), base);
}

// Any other word gives nullopt, not false, so a misspelt value is reported instead of silently
// switching a fault off.
std::optional<bool> ParseFlag(std::string_view text) {
    text = Trim(text);
    if (text == "1" || EqualNoCase(text, "true") || EqualNoCase(text, "yes") || EqualNoCase(text, "on")) return true;
    if (text == "0" || EqualNoCase(text, "false") || EqualNoCase(text, "no") || EqualNoCase(text, "off")) return false;
    return std::nullopt;
}

// The prefix is removed before the length is checked, so "0x1234" counts as four digits and gives
// 4660. Five digits are refused even when leading zeros would keep the value in range.
std::optional<uint16_t> ParseProductCode(std::string_view text) {
    text = Trim(text);
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.size() > 4) return std::nullopt;
    return ParseNumber<uint16_t>(text, 16);
}

std::optional<std::string> ParseManufacturer(std::string_view text) {
    text = Trim(text);
    if (text.size() != 3) return std::nullopt;
    std::string letters;
    for (char c : text) {
        // The cast is needed because isalpha and toupper are undefined for negative values other
        // than EOF, which a plain char can hold for non-ASCII bytes.
        if (!std::isalpha(static_cast<unsigned char>(c))) return std::nullopt;
        letters += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return letters;
}

// Blanks, ',' and ':' may stand between the bytes of a raw EDID.
constexpr std::string_view kEdidByteSeparators = " \t,:\r";

// Everything read for one display before its EDID is put together.
struct DisplayDraft {
    SimDisplayConfig config;
    // Used only when no raw EDID was given.
    EdidIdentity identity;
    // When set, it replaces the whole built EDID, so the name, serial number, manufacturer and
    // product code keys have no effect, wherever they stand in the section.
    std::optional<std::vector<uint8_t>> rawEdid;
};

std::string LineProblem(const IniLine& line, const std::string& what) {
    return "line " + std::to_string(line.number) + ": " + what;
}

// Applies one key line; returns a problem text or empty.
std::string ApplyKey(const IniLine& line, DisplayDraft& d) {
    const std::string& k = line.key;
    const std::string& v = line.value;
    // Writes the field only after a successful parse, so a bad value leaves the default or the
    // value from an earlier line in place.
    const auto flag = [&](bool& field) -> std::string {
        const auto parsed = ParseFlag(v);
        if (!parsed) return LineProblem(line, k + " must be 0 or 1, got \"" + v + "\"");
        field = *parsed;
        return {};
    };
    if (EqualNoCase(k, "MonitorName")) {
        // An EDID text descriptor has room for 13 characters.
        if (v.size() > 13) return LineProblem(line, "MonitorName is longer than 13 characters");
        d.identity.monitorName = v;
    } else if (EqualNoCase(k, "SerialNumber")) {
        if (v.size() > 13) return LineProblem(line, "SerialNumber is longer than 13 characters");
        d.identity.serialNumber = v;
    } else if (EqualNoCase(k, "Manufacturer")) {
        const auto m = ParseManufacturer(v);
        if (!m) return LineProblem(line, "Manufacturer must be three letters, got \"" + v + "\"");
        d.identity.manufacturer = *m;
    } else if (EqualNoCase(k, "ProductCode")) {
        const auto p = ParseProductCode(v);
        if (!p) return LineProblem(line, "ProductCode must be up to four hex digits, got \"" + v + "\"");
        d.identity.productCode = *p;
    } else if (EqualNoCase(k, "EDID")) {
        auto bytes = ltk::ParseHexBytes(v, kEdidByteSeparators);
        if (!bytes || (bytes->size() != 128 && bytes->size() != 256))
            return LineProblem(line, "EDID must be 128 or 256 bytes in hex");
        static constexpr uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
        // The size check above ensures there are eight bytes to compare. This must also come
        // before the move below, which takes the bytes away.
        const bool hasHeader = std::equal(std::begin(header), std::end(header), bytes->begin());
        d.rawEdid = std::move(bytes);
        // Kept all the same: a display whose EDID cannot be read is worth simulating.
        if (!hasHeader)
            return LineProblem(line, "EDID does not start with 00 FF FF FF FF FF FF 00, so reading it fails");
    } else if (EqualNoCase(k, "Sensor")) {
        const auto s = ParseSensorCounts(v);
        if (!s) return LineProblem(line, "Sensor must be four counts 0-65535 \"R G B W\", got \"" + v + "\"");
        d.config.sensor = *s;
    } else if (EqualNoCase(k, "FailWrites")) {
        return flag(d.config.failWrites);
    } else if (EqualNoCase(k, "FailReads")) {
        return flag(d.config.failReads);
    } else if (EqualNoCase(k, "FailEveryOtherRead")) {
        return flag(d.config.failEveryOtherRead);
    } else if (EqualNoCase(k, "BadChecksum")) {
        return flag(d.config.badChecksum);
    } else if (EqualNoCase(k, "NullReply")) {
        return flag(d.config.nullReplies);
    } else if (EqualNoCase(k, "StopAnsweringAfter")) {
        const auto n = ParseNumber<uint32_t>(v);
        if (!n) return LineProblem(line, "StopAnsweringAfter must be a count of messages, got \"" + v + "\"");
        d.config.stopAnsweringAfter = *n;
    } else if (EqualNoCase(k, "SilentChannel") || EqualNoCase(k, "FailChannelWrites")) {
        const auto n = ParseNumber<uint32_t>(v);
        // The number is read as 32 bits and bounded before the cast to uint8_t; cast first, 256
        // would become channel 0.
        if (!n || *n > SensorWhite) return LineProblem(line, k + " must be a sensor channel 0-3, got \"" + v + "\"");
        (EqualNoCase(k, "SilentChannel") ? d.config.silentChannel : d.config.failChannelWrites) =
            static_cast<uint8_t>(*n);
    } else if (EqualNoCase(k, "PoweredOff")) {
        return flag(d.config.poweredOff);
    } else if (EqualNoCase(k, "Unplugged")) {
        return flag(d.config.unplugged);
    } else if (EqualNoCase(k, "Port") || EqualNoCase(k, "Resumes")) {
        const auto n = ParseNumber<uint32_t>(v);
        if (!n) return LineProblem(line, k + " must be a whole number 0 or more, got \"" + v + "\"");
        (EqualNoCase(k, "Port") ? d.config.port : d.config.resumes) = *n;
    } else {
        return LineProblem(line, "unknown key \"" + k + "\"");
    }
    return {};
}

}  // namespace

std::optional<SensorCounts> ParseSensorCounts(std::string_view text) {
    SensorCounts counts{};
    if (!ltk::ParseNumberList<uint16_t>(text, counts)) return std::nullopt;
    return counts;
}

// A bare "Display" fails the length test, which matters because all_of accepts an empty range. The
// digits are checked here because ParseNumber trims its text, which would let "Display 1" through.
std::optional<int> DisplaySectionIndex(std::string_view section) {
    constexpr std::string_view prefix = "Display";
    if (section.size() <= prefix.size() || !EqualNoCase(section.substr(0, prefix.size()), prefix)) return std::nullopt;
    const std::string_view digits = section.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    return ParseNumber<int>(digits);
}

std::string DisplaySectionName(int index) { return "Display" + std::to_string(index); }

namespace {
constexpr std::string_view kPortSuffix = ".port";
}

// Index 2 on port 3 gives "Display2.port3", on port 0 plain "Display2". Changing the port
// therefore changes the name, and a name handed out earlier no longer matches.
std::string DisplayBusName(const SimDisplayConfig& display) {
    std::string name = DisplaySectionName(display.index);
    if (display.port != 0) name += std::string(kPortSuffix) + std::to_string(display.port);
    return name;
}

// Without a suffix find returns npos and substr keeps the whole name. The port is not looked at:
// "Display2.port3" and "Display2.port9" both give 2, so a caller that cares about a re-plug must
// compare the full name, as SimulationBackend::Open does.
std::optional<int> DisplayIndexOfBusName(std::string_view name) {
    return DisplaySectionIndex(name.substr(0, name.find(kPortSuffix)));
}

SimulationConfig ParseSimulationFile(std::string_view text) {
    SimulationConfig result;
    const IniText ini = IniText::Parse(text);
    // Keyed by index, so the displays come out in rising order however the file arranges its
    // sections.
    std::map<int, DisplayDraft> drafts;
    std::string reportedSection;
    for (const IniLine& line : ini.Lines()) {
        switch (line.kind) {
        case IniLine::Kind::Blank:
        case IniLine::Kind::Comment:
            break;
        case IniLine::Kind::Bad:
            result.problems.push_back(LineProblem(line, "not a [section] or key=value line"));
            break;
        case IniLine::Kind::Section: {
            const auto index = DisplaySectionIndex(line.section);
            if (!index) {
                result.problems.push_back(
                    LineProblem(line, "unknown section [" + line.section + "], its keys are ignored"));
            } else if (!drafts.count(*index) && drafts.size() >= static_cast<size_t>(MaxSimulatedDisplays)) {
                result.problems.push_back(LineProblem(line, "more than " + std::to_string(MaxSimulatedDisplays) +
                                                                " displays, [" + line.section + "] is ignored"));
            } else {
                // Creates the draft, or finds it again when a section appears twice; its later
                // keys then add to or override the earlier ones. A known index gets here even when
                // the limit is reached.
                drafts[*index].config.index = *index;
            }
            break;
        }
        case IniLine::Kind::Key: {
            const auto index = DisplaySectionIndex(line.section);
            // The count test must come before drafts[*index] below, which would otherwise create a
            // draft for a section turned away by the display limit.
            if (!index || !drafts.count(*index)) {
                if (line.section.empty())
                    result.problems.push_back(LineProblem(line, "key outside a [DisplayN] section"));
                break;  // an unknown section was reported at its header
            }
            const std::string problem = ApplyKey(line, drafts[*index]);
            if (!problem.empty()) result.problems.push_back(problem);
            break;
        }
        }
    }
    for (auto& [index, draft] : drafts) {
        SimDisplayConfig config = draft.config;
        if (draft.rawEdid) {
            // ApplyKey lets through 128 or 256 bytes, so config.edid needs room for 256. A
            // 128-byte EDID leaves the second half as it was.
            std::copy(draft.rawEdid->begin(), draft.rawEdid->end(), config.edid.begin());
        } else {
            const EdidBlock block = BuildEdid(draft.identity);
            std::copy(block.begin(), block.end(), config.edid.begin());
        }
        result.displays.push_back(config);
    }
    return result;
}

bool SetSimulatedLight(const std::string& path, int display, const SensorCounts& counts, std::string* error) {
    const ltk::FileReadResult file = ltk::ReadBoundedFile(path, MaxSimulationFileBytes);
    if (file.status != ltk::FileReadStatus::Ok) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    IniText ini = IniText::Parse(file.bytes);
    const std::string section = DisplaySectionName(display);
    // Set would add a missing section, and a mistyped display number would then create a new
    // display instead of an error.
    if (!ini.HasSection(section)) {
        if (error) *error = path + " has no [" + section + "] section";
        return false;
    }
    // Same order and form as ParseSensorCounts reads: counts of 100, 200, 300 and 400 become "100
    // 200 300 400".
    const std::string value = std::to_string(counts[0]) + " " + std::to_string(counts[1]) + " " +
                              std::to_string(counts[2]) + " " + std::to_string(counts[3]);
    // Set changes the last Sensor line, which is also the one that counts when the file is parsed,
    // since later keys override earlier ones.
    ini.Set(section, "Sensor", value);
    // A running SimulationBackend notices the replaced file by its changed stamp, at its next scan
    // or opening of a display.
    return ltk::ReplaceFile(path, ini.Text(), 0666, error);
}
