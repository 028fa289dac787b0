/*
 * Keeps typed design values per control and converts a whole set of them to and from a line-based
 * text. A DesignFile holds named stores, and a DesignStore holds keyed values; both keep the order
 * of insertion and match names without regard to case. Writing the text goes through ValueText,
 * which puts the kind word before each value, and reading goes through ParseValue, which picks the
 * decoder by that word, so the two must change together. Lines that cannot be read are collected
 * by number while the rest is still loaded. The Read methods convert between the simple kinds and
 * otherwise return the caller's default.
 */
#include "base/DesignStore.h"

#include <charconv>
#include <cmath>

#include "base/Settings.h"
#include "platform/numeric/ParseNumber.h"
#include "platform/text/Encoding.h"

namespace mvr {
namespace {

// A template so that const and non-const stores share it and get the matching iterator. The search
// is linear, which lets the entries stay in insertion order, the order they are written to the
// text.
template <typename Entries>
auto FindEntry(Entries& entries, std::string_view key) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (text::EqualsNoCase(it->key, key)) return it;
    }
    return entries.end();
}

bool FontsEqual(const FontDescription& a, const FontDescription& b) {
    return text::EqualsNoCase(a.name, b.name) && a.size == b.size && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && a.strikethrough == b.strikethrough && a.weight == b.weight &&
           a.charset == b.charset;
}

// Kinds must match first: long 1 and bool True differ, and the check also keeps the std::get below
// from throwing. Fonts go through FontsEqual because their names ignore case, while text values
// compare exactly.
bool ValuesEqual(const DesignValue& a, const DesignValue& b) {
    if (a.index() != b.index()) return false;
    if (const auto* fa = std::get_if<FontDescription>(&a)) return FontsEqual(*fa, std::get<FontDescription>(b));
    return a == b;
}

// ---- text form ----------------------------------------------------------------------------------

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every three bytes become four characters of six bits each, and a remainder of one or two bytes
// is filled up with "=". The single byte 0x4D gives v = 0x4D0000, whose top two groups are 19 and
// 16, so the result is "TQ==".
std::string ToBase64(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += kBase64[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        const std::uint32_t v = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += rest == 2 ? kBase64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// The reverse of ToBase64, strict about length, alphabet and padding. Empty input gives an empty
// byte list, not a failure.
std::optional<std::vector<std::uint8_t>> FromBase64(std::string_view s) {
    if (s.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(s.size() / 4 * 3);
    for (std::size_t i = 0; i < s.size(); i += 4) {
        std::uint32_t v = 0;
        int pad = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = s[i + k];
            std::uint32_t d = 0;
            if (c == '=') {
                // Padding only in the last group's last two places, and nothing after it.
                if (i + 4 != s.size() || k < 2) return std::nullopt;
                ++pad;
            } else {
                // A character after padding is refused, as in "TQ=A".
                if (pad > 0) return std::nullopt;
                if (c >= 'A' && c <= 'Z') d = c - 'A';
                else if (c >= 'a' && c <= 'z') d = c - 'a' + 26;
                else if (c >= '0' && c <= '9') d = c - '0' + 52;
                else if (c == '+') d = 62;
                else if (c == '/') d = 63;
                else return std::nullopt;
            }
            v = (v << 6) | d;
        }
        // Padding shifts in zero bits, so v always holds 24 bits and pad tells how many of its low
        // bytes to drop: "TQ==" gives 0x4D0000 with pad 2, hence one byte.
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

// Escapes line breaks because the file is read line by line, and a raw one would cut the value in
// two. The quotes also protect outer blanks from the trimming of the line. Looping over unsigned
// char lets bytes from 0x80 up pass unchanged; the byte 0x01 becomes \x01.
std::string Quote(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += "\\x";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads a quoted text at the start of s and removes it from s; nullopt when s holds none.
std::optional<std::string> Unquote(std::string_view& s) {
    // On failure s is left as it was; on success it starts right after the closing quote, so the
    // caller can read on or check that nothing follows.
    if (s.empty() || s.front() != '"') return std::nullopt;
    std::string out;
    std::size_t i = 1;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return out;
        }
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 >= s.size()) return std::nullopt;
        const char e = s[i + 1];
        switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'x': {
                // Both hex digits must still lie inside the text, so i + 3 has to be a valid
                // index.
                if (i + 3 >= s.size()) return std::nullopt;
                const int hi = HexDigit(s[i + 2]);
                const int lo = HexDigit(s[i + 3]);
                if (hi < 0 || lo < 0) return std::nullopt;
                out += static_cast<char>(hi * 16 + lo);
                // An \x escape is four characters long: two are skipped here and the other two by
                // the common step after the switch.
                i += 2;
                break;
            }
            default: return std::nullopt;
        }
        i += 2;
    }
    return std::nullopt;
}

// to_chars writes the shortest form that reads back to the same double, with "." as the decimal
// point in any locale.
std::string NumberText(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The results are views into s, so the text behind it must outlive them. Only the space separates;
// runs of spaces yield no empty words.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < s.size() && s[i] != ' ') ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// The whole word must be the number: "12x" stops early and is refused, and so is 2147483648, which
// does not fit 32 bits. A leading "+" is refused too.
std::optional<std::int32_t> WholeLong(std::string_view word) {
    std::int32_t v = 0;
    const auto r = std::from_chars(word.data(), word.data() + word.size(), v);
    if (r.ec != std::errc() || r.ptr != word.data() + word.size()) return std::nullopt;
    return v;
}

std::optional<bool> Flag(std::string_view word) {
    if (word == "1") return true;
    if (word == "0") return false;
    return std::nullopt;
}

// A new kind of value needs an overload here and a branch in ParseValue.
std::string ValueText(const DesignValue& value) {
    struct Visitor {
        std::string operator()(std::int32_t v) const { return "long " + std::to_string(v); }
        std::string operator()(bool v) const { return v ? "bool True" : "bool False"; }
        std::string operator()(const std::string& v) const { return "text " + Quote(v); }
        std::string operator()(const FontDescription& f) const {
            return "font " + Quote(f.name) + " " + NumberText(f.size) + " " + (f.bold ? "1" : "0") + " " +
                   (f.italic ? "1" : "0") + " " + (f.underline ? "1" : "0") + " " + (f.strikethrough ? "1" : "0") +
                   " " + std::to_string(f.weight) + " " + std::to_string(f.charset);
        }
        std::string operator()(const DesignPicture& p) const { return "picture " + ToBase64(p.bytes); }
    };
    return std::visit(Visitor{}, value);
}

std::optional<DesignValue> ParseValue(std::string_view s) {
    const std::size_t space = s.find(' ');
    const std::string_view kind = s.substr(0, space);
    // An empty picture is written as "picture " and loses its last blank when the line is trimmed.
    // The kind word then stands alone, and an empty rest decodes back to an empty picture.
    std::string_view rest = space == std::string_view::npos ? std::string_view{} : s.substr(space + 1);
    if (kind == "long") {
        const auto w = Words(rest);
        if (w.size() != 1) return std::nullopt;
        if (auto v = WholeLong(w[0])) return DesignValue{*v};
        return std::nullopt;
    }
    if (kind == "bool") {
        const std::string t = text::TrimBlanks(rest);
        if (text::EqualsNoCase(t, "True")) return DesignValue{true};
        if (text::EqualsNoCase(t, "False")) return DesignValue{false};
        return std::nullopt;
    }
    if (kind == "text") {
        auto t = Unquote(rest);
        // Only blanks may follow the closing quote.
        if (!t || !text::TrimBlanks(rest).empty()) return std::nullopt;
        return DesignValue{std::move(*t)};
    }
    if (kind == "font") {
        FontDescription f;
        auto name = Unquote(rest);
        if (!name) return std::nullopt;
        f.name = std::move(*name);
        const auto w = Words(rest);
        // The seven words after the name are size, bold, italic, underline, strikethrough, weight
        // and charset, in ValueText's order, as in: font "Sans" 8.25 1 0 0 0 700 0. The name is
        // taken off first because it may itself contain blanks.
        if (w.size() != 7) return std::nullopt;
        const auto size = ParseDecimal(w[0]);
        const auto bold = Flag(w[1]), italic = Flag(w[2]), underline = Flag(w[3]), strike = Flag(w[4]);
        const auto weight = WholeLong(w[5]), charset = WholeLong(w[6]);
        // One bad field refuses the whole font, so a half-filled one is never returned.
        if (!size || !bold || !italic || !underline || !strike || !weight || !charset) return std::nullopt;
        f.size = *size;
        f.bold = *bold;
        f.italic = *italic;
        f.underline = *underline;
        f.strikethrough = *strike;
        f.weight = *weight;
        f.charset = *charset;
        return DesignValue{std::move(f)};
    }
    if (kind == "picture") {
        auto bytes = FromBase64(text::TrimBlanks(rest));
        if (!bytes) return std::nullopt;
        return DesignValue{DesignPicture{std::move(*bytes)}};
    }
    return std::nullopt;
}

// Refuses the characters that carry meaning in the text form: "=" separates key and value,
// brackets mark a control and "#" a comment. The test c <= ' ' covers the blank and the control
// characters.
bool ValidName(std::string_view name) {
    if (name.empty()) return false;
    for (unsigned char c : name) {
        if (c <= ' ' || c == '=' || c == '[' || c == ']' || c == '#') return false;
    }
    return true;
}

}  // namespace

// ---- DesignStore --------------------------------------------------------------------------------

const DesignValue* DesignStore::Find(std::string_view key) const {
    auto it = FindEntry(entries_, key);
    return it == entries_.end() ? nullptr : &it->value;
}

// Overwriting keeps the entry's place and the spelling its key was first written with.
void DesignStore::Write(std::string_view key, DesignValue value) {
    auto it = FindEntry(entries_, key);
    if (it != entries_.end()) {
        it->value = std::move(value);
        return;
    }
    entries_.push_back({std::string(key), std::move(value)});
}

// Removes an older entry when the value equals the default, as otherwise the stale value would be
// read back. Readers must pass the same default to get the value again.
void DesignStore::WriteUnlessDefault(std::string_view key, const DesignValue& value, const DesignValue& def) {
    if (ValuesEqual(value, def)) {
        Remove(key);
        return;
    }
    Write(key, value);
}

void DesignStore::Remove(std::string_view key) {
    auto it = FindEntry(entries_, key);
    if (it != entries_.end()) entries_.erase(it);
}

// Converts what it can: True reads as -1 and False as 0, and text is parsed as a number. Fonts,
// pictures and unparsable text give def.
std::int32_t DesignStore::ReadLong(std::string_view key, std::int32_t def) const {
    const DesignValue* v = Find(key);
    if (!v) return def;
    if (const auto* n = std::get_if<std::int32_t>(v)) return *n;
    if (const auto* b = std::get_if<bool>(v)) return *b ? -1 : 0;
    if (const auto* s = std::get_if<std::string>(v)) {
        std::int32_t out = def;
        return ParseLong(*s, out) ? out : def;
    }
    return def;
}

// Any nonzero number is true, so the -1 that ReadLong gives for True reads back as true.
bool DesignStore::ReadBool(std::string_view key, bool def) const {
    const DesignValue* v = Find(key);
    if (!v) return def;
    if (const auto* b = std::get_if<bool>(v)) return *b;
    if (const auto* n = std::get_if<std::int32_t>(v)) return *n != 0;
    if (const auto* s = std::get_if<std::string>(v)) {
        bool out = def;
        return ParseBool(*s, out) ? out : def;
    }
    return def;
}

std::string DesignStore::ReadText(std::string_view key, const std::string& def) const {
    const DesignValue* v = Find(key);
    if (!v) return def;
    if (const auto* s = std::get_if<std::string>(v)) return *s;
    if (const auto* n = std::get_if<std::int32_t>(v)) return std::to_string(*n);
    if (const auto* b = std::get_if<bool>(v)) return *b ? "True" : "False";
    return def;
}

// No conversion here: a missing key and a value of another kind both give nullopt.
std::optional<FontDescription> DesignStore::ReadFont(std::string_view key) const {
    const DesignValue* v = Find(key);
    if (const auto* f = v ? std::get_if<FontDescription>(v) : nullptr) return *f;
    return std::nullopt;
}

std::optional<DesignPicture> DesignStore::ReadPicture(std::string_view key) const {
    const DesignValue* v = Find(key);
    if (const auto* p = v ? std::get_if<DesignPicture>(v) : nullptr) return *p;
    return std::nullopt;
}

// Order counts: the same entries written in another order make two stores unequal.
bool DesignStore::operator==(const DesignStore& other) const {
    if (entries_.size() != other.entries_.size()) return false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!text::EqualsNoCase(entries_[i].key, other.entries_[i].key)) return false;
        if (!ValuesEqual(entries_[i].value, other.entries_[i].value)) return false;
    }
    return true;
}

// ---- DesignFile ---------------------------------------------------------------------------------

DesignStore& DesignFile::Store(std::string_view controlName) {
    for (auto& c : controls_) {
        if (text::EqualsNoCase(c.name, controlName)) return c.store;
    }
    controls_.push_back({std::string(controlName), {}});
    return controls_.back().store;
}

const DesignStore* DesignFile::Find(std::string_view controlName) const {
    for (const auto& c : controls_) {
        if (text::EqualsNoCase(c.name, controlName)) return &c.store;
    }
    return nullptr;
}

bool DesignFile::operator==(const DesignFile& other) const {
    if (controls_.size() != other.controls_.size()) return false;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (!text::EqualsNoCase(controls_[i].name, other.controls_[i].name)) return false;
        if (!(controls_[i].store == other.controls_[i].store)) return false;
    }
    return true;
}

// A control without entries still gets its header line, so it exists again after reading.
std::string DesignFileToText(const DesignFile& file) {
    std::string out;
    for (const auto& c : file.Controls()) {
        out += "[" + c.name + "]\n";
        for (const auto& e : c.store.Entries()) out += e.key + " = " + ValueText(e.value) + "\n";
    }
    return out;
}

DesignParseResult DesignFileFromText(std::string_view textIn) {
    DesignParseResult result;
    // The store that receives the values, null until a valid header is seen. It is set anew after
    // each Store call, so no pointer from before the list grew is used.
    DesignStore* current = nullptr;
    std::int32_t lineNo = 0;
    std::size_t pos = 0;
    while (pos < textIn.size()) {
        std::size_t end = textIn.find('\n', pos);
        if (end == std::string_view::npos) end = textIn.size();
        std::string_view line = textIn.substr(pos, end - pos);
        pos = end + 1;
        // Blank and comment lines count too, so the refused numbers match the lines of the text,
        // starting at 1.
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string trimmed = text::TrimBlanks(line);
        if (trimmed.empty() || trimmed.front() == '#') continue;
        if (trimmed.front() == '[') {
            // A lone "[" fails the first test, so size() - 2 cannot wrap below zero; "[]" fails as
            // an empty name.
            if (trimmed.back() != ']' || !ValidName(std::string_view(trimmed).substr(1, trimmed.size() - 2))) {
                result.refusedLines.push_back(lineNo);
                current = nullptr;  // the values below belong to no control we can name
                continue;
            }
            // A repeated header continues the same store, and a repeated key there replaces the
            // earlier value.
            current = &result.file.Store(trimmed.substr(1, trimmed.size() - 2));
            continue;
        }
        // The first " = " is the separator, so a value may contain another: in Caption = text "a =
        // b" eq is 7 and the value starts at 10. Without a blank on both sides the line is
        // refused.
        const std::size_t eq = trimmed.find(" = ");
        if (!current || eq == std::string::npos) {
            result.refusedLines.push_back(lineNo);
            continue;
        }
        const std::string key = text::TrimBlanks(std::string_view(trimmed).substr(0, eq));
        auto value = ParseValue(std::string_view(trimmed).substr(eq + 3));
        if (!ValidName(key) || !value) {
            result.refusedLines.push_back(lineNo);
            continue;
        }
        current->Write(key, std::move(*value));
    }
    return result;
}

}  // namespace mvr
