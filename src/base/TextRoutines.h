#pragma once
// Small routines many windows share: song positions as "bar:beat" and
// minutes:seconds:tenths texts, a few number and text routines, and file routines.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mvr {

// Position texts. Four beats to a bar; the texts always use "." as decimal point.
std::string BeatsToBarBeatText(double beats, std::int32_t extra);
double BarBeatTextToBeats(const std::string& text, bool& valid);
double BarBeatLengthTextToBeats(const std::string& text, bool& valid, bool addOneBar);
std::string MsToTimeText(std::int32_t ms);

// Numbers and texts.
std::int32_t RoundHalfUp(double x);
double FloorToMultiple(double value, double step);
std::int32_t AbsLong(std::int32_t v);
void SwapLongs(std::int32_t& a, std::int32_t& b);
std::string FileNameFromPath(const std::string& path);
std::string TrimAtControlChar(const std::string& text);
// Blanks trimmed at both ends, every run of blanks inside made one blank.
std::string CollapseSpaces(const std::string& text);
// Every run of blanks made one blank; a blank at either end stays.
std::string SquashBlanks(const std::string& text);
void StripXmlDeclaration(std::string& text);
void VarAdd(double& value, double amount);
void VarSub(double& value, double amount);

// The parts of a text between separators, every part kept (a text without the
// separator is one part; "a::b" gives "a", "", "b").
std::vector<std::string> SplitText(const std::string& text, char sep);

// The lines of a text: each ends at CR LF, CR or LF, or at the text's end (a
// line end at the very end starts no further, empty line).
std::vector<std::string> SplitLines(std::string_view text);

// Every occurrence of `what` replaced by `with`, left to right, the replacement
// never searched again; an empty `what` changes nothing.
std::string ReplaceAll(std::string text, std::string_view what, std::string_view with);

// The leading number of a text as the program reads typed numbers: blanks are
// skipped, an optional sign, digits with one ".", an optional exponent; 0 when
// the text starts with no number.
double LeadingNumber(const std::string& text);

// A whole number typed into a box that takes digits only (a tempo, a zoom
// percentage): the text, blanks at its ends aside, is nothing but digits and its
// value lies within lowest .. highest. Nothing for an empty text, a sign, a point,
// any other character or a value out of range: the box keeps the value it had.
std::optional<std::int32_t> TypedWholeNumber(std::string_view text, std::int32_t lowest, std::int32_t highest);

// Formats a value with at least `minDecimals` and at most `maxDecimals` decimals,
// rounding halves away from zero on the value's shortest decimal form.
std::string FormatDecimals(double value, int minDecimals, int maxDecimals);

// Files and folders.
// A text file's content as UTF-8, read as a stored text (text::FromStoredText);
// empty when it cannot be read.
std::string ReadFileText(const std::string& path);
// Replaces a text file with the text in its stored bytes (text::ToStoredText)
// and a line break. False when it cannot be written, with `error` (when given)
// saying why.
bool WriteTextFile(const std::string& path, const std::string& text, std::string* error = nullptr);
void KillFileQuiet(const std::string& path);
void ChDirToAppPath();
bool IsDebugMode();

// The text after the program name, as one command line: the arguments joined
// with single blanks, one that holds a blank put back in double quotes.
std::string JoinCommandLine(int argc, char** argv);

// The console window's log (nothing happens without the console).
void ConsoleLog(const std::string& text);
// Returns once `seconds` have passed, letting window events run meanwhile.
void WaitSeconds(float seconds);

}  // namespace mvr
