#pragma once
// One loaded VST plug-in, an instrument or an effect: its plug-in handle, its
// window, its bypass switch, program switching through program-state files in
// the temp folder, its whole state as a block (the plug-in's program chunk, or
// the value of every parameter), and the saved-plug-in record through which the
// project file stores it and loads it again.
//
// Saved-plug-in record (fields back to back, little-endian; a text is a 16-bit
// length and that many Windows-1252 bytes), followed at once by a state block:
//   VstDLL, Name, Key (texts); HasEditor (16-bit, -1/0); Bypass (16-bit, 1/0);
//   Visible (16-bit, -1/0); WindowState (32-bit); Left, Top (32-bit twips);
//   PresetCaption (text).
// Chunk state block: name length (32-bit), the DLL's file name, chunk size
// (32-bit signed; 0 or less: no chunk), then size + 11 bytes: the chunk and 11
// zero bytes. Parameter state block: name length, name, parameter count n
// (32-bit), n + 1 floats: the values of parameters 0 .. n - 1, then 0.0.
//
// A block whose lengths the bytes present cannot hold, that names another DLL
// file (letter case counts) or another parameter count is not applied: nothing
// is allocated beyond the bytes present and the plug-in keeps its state.
//
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AudioTypes.h"
#include "platform/files/BinaryFile.h"
#include "platform/vst/PluginHost.h"
#include "vst/VSTWindows.h"

namespace mvr {

// The saved-plug-in record without its state block.
struct VSTObjectData {
    std::string VstDLL;
    std::string Name;
    std::string Key;
    std::int16_t HasEditor = 0;
    std::int16_t Bypass = 0;
    std::int16_t Visible = 0;
    std::int32_t WindowState = 0;
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::string PresetCaption;
};

// Writes the record; reads it, false when the bytes present do not hold it whole.
void WriteVSTObjectData(io::BinaryWriter& FileN, const VSTObjectData& Data);
bool ReadVSTObjectData(io::BinaryReader& FileN, VSTObjectData& Data);

// The state blocks for a DLL file name (UTF-8; stored Windows-1252). A reader
// returns nullopt for a block it refuses: another name (exact comparison),
// another parameter count, a chunk size of 0 or less, or a length the bytes
// present cannot hold. A chunk comes back without its trailing zero bytes.
void WriteVSTStateChunkBlock(io::BinaryWriter& FileN, const std::string& DllFileName, const void* Chunk,
                             std::int32_t Size);
void WriteVSTStateParamsBlock(io::BinaryWriter& FileN, const std::string& DllFileName,
                              const std::vector<float>& Values);
std::optional<std::string> ReadVSTStateChunkBlock(io::BinaryReader& FileN, const std::string& DllFileName);
std::optional<std::vector<float>> ReadVSTStateParamsBlock(io::BinaryReader& FileN, const std::string& DllFileName,
                                                          std::int32_t ParamCount);

// The VST list entry a plug-in is loaded from, as the loader reads it.
struct VSTLoadEntry {
    std::string DllPath;
    std::int32_t DllSize = 0;
    bool Loadable = false;
    std::string DisplayName;  // the list's display name of the entry
    vst::PluginInfo Info;
};

class LoadedVSTClass {
public:
    // Reads the temp folder (the paths file's "temp"; none when it names none).
    LoadedVSTClass();
    ~LoadedVSTClass() = default;
    LoadedVSTClass(const LoadedVSTClass&) = delete;
    LoadedVSTClass& operator=(const LoadedVSTClass&) = delete;

    std::string VstDLL;
    std::string Name;
    bool HasWindow = false;
    std::string Key;
    vst::PluginHandle VSTHandle = 0;   // the instrument's channel, or the effect
    VSTWindowId wFormEditor = 0;       // editor holder window, with an editor
    VSTWindowId wFormKB = 0;           // generic parameter window, without one
    audio::Handle ChannelHandle = 0;   // an effect: the stream it sits on
    audio::Handle WrapperHandle = 0;   // an instrument: its stream through melvora
    std::int32_t WinApiWINDOW_Hwnd = 0;
    bool HasEditor = false;

    // Shows the plug-in's window in front (nothing when it has none).
    void ShowWindow();
    // Writes the saved-plug-in record and the state block at the writer's position.
    bool SaveObjectData(io::BinaryWriter& FileN);
    // Reads a saved record and its state block at the reader's position and
    // loads the plug-in (an effect onto ChannelHandle); true when it runs.
    bool LoadObjectData_and_VST(io::BinaryReader& FileN, audio::Handle ChannelHandle);

    // Switches to a program through the program-state files.
    void LoadProgram(std::int32_t Index);
    // Reads a chunk block at the reader's position and applies it.
    bool LoadVSTStatus_Chunk(io::BinaryReader& FileN);
    // A state file: one block of the plug-in's form.
    bool SaveVSTStatus(const std::string& FilePath);
    bool LoadVSTStatus(const std::string& FilePath);

    bool Bypass() const;
    void SetBypass(bool Value);
    // Whether the plug-in stopped working (it faulted while it processed): it
    // stays bypassed until it is unloaded.
    bool Faulted() const;

    // The text of VstDLL after its last folder separator.
    std::string GetDLLFileName() const;
    // temp\vstprogram-<handle>-<index>.dat
    std::string GetProgramStateFile(std::int32_t Index) const;

    // The window that belongs to the plug-in (editor holder or generic), 0 for none.
    VSTWindowId Window() const { return HasEditor ? wFormEditor : wFormKB; }
    // Closes the window (used by every unload).
    void CloseWindow();

    // Makes the plug-in's window for a load: the editor holder sized for the
    // editor, or the generic window; caption, presets bar, icon (effects).
    void CreateWindow(const VSTLoadEntry& Entry, bool Icon);

    // Writes and reads the block of the plug-in's form at the position.
    bool WriteState(io::BinaryWriter& FileN);
    bool ReadState(io::BinaryReader& FileN);

private:
    bool UsesChunks() const;
    bool WriteChunkState(io::BinaryWriter& FileN);
    bool WriteParamsState(io::BinaryWriter& FileN);
    bool ReadParamsState(io::BinaryReader& FileN);

    std::string TempFolder;
    bool ProgramFilesCleared = false;
};

}  // namespace mvr
