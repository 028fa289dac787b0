#pragma once
// The plug-in sections of the project file: the effect chains of the 32 outputs
// ("Member_OutputChannelsDSP_Data") and of the audio channels
// ("Member_PCMChannelsDSP_Data"), and the loaded VST instruments
// ("Member_OutputChannelVSTi"). This module writes and reads their framing:
// counts, the tables of 1-based file positions and the chain records; each
// plug-in's own saved record (its DLL, key, window and state) is written and
// reloaded by the plug-in host behind PluginHost.
//
// Chain record: Count (32-bit); then Count entries of a key (16-bit length and
// ANSI bytes) and the 32-bit position of the effect's saved record; then the
// Count records.
//
// Without a plug-in host installed no plug-in is loaded: every chain is written
// empty, no instrument is written, and a record read from a file cannot be
// reloaded (an effect is left out of its chain, an instrument fails).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/OutputChannels.h"
#include "platform/files/BinaryFile.h"

namespace mvr {

// The plug-in host as the project uses it. Keys name chains ("<n>out" for
// output n, an audio channel's ID in decimal) and loaded plug-ins.
class PluginHost {
public:
    virtual ~PluginHost() = default;

    struct LoadedPlugin {
        std::string Key;
        std::int32_t VSTHandle = 0;
    };
    // The effects of a chain in processing order (empty for a chain that does
    // not exist), and the loaded instruments in load order.
    virtual std::vector<LoadedPlugin> ChainEffects(const std::string& ChainKey) = 0;
    virtual std::vector<LoadedPlugin> LoadedInstruments() = 0;
    // Writes a loaded plug-in's saved record at the writer's position; false
    // when it could not be written whole.
    virtual bool SaveObjectData(io::BinaryWriter& FileN, const std::string& Key) = 0;
    // Reloads the effect whose saved record starts at the reader's position;
    // its key, or nullopt when it cannot be loaded.
    virtual std::optional<std::string> LoadEffect(io::BinaryReader& FileN) = 0;
    // Reloads the instrument whose record starts at the reader's position and
    // adds it to the loaded instruments under its saved key; false when it
    // cannot be loaded.
    virtual bool LoadInstrument(io::BinaryReader& FileN) = 0;
    // Adds a chain of these effects under the key (a chain read from the file).
    virtual void AddChain(const std::string& ChainKey, const std::vector<std::string>& EffectKeys,
                          std::int32_t OutputNumber) = 0;
    // The handle of the loaded instrument with this key.
    virtual std::optional<std::int32_t> FindLoadedVSTInstrument(const std::string& Key) = 0;
    // Whether a plug-in (instrument or effect) is loaded under the key.
    virtual bool IsLoadedKey(const std::string& Key) { (void)Key; return false; }

    // The project's life: a new empty chain collection, every chain removed, one
    // empty chain per output, the missing chains made, every instrument and
    // effect unloaded, the loaded-instruments menu rebuilt, the key counter set
    // above the loaded keys, and the mixer graph rebuilt.
    virtual void NewFxChainCollection() = 0;
    virtual void ClearFxChains() = 0;
    virtual void CreateOutputFxChains() = 0;
    virtual void EnsureFxChains() = 0;
    virtual void UnloadAllVSTInstruments() = 0;
    virtual void UnloadAllVSTEffects() = 0;
    virtual void BuildLoadedVSTiMenu() = 0;
    virtual void UpdateNextVSTKey() = 0;
    virtual void RebuildAudioRouting(bool DecodeMode, std::int32_t Reserved) = 0;
};

// Installs the host (not owned; nullptr for none). Returns the previous one.
PluginHost* InstallPluginHost(PluginHost* host);
PluginHost* InstalledPluginHost();


// A chain record at the writer's position: the count, the keys with the
// positions of their saved records (placeholders first, filled in once the
// records are written), the records that SaveRecord writes. Its result is the
// AND of SaveRecord's.
bool WriteChainRecord(io::BinaryWriter& FileNo, const std::vector<std::string>& Keys,
                      const std::function<bool(io::BinaryWriter&, const std::string&)>& SaveRecord);
struct ChainRecordRead {
    bool Framed = false;       // the count and the table could be read
    bool KeysRefused = false;  // an entry was skipped: its key is no 32-bit decimal number, or repeats one
    std::int32_t Stored = 0;   // the count the record gives
};
// Reads a chain record at the reader's position: LoadRecord reloads the effect
// whose record starts at the reader's position and gives its key (nullopt: left
// out). An entry whose key is no 32-bit decimal number, repeats an earlier
// entry's, or is one KeyTaken names (a plug-in loaded already) is skipped.
ChainRecordRead ReadChainRecord(io::BinaryReader& FileNo, std::vector<std::string>& Keys,
                                const std::function<std::optional<std::string>(io::BinaryReader&)>& LoadRecord,
                                const std::function<bool(const std::string&)>& KeyTaken = {});

// The section writers write at the writer's position and leave it after their
// last byte; the readers read at the reader's position. Results are 16-bit
// Booleans in the program's files: true when every record was written or
// reloaded. A reader returns false also for a section whose counts or
// positions the file cannot hold (the chains it could not read are then empty).
bool SaveOutputFxChains(io::BinaryWriter& FileNo);
bool SaveAudioChannelFxChains(io::BinaryWriter& FileNo);
bool SaveVSTInstruments(io::BinaryWriter& FileNo);
bool LoadOutputFxChains(io::BinaryReader& FileNo);
bool LoadAudioChannelFxChains(io::BinaryReader& FileNo);
bool LoadVSTInstruments(io::BinaryReader& FileNo);

}  // namespace mvr
