#pragma once
// Thin shared routines: file-name cleaning, colours, clamping, random letters,
// the system's SoundFont folder, registry values, starting a program and waiting
// for it, word packing, and a relay that passes a message on as an event.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/audio/AudioTypes.h"
#include "platform/registry/Registry.h"

namespace mvr {

// Every character that cannot stand in a file name (below 32 or above 126, and
// \ / : * ? < > | ") made a blank, so the result is as long as the text.
std::string SafeFileName(const std::string& text);
// The text trimmed of blanks, then every character whose Windows-1252 code is
// below 32 or above 254, and \ / : * ? < > | ", made a blank: a name as long as
// the trimmed text. A letter that Windows-1252 cannot hold (Cyrillic, Greek,
// CJK) stays: the file system takes it, and a stored name holds it as UTF-8.
std::string Make_ValidFileName(const std::string& text);

// The value kept within minimum..maximum: below the minimum it becomes the
// minimum, then above the maximum the maximum (so a minimum above the maximum
// gives the maximum).
double Clamp_Double(double value, double minimum, double maximum);
std::int32_t Max_Long(std::int32_t a, std::int32_t b);
// low + high x 256 as a signed 16-bit word; throws std::overflow_error when the
// sum lies outside -32768..32767.
std::int16_t MakeWord(std::int32_t low, std::int32_t high);

// Paths as the program's texts write them and as the system does: a backslash
// and a slash both separate folders.
// The path up to and including its last separator (the whole path without one).
std::string Get_PathDir(const std::string& path);
// The path after its last separator (the whole path without one).
std::string Get_PathFileName(const std::string& path);
// The path cut before the first "." at or after its last separator; the whole
// path when there is none.
std::string Get_PathNoExtension(const std::string& path);
void ColorToRGB(std::uint32_t color, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue);
std::int32_t ClampValue(std::int32_t value, std::int32_t minimum, std::int32_t maximum);
std::string RandomLetters(std::int32_t count);
bool RandomBool();
// The folder where the system keeps its shared SoundFonts, with a trailing separator.
std::string GetSystemDir();
// Makes GetSystemDir give another folder (a test's own, with its trailing
// separator); empty: the system's folder again.
void SetSystemDir(std::string folder);

// A registry value as text; the default when the key or the value is missing.
std::string RegReadValue(registry::Root root, const std::string& keyPath, const std::string& valueName,
                         const std::string& defaultValue = {});

// Starts the command line and waits until its process has ended. A program that
// cannot be started is reported ("Error starting task ...") and the call returns.
void ShellAndWait(const std::string& commandLine, std::int32_t windowStyle);

// Sets a channel's playing position, counted in bytes; the audio library's result.
bool SetStreamPosition(audio::Handle channel, std::int32_t bytes);

std::int32_t HiWord(std::int32_t value);
// high * 65536 combined with the low 16 bits of low; throws std::overflow_error
// when high lies outside -32768..32767.
std::int32_t MakeLong(std::int32_t low, std::int32_t high);
// A NUL-terminated Windows-1252 text as UTF-8; empty for a null pointer.
std::string AnsiPtrToString(const char* text);

// Recolours the colour table of an 8-bit bitmap file in place.
void Bmp_ReplaceColor(std::uint32_t oldColor, std::uint32_t newColor, const std::string& path);

// Passes a message from one window to another: the listener runs before PassMsg returns.
class EventRaiserClass {
public:
    using Listener = std::function<void(std::int32_t Par1, std::int32_t Par2, const std::string& Par3)>;
    void SetListener(Listener listener) { listener_ = std::move(listener); }
    void PassMsg(std::int32_t Par1, std::int32_t Par2, const std::string& Par3) {
        if (listener_) listener_(Par1, Par2, Par3);
    }

private:
    Listener listener_;
};

}  // namespace mvr
