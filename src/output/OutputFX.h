#pragma once
// The five effects (reverb, chorus, flanger, echo, distortion) of every output
// channel and audio channel: their settings (FXTables with FXEnableFlags), their
// application to the stream that makes the channel's sound, and the record of the
// effects set on each stream (FXSlotTable), so that they can be re-parameterised
// and removed. Effects act on streams only while the synthesizer is the device of
// the run (ActiveOutDevice -1000); the tables change whatever the device.
//
// Effect slots: 0..31 the output channels (slot = output number), 32..131 the
// audio channels (slot = the channel's audio output index). The project section
// "FX_Data" keeps slots 0..130 only: slot 131 is never saved.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "output/FXRecords.h"
#include "platform/files/BinaryFile.h"
#include "platform/files/FieldList.h"

namespace mvr {

inline constexpr std::int32_t kFXSlotCount = 132;
// The slots the project section holds.
inline constexpr std::int32_t kFXDataSlots = 131;
inline constexpr std::int32_t kFXDataSlotsV1 = 32;
// One parameter block of the project section, whatever the effect's record size.
inline constexpr std::int32_t kFXBlockBytes = 41;
// The project section's size in version 2: 131 x 5 x 41 + 131 x 10.
inline constexpr std::int32_t kFXDataBytes = kFXDataSlots * 5 * kFXBlockBytes + kFXDataSlots * 10;

// A slot's five switches, -1 on.
struct FXEnableRecord {
    std::int16_t Reverb = 0;
    std::int16_t Chorus = 0;
    std::int16_t Flanger = 0;
    std::int16_t Echo = 0;
    std::int16_t Distortion = 0;
};

template <class IO>
constexpr void Fields(IO& f, FXEnableRecord& e) {
    f(io::Bool16{e.Reverb});
    f(io::Bool16{e.Chorus});
    f(io::Bool16{e.Flanger});
    f(io::Bool16{e.Echo});
    f(io::Bool16{e.Distortion});
}
static_assert(io::RecordBytes<FXEnableRecord>() == 10);

struct FXTablesData {
    std::array<FXReverbRecord, kFXSlotCount> FXReverb{};
    std::array<FXChorusRecord, kFXSlotCount> FXChorus{};
    std::array<FXFlangerRecord, kFXSlotCount> FXFlanger{};
    std::array<FXEchoRecord, kFXSlotCount> FXEcho{};
    std::array<FXDistortionRecord, kFXSlotCount> FXDistortion{};
};
extern FXTablesData FXTables;
extern std::array<FXEnableRecord, kFXSlotCount> FXEnableFlags;

// The effects set on one stream, by effect type 0..10 (0: none).
struct FXSlot {
    std::int16_t Used = 0;  // -1 in use
    std::uint32_t Handle = 0;
    std::array<std::uint32_t, 11> FX{};
};
// Records handed out per stream; starts with 131 and grows when a new stream
// finds every record in use. The record of a stream that no longer exists (one
// that freed itself) is released when a new stream needs a record.
extern std::vector<FXSlot> FXSlotTable;
inline constexpr std::size_t kFXSlotTableStart = 131;

// Sets the enabled effects of slot FXSlotI, with their parameters, on Handle (0:
// the output's own stream): flanger, distortion, chorus, echo, reverb, each
// enabled one with its place in that list as its priority. Effects recorded on the
// stream before are removed first.
void ApplyOutChannelFX(std::int32_t FXSlotI, std::uint32_t Handle);
// Every output; an instrument shared by several outputs carries the effects of
// the first of them.
void ApplyAllOutChannelsFX();
void RemoveAllOutChannelsFX();
// Sets a list of effects (by name; the first empty name ends it) on a stream,
// removing those recorded on it before. Handle 0: the stream of output Slot.
void SetStreamFX(std::int32_t Slot, const std::vector<std::string>& Names, std::uint32_t Handle);
// Gives the effect of that name on the stream the parameter record `Params`
// (16, 28 or 20 bytes, as FXRecords lays them out); nothing when the stream has
// no such effect.
void SetStreamFXParams(std::int32_t Slot, std::string_view Name, std::string_view Params, std::uint32_t Handle);
// Removes every effect recorded for a stream (stopping and resuming it).
void RemoveStreamFX(std::int32_t Slot, std::uint32_t Handle);
// Forgets a stream that is being freed (whatever the device); its effects are
// left on it.
void FreeStreamFXSlot(std::uint32_t Handle);
// Copies the switches and the five records of one slot to another.
void CopyOutChannelFX(std::int32_t FromSlot, std::int32_t ToSlot);
// Copies an output's settings to every output bound to the same VST instrument.
void ShareVSTChannelFX(std::int32_t OutputIndex);
// Switches the five effects of a slot off; the parameters stay. A slot outside
// 0..131 changes nothing.
void ClearOutChannelFX(std::int32_t Slot);

// The record of one effect type of a slot as its bytes, and the reverse: the
// first 16, 28 or 20 bytes of `bytes` (missing bytes taken as zeros) become the
// record. Unknown types and slots outside the tables give or change nothing.
std::string FXRecordBytes(std::int32_t Slot, std::int32_t Type);
void SetFXRecordBytes(std::int32_t Slot, std::int32_t Type, std::string_view bytes);
// A slot's switch of one effect type.
bool FXEnabled(std::int32_t Slot, std::int32_t Type);
void SetFXEnabled(std::int32_t Slot, std::int32_t Type, bool On);

// The project section "FX_Data". Version 2: for slots 0..130 five 41-byte blocks
// (reverb, chorus, flanger, echo, distortion; each the record, then zeros), then
// the 131 slots' switches (five 16-bit values each). Version 1 (read only): slots
// 0..31 and their switches; every other slot's switches are turned off. A read
// that runs short changes nothing and returns false.
void WriteFXData(io::BinaryWriter& w);
bool ReadFXData(io::BinaryReader& r, std::int32_t Version);

// The effect preset file: the record, then zeros, 101 bytes in all; read as 101
// bytes with a shorter file's missing bytes zero. Each effect keeps its presets in
// its own folder of the config folder.
inline constexpr std::int32_t kFXPresetFileBytes = 101;
// "FxReverb", "FxChorus", "FxFlanger", "FxEcho", "FxDistortion"; empty for
// another name.
std::string_view FXPresetFolder(std::string_view EffectName);
bool WriteFXPresetFile(const std::string& path, std::string_view record);
// False when the file cannot be read; `bytes` is then left as it was.
bool ReadFXPresetFile(const std::string& path, std::string& bytes);

// Every stream record free (the synthesizer starting: its streams are new).
void EmptyFXSlotTable();
// Every slot's defaults, every switch off, every stream record free (for tests
// and a program start).
void ResetFXTables();

}  // namespace mvr
