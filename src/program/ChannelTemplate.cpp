/*
 * Reads a channel template's text into a ChannelTemplate, one "key = value" line at a time.
 * Load_ChannelTemplate splits and tidies each line, and StoreValue picks the field by its
 * lower-case key, with NumberValue guarding the numeric ones. Everything is gathered in a working
 * copy that replaces the caller's record only after the last line, so a failed load changes
 * nothing. Unknown keys are ignored, but a number that does not fit its field rejects the whole
 * template.
 */
#include "program/ChannelTemplate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "base/TextRoutines.h"
#include "musiccreator/engine/MCStyles.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "platform/numeric/Rounding.h"
#include "platform/text/Encoding.h"

namespace mvr {

ChannelTemplate LoadedChannelTemplate;

namespace {

// The leading number of a value, rounded (halves to even) into the range of T;
// nullopt when it does not fit.
template <typename T>
std::optional<T> NumberValue(const std::string& value) {
    // Halves go to the even neighbour, so "2.5" gives 2 and "3.5" gives 4. The range is tested on
    // the double, before the cast, because converting an out-of-range double to an integer is
    // undefined in C++.
    const double r = RoundHalfEven(LeadingNumber(value));
    if (!std::isfinite(r) || r < static_cast<double>(std::numeric_limits<T>::min()) ||
        r > static_cast<double>(std::numeric_limits<T>::max()))
        return std::nullopt;
    return static_cast<T>(r);
}

std::string WithoutTabs(std::string s) {
    std::erase(s, '\t');
    return s;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Stores one line's value; false when a number does not fit its field.
bool StoreValue(ChannelTemplate& t, const std::string& keyAsWritten, const std::string& value, std::int32_t& nextEffect) {
    // Matching uses the lower-case key, while keyAsWritten is kept because effect names are stored
    // in the file's own spelling.
    const std::string key = text::ToLower(keyAsWritten);
    // Writes the field only when the number fits, and passes the outcome on as StoreValue's own
    // result.
    const auto int16 = [&](std::int16_t& field) {
        const auto v = NumberValue<std::int16_t>(value);
        if (v) field = *v;
        return v.has_value();
    };
    ChannelStyleSettings& s = t.StyleSettings;
    if (key == "infofile") t.InfoFile = value;
    else if (key == "repstring_find") t.RepStringFind = value;
    else if (key == "repstring_replace") t.RepStringReplace = value;
    else if (key == "keyboardsetupfile") t.KeyboardSetupFile = value;
    else if (key == "string1") s.String1 = value;
    else if (key == "string2") s.String2 = value;
    else if (key == "string3") s.String3 = value;
    else if (key == "string4") s.String4 = value;
    else if (key == "string5") s.String5 = value;
    else if (key == "basictemplate") t.BasicTemplate = text::ToLower(value) == "true";
    else if (key == "addchannelcounttoname") t.AddChannelCountToName = text::ToLower(value) == "true";
    else if (key == "pan") return int16(t.Pan);
    else if (key == "vol") return int16(t.Vol);
    else if (key == "outputchannel") return int16(t.OutputChannel);
    else if (key == "patchbyte0") return int16(t.PatchByte0);
    else if (key == "patchbyte1") return int16(t.PatchByte1);
    else if (key == "int1") return int16(s.Int1);
    else if (key == "int2") return int16(s.Int2);
    else if (key == "int3") return int16(s.Int3);
    else if (key == "int4") return int16(s.Int4);
    else if (key == "int5") return int16(s.Int5);
    else if (key.size() == 10 && StartsWith(key, "customint") && key[9] >= '1' && key[9] <= '4') {
        const auto v = NumberValue<std::int32_t>(value);
        if (!v) return false;
        // The digit picks the entry: "customint3" goes to index 2. The test above admits only 1 to
        // 4, so the index stays within 0..3.
        t.CustomInt[static_cast<std::size_t>(key[9] - '1')] = *v;
    } else if (key == "style") {
        t.Style = StyleNameToType(value);
    } else if (StartsWith(key, "dsfx") || StartsWith(key, "guid_dsfx")) {
        // The table has eleven entries; a twelfth effect has none to go to.
        if (nextEffect >= kTemplateEffects) return true;
        // Effects fill the table in file order, whatever their names.
        TemplateEffect& e = t.Effects[static_cast<std::size_t>(nextEffect++)];
        // Both spellings end up with the prefix: DSFX_STANDARD_ECHO is stored as
        // GUID_DSFX_STANDARD_ECHO.
        e.EffectName = StartsWith(key, "dsfx") ? "GUID_" + keyAsWritten : keyAsWritten;
        e.PresetName = value;
    }
    // A key that matched nothing also ends here, so unknown settings do not stop the load.
    return true;
}

}  // namespace

bool Load_ChannelTemplate(const std::string& Path, ChannelTemplate& Record, bool SkipExistenceCheck) {
    if (!SkipExistenceCheck && !fs::IsFile(Path)) return false;
    std::string bytes;
    if (!fs::ReadWholeFile(Path, bytes)) return false;
    const std::string content = text::FromStoredText(bytes);

    ChannelTemplate t = Record;
    t.OutputChannel = -1;
    // Counting starts at 0 on each load, so the file's effects replace the record's from the first
    // entry on. Entries after them keep what Record held, so a caller who wants only this file's
    // effects must pass a fresh record.
    std::int32_t nextEffect = 0;
    for (const std::string& line : SplitLines(content)) {
        const auto parts = SplitText(line, '=');
        if (parts.size() != 2) continue;
        const std::string key = text::TrimBlanks(WithoutTabs(parts[0]));
        std::string value = parts[1];
        std::replace(value.begin(), value.end(), '"', ' ');
        value = text::TrimBlanks(value);
        if (!StoreValue(t, key, value, nextEffect)) return false;
    }
    t.ChannelName = Path;
    Record = std::move(t);
    return true;
}

}  // namespace mvr
