#pragma once
// What the presets bar of a plug-in window decides, without the window: which
// plug-in it is bound to, the names of the plug-in's programs, the user preset
// files in the plug-in's preset folder, and loading and saving them (each a
// state block of the plug-in, "<preset folder>/<name>.dat").
//
// Preset files are found by their ".dat" ending whatever its letter case,
// listed in name order and opened through the look-up that ignores letter
// case. Without a preset folder (no preset root, or none could be made) no user
// preset is listed and every save is refused: nothing is read or written
// outside a preset folder.
//
// Messages: "Error loading preset" (a missing file: no icon; a block the
// plug-in refuses: the error icon) and "Error saving preset" (the error icon).
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/vst/PluginHost.h"

namespace mvr {

class LoadedVSTClass;

class VSTPresetsLogic {
public:
    // The bound plug-in's key, its handle (0 until bound) and its preset folder
    // (no trailing separator; empty for none).
    std::string VstKey;
    vst::PluginHandle VSTHandle = 0;
    std::string PresetsFolder;

    // Binds to the loaded plug-in with this key (instruments first, then
    // effects) and switches it to program 0. False when no plug-in has the key
    // yet: a plug-in loaded from a project is given its window before it joins
    // its collection, and its saved state is applied after that. The key is
    // kept, and BindLate binds to it once it is there, without a program switch.
    bool BindKey(const std::string& Key);
    // Binds to a loaded plug-in without switching its program.
    void BindObject(const LoadedVSTClass& Object);
    // Binds to the plug-in under the kept key when BindKey found none; true
    // when it bound just now.
    bool BindLate();
    bool Bound() const { return bound_; }
    // The plug-in under VstKey now; nullptr when it is gone.
    LoadedVSTClass* Plugin() const;

    // The plug-in's program names, programs 0 .. count - 1 (none when unbound
    // or the plug-in has no programs).
    std::vector<std::string> ProgramNames() const;
    // The user presets: the preset folder's "*.dat" files in name order,
    // without their ending (none without a preset folder).
    std::vector<std::string> UserPresets() const;
    // The file of a preset name (made a valid file name); empty without a
    // preset folder.
    std::string PresetFile(const std::string& Name) const;

    // Switches the plug-in to program Index through its program-state files;
    // the program's name, or nullopt when the plug-in is gone.
    std::optional<std::string> ChooseProgram(std::int32_t Index);
    // Loads the user preset of a menu caption; true when the plug-in took it
    // (the caption becomes the shown name). A missing file or a refused block
    // tells the user and gives false.
    bool LoadUserPreset(const std::string& Caption);
    // Saves the plug-in's state as the preset Name; false (told) when it
    // cannot be written.
    bool Save(const std::string& Name);
    // Asks for a name ("Name:", "Save preset", proposing Caption) and saves
    // under it; nothing for a cancelled box or an answer that is only blanks.
    // True when a file was written.
    bool SaveAs(const std::string& Caption);

private:
    bool bound_ = false;
};

}  // namespace mvr
