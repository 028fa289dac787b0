#pragma once
// The design of a window's drawn controls: each control keeps its design-time
// settings as named, typed values in a DesignStore of its own. A value equal to
// its default is not written and a missing key reads as its default; keys match
// without regard to case. A DesignFile holds the stores of one window's controls
// by control name and has a text form, so designs can ship as data files.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mvr {

// A font as the controls describe it: face name, size in points and the
// attribute flags, weight and character set.
struct FontDescription {
    std::string name;
    double size = 8.25;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    std::int32_t weight = 400;
    std::int32_t charset = 0;
    bool operator==(const FontDescription&) const = default;
};

// A picture as the bytes of an image file (PNG or GIF); decoding is the windows' business.
struct DesignPicture {
    std::vector<std::uint8_t> bytes;
    bool operator==(const DesignPicture&) const = default;
};

using DesignValue = std::variant<std::int32_t, bool, std::string, FontDescription, DesignPicture>;

class DesignStore {
public:
    struct Entry {
        std::string key;
        DesignValue value;
    };

    // The value under a key (any case), or nullptr.
    const DesignValue* Find(std::string_view key) const;
    bool Has(std::string_view key) const { return Find(key) != nullptr; }

    // Stores a value: a key already present keeps its place and takes the new value.
    void Write(std::string_view key, DesignValue value);
    // Stores the value unless it equals the default, in which case the key is removed.
    void WriteUnlessDefault(std::string_view key, const DesignValue& value, const DesignValue& def);
    void Remove(std::string_view key);
    void Clear() { entries_.clear(); }

    // Reads with the default for a missing key. A stored value of another kind is
    // converted as stored designs expect: numbers and
    // Booleans to text in decimal ("0", "-1"), texts to numbers when they read as
    // one, non-zero numbers to True; a value that cannot be converted reads as the default.
    std::int32_t ReadLong(std::string_view key, std::int32_t def) const;
    bool ReadBool(std::string_view key, bool def) const;
    std::string ReadText(std::string_view key, const std::string& def) const;
    std::optional<FontDescription> ReadFont(std::string_view key) const;
    std::optional<DesignPicture> ReadPicture(std::string_view key) const;

    const std::vector<Entry>& Entries() const { return entries_; }
    bool operator==(const DesignStore& other) const;

private:
    std::vector<Entry> entries_;
};

// The stores of one window's controls, in the order they were added.
class DesignFile {
public:
    struct Control {
        std::string name;
        DesignStore store;
    };

    // The store of a control (any case), made empty at the end when it is missing.
    DesignStore& Store(std::string_view controlName);
    const DesignStore* Find(std::string_view controlName) const;
    const std::vector<Control>& Controls() const { return controls_; }
    bool operator==(const DesignFile& other) const;

private:
    std::vector<Control> controls_;
};

// The text form: one "[control name]" line per control, then one line per value:
//   key = long -12 | bool True | text "a \"quoted\" text" | font "Name" 9.75 bold italic underline strike 700 0
//   | picture <base64 bytes>
// Blank lines and lines starting with "#" are skipped.
std::string DesignFileToText(const DesignFile& file);

struct DesignParseResult {
    DesignFile file;
    // 1-based numbers of the lines that were refused (and skipped).
    std::vector<std::int32_t> refusedLines;
};
DesignParseResult DesignFileFromText(std::string_view text);

}  // namespace mvr
