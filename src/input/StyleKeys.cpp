/*
 * Turns the style panel's values into settings blocks for the style keys and plays a preview of
 * them. Values pass from the stored channel settings through PanelFromSettings to the panel, and
 * from there either back through StorePanelSettings or into StyleKeyBlock. GenerateStyleKeyData
 * writes the blocks into the shared KeyStyles table for the keys that KeyAssign marks as style
 * keys. StylePreview borrows an entry of both tables, has the blocks built, loads its own into a
 * part player and then needs regular calls of Tick until the part ends.
 */
#include "input/StyleKeys.h"

#include <algorithm>
#include <utility>

#include "base/AppPaths_Class.h"
#include "base/NoteNames.h"
#include "input/KeyMap.h"
#include "input/KeyboardLayouts.h"
#include "model/ModelGlobals.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/engine/MCStyles.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "output/GCM_Midi.h"
#include "output/PartPlayers.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"

namespace mvr {

namespace {

constexpr double kPreviewLength = 4.0;  // beats

// An index outside the list, such as the -1 of a list without a selection, falls back to the first
// entry, and to `none` when the list is empty. The result is a reference, so `none` and the list
// must outlive its use; the callers pass a static string for that reason.
const std::string& EntryOr(const std::vector<std::string>& list, std::int32_t index, const std::string& none) {
    if (index < 0 || index >= static_cast<std::int32_t>(list.size())) return list.empty() ? none : list.front();
    return list[static_cast<std::size_t>(index)];
}

// The names of the files `folder\*ext` of the patterns folder.
std::vector<std::string> PatternNames(const char* folder, const char* ext) {
    std::vector<std::string> names;
    std::string path;
    try {
        path = fs::Join(AppPaths().GetPath("patterns"), folder);
    } catch (const PathLookupError&) {
        return names;  // the lookup has said so
    }
    for (const fs::FolderEntry& e : fs::ListFolder(path)) {
        // The length test skips a name that is nothing but an extension and keeps the subtraction
        // from running below zero. "riff.TXT" has 8 characters, matches ".txt" without regard to
        // case and is listed by its first 4.
        if (e.isFolder || e.name.size() <= 4 || !text::EqualsNoCase(e.name.substr(e.name.size() - 4), ext)) continue;
        names.push_back(ProperCase(e.name.substr(0, e.name.size() - 4)));
    }
    return names;
}

}  // namespace

const std::vector<std::string>& SpeedListEntries() {
    static const std::vector<std::string> entries = {"1/1", "1/2", "1/4", "1/8", "1/16"};
    return entries;
}

const std::vector<std::string>& OctaveListEntries() {
    static const std::vector<std::string> entries = {"1", "2"};
    return entries;
}

std::int32_t ListIndexOf(const std::vector<std::string>& List, const std::string& Text) {
    if (List.empty()) return -1;
    for (std::size_t i = 0; i < List.size(); ++i)
        if (text::EqualsNoCase(List[i], Text)) return static_cast<std::int32_t>(i);
    // The same 0 is returned for a match on the first entry, so a caller cannot tell a missing
    // text from a first choice.
    return 0;
}

std::vector<std::string> RiffPatternNames() { return PatternNames("GuitarDist", ".txt"); }
std::vector<std::string> BassPrePatternNames() { return PatternNames("bass", ".pre"); }
std::vector<std::string> BassFillPatternNames() { return PatternNames("bass", ".txt"); }

StylePanelValues PanelFromSettings(std::int32_t Mode, const ChannelStyleSettings& Settings,
                                   const std::vector<std::string>& Riffs, const std::vector<std::string>& Pres,
                                   const std::vector<std::string>& Fills) {
    // Fields that belong to other modes keep the defaults of StylePanelValues.
    StylePanelValues v;
    static const std::string none;
    switch (Mode) {
        case kPanelGuitarClean:
            v.PatternText = Settings.String1.empty() ? std::string(kDefaultPickPattern) : Settings.String1;
            // A stored "1/8" selects index 3; an empty or unknown text selects index 0, "1/1".
            v.SpeedIndex = ListIndexOf(SpeedListEntries(), Settings.String2);
            v.Repeat = Settings.Int1 != 0;
            v.Fingerpick = Settings.Int2 != 0;
            v.FingerpickNumber = Settings.Int3;
            break;
        case kPanelGuitarDist:
            // Looking the text up and reading it back from the list gives the list's own spelling,
            // and swaps a riff that is no longer there for the first one. With no riffs at all the
            // index is -1 and the result is empty.
            v.Riff = EntryOr(Riffs, ListIndexOf(Riffs, Settings.String1), none);
            v.OctaveIndex = ListIndexOf(OctaveListEntries(), Settings.String2);
            break;
        case kPanelBass: {
            // "--" goes in front so that it is entry 0, which makes "no pre pattern" the fallback
            // for a stored name that is not found.
            std::vector<std::string> pres{kNoPrePattern};
            pres.insert(pres.end(), Pres.begin(), Pres.end());
            v.Pre = EntryOr(pres, ListIndexOf(pres, Settings.String1), none);
            v.Fill = EntryOr(Fills, ListIndexOf(Fills, Settings.String2), none);
            break;
        }
        default:
            break;
    }
    return v;
}

void StorePanelSettings(std::int32_t Mode, const StylePanelValues& Panel, ChannelStyleSettings& Settings) {
    static const std::string none;
    switch (Mode) {
        case kPanelGuitarClean:
            Settings.String1 = Panel.PatternText;
            Settings.String2 = EntryOr(SpeedListEntries(), Panel.SpeedIndex, none);
            Settings.Int1 = Panel.Repeat ? 1 : 0;
            Settings.Int2 = Panel.Fingerpick ? 1 : 0;
            // The setting is 16 bits wide, so a number such as 40000 is stored as 32767 and does
            // not wrap to a negative one.
            Settings.Int3 = static_cast<std::int16_t>(std::clamp<std::int32_t>(Panel.FingerpickNumber, -32768, 32767));
            break;
        case kPanelGuitarDist:
            Settings.String1 = Panel.Riff;
            Settings.String2 = EntryOr(OctaveListEntries(), Panel.OctaveIndex, none);
            break;
        case kPanelBass:
            Settings.String1 = Panel.Pre;
            Settings.String2 = Panel.Fill;
            break;
        default:
            break;
    }
}

std::int32_t SongKeyMajorRoot(std::int32_t KeyNote, std::int32_t KeyMode) {
    // A minor key's relative major lies three semitones higher: for A minor, 9 + 3 = 12, which is
    // pitch class 0, C.
    return Get_PitchClass(KeyMode != 0 ? KeyNote + 3 : KeyNote);
}

std::array<std::uint8_t, 201> StyleKeyBlock(std::int32_t Mode, const StylePanelValues& Panel, std::uint8_t Root,
                                            std::uint8_t ChordType, std::int32_t SongKeyRoot) {
    std::array<std::uint8_t, 201> bytes{};
    // `b` writes straight into `bytes`, as does ChordToImage below, so whatever no setter touches
    // stays 0 in the returned block.
    MCCtrlBlock b(bytes);
    b.SetChordNote(Root);
    b.SetChordType(ChordType);
    b.SetInitialised(255);
    switch (Mode) {
        case kPanelGuitarClean:
        case MCStyle_Piano: {
            const bool piano = Mode == MCStyle_Piano;
            b.SetRecompute(255);
            // The chord itself is left to the part's recompute; the key sets its picking.
            QChordData chord;
            chord.Repeat = piano ? 0 : static_cast<std::uint8_t>(Panel.Repeat ? 1 : 0);
            // Picking is the flag that marks a fingerpick pattern; the pattern number below is
            // written whether or not the flag is set.
            chord.Picking = !piano && Panel.Fingerpick ? -1 : 0;
            chord.PatternNumber =
                piano ? 0 : static_cast<std::int16_t>(std::clamp<std::int32_t>(Panel.FingerpickNumber, -32768, 32767));
            const std::array<std::uint8_t, 20> noName{};  // a fresh block's name bytes
            mcblock::ChordToImage(chord, noName.data(), bytes.data() + mcblock::kChord);
            // The limits match the five entries of the speed list, so an index of -1 counts as
            // "1/1".
            b.SetSpeedExp(piano ? 1 : static_cast<std::uint8_t>(std::clamp<std::int32_t>(Panel.SpeedIndex, 0, 4)));
            const std::string pattern = piano ? std::string() : Panel.PatternText;
            b.SetPickPattern(pattern);
            b.SetPickPatternBase(pattern);
            break;
        }
        case kPanelGuitarDist:
            b.SetRiffName(Panel.Riff);
            b.SetRiffSet(-1);
            b.SetOctave(static_cast<std::uint8_t>(std::clamp<std::int32_t>(Panel.OctaveIndex, 0, 1)));
            break;
        case kPanelBass: {
            b.SetFillName(Panel.Fill);
            b.SetFillSet(-1);
            // For "--" the name is left as zero bytes and the flag is 0, so the placeholder text
            // never gets into the block.
            const bool pre = Panel.Pre != kNoPrePattern;
            if (pre) b.SetPreName(Panel.Pre);
            b.SetPreSet(pre ? -1 : 0);
            b.SetKeyRoot(static_cast<std::uint8_t>(Get_PitchClass(SongKeyRoot)));
            break;
        }
        default:
            break;
    }
    return bytes;
}

void GenerateStyleKeyData(std::int32_t Mode, const StylePanelValues& Panel) {
    // Read once before the loop, so that all keys of one pass get the same song key.
    const std::int32_t songRoot = SongKeyMajorRoot(MCSong.KeyNote, MCSong.KeyMode);
    std::array<bool, kPCKeys> done{};
    for (int k = 0; k < kPCKeys; ++k) {
        const KeyAssignRecord& a = KeyAssign[static_cast<std::size_t>(k)];
        // The index test also guards the access to KeyStyles below.
        if (a.Assigned != -1 || a.Type != KeyType_Style || a.DataIndex < 0 || a.DataIndex >= kKeyMapEntries) continue;
        // An entry shared by several keys is built once.
        if (a.DataIndex < kPCKeys && std::exchange(done[static_cast<std::size_t>(a.DataIndex)], true)) continue;
        MCEventData& e = KeyStyles[static_cast<std::size_t>(a.DataIndex)];
        e.Style = static_cast<std::uint8_t>(Mode);
        if (StyleHasPanel(Mode) || Mode == MCStyle_Piano) {
            // The chord is read from the entry itself, which is why a rebuild changes the manner
            // of playing but keeps each key's chord.
            const std::array<std::uint8_t, 201> block = StyleKeyBlock(Mode, Panel, e.ChordNote, e.ChordType, songRoot);
            std::copy_n(block.begin(), mcblock::kBytes, e.CtrlData.begin());
        } else if (Services().MCEventData_SetDefaults) {
            Services().MCEventData_SetDefaults(e);
        } else {
            MCCtrlBlock(e.CtrlData).SetInitialised(0);  // the part takes its style's defaults when it loads the block
        }
        // Comes last because the update works on the finished entry; both service hooks are
        // optional and tested before use.
        if (Services().MCEventData_Update) Services().MCEventData_Update(e);
    }
}

std::array<std::pair<std::int32_t, std::int32_t>, 7> ChordsInKey(std::int32_t KeyNote, std::int32_t KeyMode) {
    static constexpr std::array<std::pair<std::int32_t, std::int32_t>, 7> kMajor = {
        {{0, 0}, {2, 1}, {4, 1}, {5, 0}, {7, 0}, {9, 1}, {11, 1}}};
    static constexpr std::array<std::pair<std::int32_t, std::int32_t>, 7> kMinor = {
        {{0, 1}, {2, 1}, {3, 0}, {5, 1}, {7, 1}, {8, 0}, {10, 0}}};
    std::array<std::pair<std::int32_t, std::int32_t>, 7> out{};
    const auto& steps = KeyMode != 0 ? kMinor : kMajor;
    // In D major (KeyNote 2) the last step gives 2 + 11 = 13, pitch class 1, with type 1. With
    // only two chord types, the seventh chord of a major key and the second of a minor key count
    // as minor.
    for (std::size_t i = 0; i < steps.size(); ++i) out[i] = {Get_PitchClass(KeyNote + steps[i].first), steps[i].second};
    return out;
}

StylePreview::StylePreview(VGetTickCount::MsSource now)
    : clock_(std::move(now), nullptr, [](float, std::int32_t, double, std::int32_t, double) {}) {}

StylePreview::~StylePreview() { Stop(); }

void StylePreview::Stop() {
    if (!player_) return;
    // Muting needs the player, so it must come before the reset. A repeated call finds no player
    // and returns at once.
    player_->MuteActiveNotes();
    player_.reset();
}

bool StylePreview::Start(std::int32_t Mode, const StylePanelValues& Panel, std::int32_t ChannelSlot) {
    std::int32_t s = 0;
    for (std::int32_t k = 0; k < kPCKeys; ++k) {
        if (KeyAssign[static_cast<std::size_t>(k)].Assigned == 0) {
            s = k;
            break;
        }
    }
    key_ = s;
    KeyAssignRecord& a = KeyAssign[static_cast<std::size_t>(s)];
    // The key has to look like an assigned style key while GenerateStyleKeyData runs, because that
    // function passes over all others.
    a.Assigned = -1;
    a.Type = KeyType_Style;
    a.DataIndex = static_cast<std::int16_t>(s);
    MCEventData& e = KeyStyles[static_cast<std::size_t>(s)];
    e.ChordNote = static_cast<std::uint8_t>(Get_PitchClass(AppliedTuning));
    e.ChordType = 0;
    // This rebuilds the blocks of the other assigned style keys too, not just the borrowed one.
    GenerateStyleKeyData(Mode, Panel);

    // The part still sounding is silenced before it goes, so that no note of it stays on.
    Stop();
    // The part sounds in the channel's patch, whatever its output holds now: a
    // channel's patch reaches its output when it is changed or a run starts, and
    // a new channel, another channel on the output or a patch tried out since
    // may have left another one there.
    if (ChannelSlot >= 0 && ChannelSlot < kChannelTableSlots && ChannelSlotInUse(ChannelSlot)) {
        const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(ChannelSlot)];
        if (!IsAudioChannel(r)) Channel_SetPatch(ChannelSlot, r.Patch);
    }
    if (PartPlayers().NewMCPart) player_ = PartPlayers().NewMCPart();
    if (player_) {
        player_->AutoAddPreLength = true;
        player_->PlayBassPreEvent = true;
        player_->SetStyle(Mode);
        player_->SetClassParams(0.0, kPreviewLength, ChannelSlot, false);
        player_->LoadData(e.CtrlData);
        // The preview runs at the song's tempo: at 120 BPM its 4 beats last 2 seconds. The clock
        // is reset after the part is loaded, so the set-up takes no time from it.
        clock_.CurBPM = SongBPM;
        clock_.AddValue = 0.0;
        clock_.Reset();
    }
    // The key is free again; its style entry keeps what the preview played.
    a.Assigned = 0;
    return player_ != nullptr;
}

bool StylePreview::Tick() {
    if (!player_) return false;
    // When Play reports the end, Stop mutes and releases the part, and further ticks return false
    // until the next Start.
    if (player_->Play(clock_.GetTime())) return true;
    Stop();
    return false;
}

}  // namespace mvr
