#pragma once
// Text conversions for stored files. In memory every std::string holds UTF-8;
// single-byte texts inside our stored formats are Windows-1252, and UTF-16 texts
// inside records stay UTF-16LE.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mvr::text {

// Windows-1252 bytes to UTF-8. The five codes without a character (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to U+0081, U+008D, U+008F, U+0090 and U+009D, and back.
std::string Cp1252ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1252 bytes. Characters with no single-byte form become '?';
// malformed UTF-8 bytes are taken as Windows-1252 bytes, so nothing is dropped.
std::string Utf8ToCp1252(std::string_view utf8);

// The single-byte texts of our stored files (names and paths in projects, lists,
// templates, marker and text files). Windows-1252 holds few alphabets, while the
// file system's names are bytes, usually UTF-8: a text is stored as Windows-1252
// when that holds it and reads back the same, else as its UTF-8 bytes; a stored
// text that is valid UTF-8 and not plain ASCII is read as UTF-8, any other as
// Windows-1252. Files written before, in Windows-1252, read as they always did.
std::string ToStoredText(std::string_view utf8);
std::string FromStoredText(std::string_view bytes);
// The stored bytes of a beginning of the text, cut at a character's end, that
// takes at most maxBytes: its first maxBytes characters when their stored form
// fits, else the characters whose UTF-8 fits (not always the longest beginning
// that would: a text cut inside characters Windows-1252 cannot hold is stored
// as UTF-8).
std::string ToStoredText(std::string_view utf8, std::size_t maxBytes);
// Exactly n stored bytes: the text cut as above and filled up with blanks.
std::string ToFixedStoredText(std::string_view utf8, std::size_t n);
// Whether the bytes are valid UTF-8 with at least one byte outside ASCII.
bool IsUtf8BeyondAscii(std::string_view bytes);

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
