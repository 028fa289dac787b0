#pragma once
// Text conversions for stored files. In memory every std::string holds UTF-8;
// single-byte texts inside our stored formats are Windows-1252, and UTF-16 texts
// inside records stay UTF-16LE.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mvr::text {

// Windows-1252 bytes to UTF-8. The five unassigned codes map to U+FFFD.
std::string Cp1252ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1252 bytes. Characters with no single-byte form become '?';
// malformed UTF-8 bytes are taken as Windows-1252 bytes, so nothing is dropped.
std::string Utf8ToCp1252(std::string_view utf8);

// UTF-16LE bytes (odd trailing byte ignored) to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes);
std::string Utf8ToUtf16Le(std::string_view utf8);

// Lower case as the program compares names "without regard to case": ASCII and the
// Latin-1 letters (the letters of Windows-1252) are folded; other text is kept.
// Folding never changes a text's length in bytes.
std::string ToLower(std::string_view utf8);
std::string ToUpper(std::string_view utf8);
bool EqualsNoCase(std::string_view a, std::string_view b);
// Strict weak order by lower-cased text, ties broken by the exact bytes.
bool LessNoCase(std::string_view a, std::string_view b);

// Blanks (spaces only, as the program's Trim does) removed at both ends.
std::string TrimBlanks(std::string_view s);

// Decodes one code point; returns its length in bytes (1 for a malformed byte,
// whose value is then returned as is with ok = false).
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp, bool& ok);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace mvr::text
