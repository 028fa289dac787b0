/*
 * Encodes and decodes the bodies of several project sections between the file and the global model
 * state, including the older layouts of the channel table and the marks. Old tables and the global
 * variables are read completely before the live values are replaced, while curves and editor
 * setups go into the live objects as they are read. Most sections carry no counts or tags of their
 * own, so each reader must mirror its writer field by field. Some also rely on state loaded
 * earlier: marks need SongBPM, editor setups need the channel table, and output settings need the
 * loaded instruments.
 */
#include "project/ProjectSections.h"

#include <memory>

#include "audio/AudioFiles.h"
#include "base/Settings.h"
#include "input/KeyMap.h"
#include "model/ModelGlobals.h"
#include "model/OutputChannels.h"
#include "output/GCM_Midi.h"
#include "platform/ui/Ui.h"
#include "project/ProjectState.h"
#include "transport/RunServices.h"
#include "vst/VSTProjectSections.h"

namespace mvr {
namespace {

constexpr std::int16_t kTrue = -1;
// Replaces a stored tempo of zero or less, so that the tempo ConvertMark divides by is positive
// after a load.
constexpr std::int32_t kDefaultTempo = 80;
// The colour given to version 1 marks, which store none.
constexpr std::int32_t kWhite = 16777215;

// The order of the reads is the file layout. Version 1 lacks the last field, and reading it there
// would shift each following record by two bytes. Nothing is checked here, so the caller tests the
// reader after each record.
OldChannelRecord ReadOldChannelRecord(io::BinaryReader& r, bool v2) {
    OldChannelRecord o;
    o.ChannelID = r.ReadInt32();
    o.Name = r.ReadFixedText(kChannelNameLength);
    o.Intensity = r.ReadByte();
    o.Patch = r.ReadInt16();
    o.Pan = r.ReadByte();
    o.OutputIndex = r.ReadByte();
    o.Mute = r.ReadInt16();
    o.Solo = r.ReadInt16();
    o.InUse = r.ReadInt16();
    if (v2) o.IsMCChannel = r.ReadInt16();
    return o;
}

void ConvertChannelRecord(const OldChannelRecord& Old, ChannelRecord& Target, bool v2) {
    // Starts from a default record, so fields not set below do not keep what the target held
    // before.
    Target = ChannelRecord{};
    Target.ChannelID = Old.ChannelID;
    Target.Name = Old.Name;
    Target.Intensity = Old.Intensity;
    Target.Pan = Old.Pan;
    Target.OutputIndex = Old.OutputIndex;
    Target.Mute = Old.Mute;
    Target.Solo = Old.Solo;
    Target.InUse = Old.InUse;
    Target.IsMCChannel = v2 ? Old.IsMCChannel : 0;
    // Patch 40 on output index 3 stays 40, but patch 200 there, or any patch on output index 9,
    // becomes 0.
    Target.Patch = (Old.OutputIndex == 9 || Old.Patch > 127) ? 0 : Old.Patch;
    // Derived from the corrected Patch and not the stored one, so the two agree.
    Target.PatchByte0 = static_cast<std::uint8_t>(Target.Patch);
    Target.PatchByte1 = 0;
    // Old records have no audio fields. With IsAudio at 0, Count_AudioChannels counts none of the
    // converted channels.
    Target.IsAudio = 0;
    Target.AudioOutputIndex = 0;
    Target.Take = 0;
    Target.Style = 4;
    Target.KeyboardSetupFile = "Default";
}

void ConvertMark(const OldMark& Old, MarkRecord& Target, bool v2) {
    // Turns milliseconds into beats at the current SongBPM. At 120 a beat lasts 500 ms, so 1500 ms
    // becomes 3.0. Zero and negative values are passed on unscaled.
    const auto beats = [](std::int32_t ms) {
        return ms > 0 ? static_cast<double>(ms) / (60000.0 / static_cast<double>(SongBPM)) : static_cast<double>(ms);
    };
    Target.InUse = Old.InUse;
    Target.Name = Old.Name;
    Target.StartPos = beats(Old.StartMs);
    Target.EndPos = beats(Old.EndMs);
    Target.Colour = v2 ? Old.Colour : kWhite;
}

// A curve read into a new curve at the reader's position.
bool ReadCurve(io::BinaryReader& r, PanVol_Class& curve, std::int32_t Version) {
    curve = PanVol_Class();
    const LoadResult result =
        Version == 1 ? curve.LoadData_From_File_V1(r, r.Pos()) : curve.LoadData_From_File_V2(r, r.Pos());
    // Both tests count: the loader's own verdict, and whether the reader is still in order after
    // it.
    return result.ok && r.Ok();
}

bool IsMidiChannelInUse(std::int32_t slot) {
    // The range test comes first because it guards the table index. It also lets callers pass the
    // negative result of a failed GetChannelIndex.
    return slot >= 0 && slot < kUserChannelSlots && ChannelSlotInUse(slot) &&
           !IsAudioChannel(ChannelTable[static_cast<std::size_t>(slot)]);
}

// Walks the entries of a version-2 EventsEditor_Setup section with settings
// records of `record` bytes; the position after the last entry, or -1 when an
// entry cannot be read.
std::int64_t WalkEditorEntries(const std::string& bytes, std::int64_t start, std::int32_t entries,
                               std::int32_t record) {
    std::int64_t pos = start;  // 1-based
    const auto size = static_cast<std::int64_t>(bytes.size());
    for (std::int32_t k = 0; k < entries; ++k) {
        // The channel ID and the count take 8 bytes, which must be present before the count is
        // loaded. As pos is 1-based, pos - 1 bytes lie before it.
        if (pos - 1 + 8 > size) return -1;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data() + pos - 1 + 4);
        const auto count = static_cast<std::int32_t>(io::LoadUInt32LE(p));
        // Besides limiting the step, this often exposes a wrong record size, since the walk then
        // lands in other data and finds an impossible count.
        if (count < 0 || count > kOverlaySlots) return -1;
        // An entry is 8 bytes, 4 for each overlay ID, and the settings record. With two overlays
        // and a 60-byte record it takes 76 bytes, so an entry at 1001 is followed by one at 1077.
        pos += 8 + 4 * static_cast<std::int64_t>(count) + record;
        // A position one past the last byte is still valid: with 100 bytes, 101 means the entry
        // ends exactly at the end.
        if (pos - 1 > size) return -1;
    }
    return pos;
}

}  // namespace

// --- Old channel tables and marks ------------------------------------------------------------

void Convert_ChannelRecord_V1(const OldChannelRecordV1& Old, ChannelRecord& Target) {
    ConvertChannelRecord(Old, Target, false);
}

void Convert_ChannelRecord_V2(const OldChannelRecordV2& Old, ChannelRecord& Target) {
    ConvertChannelRecord(Old, Target, true);
}

LoadResult ReadChannelsArrayOld(io::BinaryReader& r, std::int32_t Version) {
    const bool v2 = Version == 2;
    // Filled aside and adopted only once all the records and the count have been read, so a
    // section cut short returns before the table in use is touched.
    auto table = std::make_unique<std::array<ChannelRecord, kChannelTableSlots>>();
    for (ChannelRecord& rec : *table) {
        const OldChannelRecord old = ReadOldChannelRecord(r, v2);
        if (!r.Ok()) return LoadResult{false, 0};
        if (v2) Convert_ChannelRecord_V2(old, rec);
        else Convert_ChannelRecord_V1(old, rec);
    }
    // The count stands after the full table; a record is stored for every slot, used or not.
    const std::int32_t count = r.ReadInt32();
    if (!r.Ok()) return LoadResult{false, 0};
    return AdoptChannelTable(*table, count);
}

void Convert_Mark_V1(const OldMarkV1& Old, MarkRecord& Target) { ConvertMark(Old, Target, false); }
void Convert_Mark_V2(const OldMarkV2& Old, MarkRecord& Target) { ConvertMark(Old, Target, true); }

LoadResult ReadMarksArrayOld(io::BinaryReader& r, std::int32_t Version) {
    const bool v2 = Version == 2;
    std::array<OldMark, kMarksSlots> old;
    for (OldMark& m : old) {
        m.InUse = r.ReadInt16();
        m.StartMs = r.ReadInt32();
        m.EndMs = r.ReadInt32();
        m.Name = r.ReadText16();
        if (v2) m.Colour = r.ReadInt32();
        if (!r.Ok()) return LoadResult{false, 0};
    }
    const std::int32_t count = r.ReadInt32();
    if (!r.Ok()) return LoadResult{false, 0};
    // Conversion waits until the whole old table has been read. It depends on SongBPM, which must
    // already be the file's tempo.
    std::array<MarkRecord, kMarksSlots> marks;
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (v2) Convert_Mark_V2(old[i], marks[i]);
        else Convert_Mark_V1(old[i], marks[i]);
    }
    return AdoptMarksTable(marks, count);
}

// --- GlobalVariables ---------------------------------------------------------------------------

void WriteGlobalVariables(io::BinaryWriter& w, std::int32_t SaveID) {
    GlobalVariablesRecord g;
    g.CurrentInput = Global_Current_Input;
    g.NotesOctave = NotesOctave;
    g.QChordsOctave = QChordsOctave;
    g.ReservedA = ReservedA;
    g.SongBPM = SongBPM;
    g.MetronomeVolume = MetronomeVolume;
    g.MetronomeNote = MetronomeNote;
    g.ShowMCBarNotes = ShowMCBarNotes;
    g.ShowBars = ShowBars;
    g.ReservedB = ReservedB;
    g.ReservedC = ReservedC;
    g.ViewBeats = Global_EVEd_ViewBeats;
    // Stored as 1 or 0, and the reader takes any nonzero value as on.
    g.UseMetronome = RecordingOptions().UseMetronome ? 1 : 0;
    g.Title = ProjectInfo.Title;
    g.Author = ProjectInfo.Author;
    g.Comment = ProjectInfo.Comment;
    g.KeyboardTuning = KeyboardTuning;
    // The ID comes from the caller and not from the global ProjectID, so a save can record a
    // different one.
    g.ProjectID = SaveID;
    g.InstallationID = InstallationID;
    g.AudioFilesCreated = AudioFilesCreated;
    io::WriteFields(w, g);
}

bool ReadGlobalVariables(io::BinaryReader& r, std::int32_t Version, std::int32_t& FileInstallationID) {
    // What an older section does not hold.
    GlobalVariablesRecord g;
    g.KeyboardTuning = KeyboardTuning;
    g.ProjectID = 0;
    g.InstallationID = InstallationID;
    g.AudioFilesCreated = AudioFilesCreated;
    io::FieldReader f(r);
    Fields(f, g, Version);
    // No global has been changed up to this point, so a section that ends early leaves the current
    // settings alone.
    if (!r.Ok()) return false;
    Global_Current_Input = g.CurrentInput == 1 ? 1 : 0;
    NotesOctave = g.NotesOctave;
    QChordsOctave = g.QChordsOctave;
    ReservedA = g.ReservedA;
    SongBPM = g.SongBPM > 0 ? g.SongBPM : kDefaultTempo;
    MetronomeVolume = g.MetronomeVolume;
    MetronomeNote = g.MetronomeNote;
    ShowMCBarNotes = g.ShowMCBarNotes;
    ShowBars = g.ShowBars;
    ReservedB = g.ReservedB;
    ReservedC = g.ReservedC;
    Global_EVEd_ViewBeats = g.ViewBeats;
    // The metronome switch goes through the hook when one is installed; otherwise the stored value
    // is not applied.
    if (ProjectHooks().SendSetMetronome) ProjectHooks().SendSetMetronome(g.UseMetronome != 0);
    ProjectInfo.Title = std::move(g.Title);
    ProjectInfo.Author = std::move(g.Author);
    ProjectInfo.Comment = std::move(g.Comment);
    // The remainder of a negative number is negative in C++, hence the second step: -3 gives 9,
    // and 14 gives 2.
    KeyboardTuning = ((g.KeyboardTuning % 12) + 12) % 12;
    // An ID out of range becomes 0, the same value a section without an ID yields.
    ProjectID = g.ProjectID >= 0 && g.ProjectID <= kMaxProjectID ? g.ProjectID : 0;
    // Handed to the caller and not stored in the global InstallationID, which keeps identifying
    // this installation.
    FileInstallationID = g.InstallationID;
    AudioFilesCreated = g.AudioFilesCreated >= 0 ? g.AudioFilesCreated : 0;
    return true;
}

// --- PanVol_Data -----------------------------------------------------------------------------------

bool WritePanVolData(io::BinaryWriter& w) {
    // Volume and pan alternate for each of the 32 outputs, and the reader depends on exactly this
    // order.
    for (std::size_t o = 0; o < 32; ++o) {
        if (!OutputVolumeMaps[o].SaveData_To_File_V2(w, w.Pos())) return false;
        if (!OutputPanMaps[o].SaveData_To_File_V2(w, w.Pos())) return false;
    }
    // Stands in for a missing curve of a used slot, because the reader expects two curves after
    // each nonzero flag.
    const PanVol_Class fresh;
    for (const AudioPanVolSlot& s : AudioPanVolTable) {
        w.WriteInt16(s.Used);
        if (s.Used == 0) continue;
        w.WriteInt32(s.ChannelID);
        if (!(s.VolumeCurve ? *s.VolumeCurve : fresh).SaveData_To_File_V2(w, w.Pos())) return false;
        if (!(s.PanCurve ? *s.PanCurve : fresh).SaveData_To_File_V2(w, w.Pos())) return false;
    }
    return true;
}

bool ReadPanVolData(io::BinaryReader& r, std::int32_t Version) {
    for (std::size_t o = 0; o < 32; ++o) {
        OutputVolumeEditors[o] = CurveEditorSlot{};
        OutputPanEditors[o] = CurveEditorSlot{};
        if (!ReadCurve(r, OutputVolumeMaps[o], Version)) return false;
        if (!ReadCurve(r, OutputPanMaps[o], Version)) return false;
    }
    // A version 1 section ends after the 64 output curves.
    if (Version == 1) return true;
    for (AudioPanVolSlot& s : AudioPanVolTable) {
        // Cleared before the flag is read, so a slot unused in the file does not keep the curves
        // of the previous project.
        s = AudioPanVolSlot{};
        const std::int16_t used = r.ReadInt16();
        if (!r.Ok()) return false;
        if (used == 0) continue;
        s.Used = kTrue;
        s.ChannelID = r.ReadInt32();
        s.VolumeCurve = std::make_unique<PanVol_Class>();
        s.PanCurve = std::make_unique<PanVol_Class>();
        if (!ReadCurve(r, *s.VolumeCurve, Version)) return false;
        if (!ReadCurve(r, *s.PanCurve, Version)) return false;
    }
    return true;
}

// --- EventsEditor_Setup ------------------------------------------------------------------------------

bool WriteEventsEditorSetup(io::BinaryWriter& w) {
    for (int i = 0; i < kUserChannelSlots; ++i) {
        if (!IsMidiChannelInUse(i)) continue;
        const EventsEditorSetup& setup = ChannelObjects[static_cast<std::size_t>(i)].EditorSetup;
        w.WriteInt32(ChannelTable[static_cast<std::size_t>(i)].ChannelID);
        // The reader takes exactly this many IDs, so the total must match the number of used
        // overlay slots written below.
        w.WriteInt32(setup.CView_GetTotalChannels());
        for (int k = 0; k < kOverlaySlots; ++k) {
            std::int16_t used = 0;
            std::int32_t id = 0;
            setup.CView_GetData(k, used, id);
            // Gaps are not stored: overlays in slots 0 and 3 are written as two consecutive IDs.
            if (used != 0) w.WriteInt32(id);
        }
        if (!setup.Settings_Save(w)) return false;
    }
    return true;
}

bool ReadEventsEditorSetup(io::BinaryReader& r, std::int32_t Version, std::int64_t SectionEnd) {
    // The section holds no entry count. It follows from the channel table, which must therefore be
    // loaded first.
    const std::int32_t entries = ChannelCount - Count_AudioChannels();
    if (entries <= 0) return true;
    // The size of the settings records: the one whose entries end exactly at
    // the section's end, else the one whose entries fit in the file.
    std::int32_t record = 0;
    // Version 1 entries have no settings record, so the size stays 0 for them.
    if (Version >= 2) {
        const std::int64_t start = r.Pos();
        // The walks only inspect the bytes and leave the reader where it is.
        const std::int64_t end60 = WalkEditorEntries(r.Data(), start, entries, kEventsEditorSettingsBytes);
        const std::int64_t end56 = WalkEditorEntries(r.Data(), start, entries, kEventsEditorSettingsBytesOld);
        // An exact end is the stronger evidence, since a wrong size may still happen to fit. One
        // entry without overlays at 1001 ends at 1069 with 60-byte records and at 1065 with
        // 56-byte ones, so a section end of 1065 selects 56.
        if (end60 == SectionEnd) record = kEventsEditorSettingsBytes;
        else if (end56 == SectionEnd) record = kEventsEditorSettingsBytesOld;
        else if (end60 > 0) record = kEventsEditorSettingsBytes;
        else if (end56 > 0) record = kEventsEditorSettingsBytesOld;
        else return false;
    }
    for (std::int32_t k = 0; k < entries; ++k) {
        const std::int32_t id = r.ReadInt32();
        const std::int32_t count = r.ReadInt32();
        // The overlay IDs and the settings are checked for together, before the entry changes any
        // setup.
        if (!r.Ok() || count < 0 || count > kOverlaySlots || !r.CanRead(4 * static_cast<std::int64_t>(count) + record))
            return false;
        const std::int32_t slot = GetChannelIndex(id);
        // Stays null for an unknown, unused or audio channel. Its entry is still read in full so
        // that the next one starts at the right place.
        EventsEditorSetup* setup =
            IsMidiChannelInUse(slot) ? &ChannelObjects[static_cast<std::size_t>(slot)].EditorSetup : nullptr;
        for (std::int32_t c = 0; c < count; ++c) {
            const std::int32_t overlay = r.ReadInt32();
            if (setup) setup->CView_AddChannel(overlay);
        }
        if (record == 0) continue;
        if (setup) {
            if (!setup->Settings_Load(r, record)) return false;
        } else {
            (void)r.ReadBytes(record);  // an entry of no channel in use: read past
        }
        if (!r.Ok()) return false;
    }
    return true;
}

// --- Member_OutputChannelSettings -------------------------------------------------------------

bool ReadOutputChannelSection(io::BinaryReader& r) {
    switch (ReadOutputChannelSettings(r)) {
        case OutputSettingsResult::Damaged: return false;
        case OutputSettingsResult::TooManyOutputs:
            ui::MsgBox("Error: Output channels number is higher than supported\r\nVSTi mapping will be reset");
            return true;
        case OutputSettingsResult::Read: break;
    }
    PluginHost* host = InstalledPluginHost();
    for (OutputChannelRecord& oc : OutputChannels) {
        if (oc.IsVSTi == 0) continue;
        // Instruments are matched by key among those already loaded, which is why the section
        // table reads Member_OutputChannelVSTi before this section. Without a host nothing is
        // found.
        const std::optional<std::int32_t> handle = host ? host->FindLoadedVSTInstrument(oc.VSTiKey) : std::nullopt;
        if (handle) {
            oc.VSTiHandle = *handle;
        } else {
            // An output whose instrument is not loaded loses the whole mapping, so no key or
            // channel remains without a handle.
            oc.IsVSTi = 0;
            oc.VSTiKey.clear();
            oc.VSTiMidiChannel = 0;
        }
    }
    return true;
}

std::int32_t Count_AudioChannels() {
    std::int32_t n = 0;
    for (int i = 0; i < kUserChannelSlots; ++i)
        if (ChannelSlotInUse(i) && ChannelTable[static_cast<std::size_t>(i)].IsAudio == kTrue) ++n;
    return n;
}

}  // namespace mvr
