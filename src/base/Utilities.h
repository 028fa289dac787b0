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

std::string SafeFileName(const std::string& text);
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
