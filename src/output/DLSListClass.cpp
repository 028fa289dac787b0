/*
 * Keeps lists of SoundFont paths and turns one of them into loaded fonts and patch entries.
 * Load_SF2_List does the main work: it frees the previous fonts, reads each file's preset headers,
 * loads the font, appends the presets to the melodic or drum patch list and gives the fonts to the
 * 32 streams. Setting the current list or reading it from a project loads nothing, so a load call
 * has to follow. What the patch lists hold, and for which first stream, is remembered so that
 * Refresh_PatchLists can tell when a reload is needed.
 */
#include "output/DLSListClass.h"

#include <algorithm>
#include <memory>

#include "base/AppPaths_Class.h"
#include "base/Utilities.h"
#include "model/PatchLists.h"
#include "output/AudioLibraryCalls.h"
#include "output/GMPatchNames.h"
#include "output/midiapi.h"
#include "platform/audio/SoundFontData.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"

namespace mvr {

namespace {

// Both lists start with eleven free entries; a list read from the default list
// file starts with 101 and grows by 20.
constexpr std::size_t kStartEntries = 11;
constexpr std::size_t kDefaultListStart = 101;
constexpr std::size_t kDefaultListGrowth = 20;
// A patch list that is full grows by this many entries past the one needed.
constexpr std::size_t kPatchListGrowth = 30;
// What Load_SF2_List returns with a MIDI-out device: patches exist.
constexpr std::int32_t kGeneralMidiPresetCount = 234;

// Asked at each operation and not stored, because the output device can change while the list
// object lives on.
bool MidiOutMode() { return DirectXOutputActive == 0; }

// The leading and trailing blanks, tabs and line ends of a line of the list file.
std::string TrimLine(std::string_view line) {
    const auto first = line.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = line.find_last_not_of(" \t\r\n");
    return std::string(line.substr(first, last - first + 1));
}

// Carries one preset from the parsed header lists to a patch list. The drum flag is not part of
// it, since it has already decided which of the two lists the preset goes to.
struct FontPreset {
    std::string name;
    std::uint8_t program = 0;
    std::uint8_t bank = 0;
};

// By bank, then by program within a bank (as unsigned bytes); presets equal in
// both keep their header order.
void SortPresets(std::vector<FontPreset>& presets) {
    std::stable_sort(presets.begin(), presets.end(), [](const FontPreset& a, const FontPreset& b) {
        return a.bank != b.bank ? a.bank < b.bank : a.program < b.program;
    });
}

// Stores a preset in the first free entry of a patch list (or just past the last
// entry), growing the list when needed; returns the index.
std::size_t AppendPatch(std::vector<PatchEntry>& list, const FontPreset& p, audio::Handle font) {
    std::size_t at = 0;
    while (at < list.size() && list[at].Program != -1) ++at;
    // A full list of 10 entries grows to 41: the one needed at index 10 and 30 more behind it.
    if (at >= list.size()) list.resize(at + kPatchListGrowth + 1, PatchEntry{});
    PatchEntry& e = list[at];
    e.Name = p.name;
    // The 16-bit type keeps a program of 255 as 255, apart from the -1 that marks a free entry.
    e.Program = static_cast<std::int16_t>(p.program);
    e.Bank = p.bank;
    e.Font = font;
    return at;
}

// Only the program is reset: the list keeps its size, and an entry's old name, bank and font stay
// in it until AppendPatch writes over them.
void MarkAllFree(std::vector<PatchEntry>& list) {
    for (PatchEntry& e : list) e.Program = -1;
}

}  // namespace

DLSListClass::DLSListClass()
    : curList_(kStartEntries), defaultList_(kStartEntries), fontHandles_(kStartEntries, 0) {
    // The result is not needed: when no SoundFont is found, or with a MIDI-out device, both path
    // lists simply keep their empty entries.
    Load_DefaultList(true, false);
}

DLSListClass::~DLSListClass() { FreeFonts(); }

void DLSListClass::Get_CurList(std::vector<std::string>& wList, std::vector<bool>& IsDefault) const {
    wList = curList_;
    IsDefault.assign(curList_.size(), false);
    for (std::size_t i = 0; i < curList_.size(); ++i) {
        if (curList_[i].empty()) continue;
        IsDefault[i] = std::any_of(defaultList_.begin(), defaultList_.end(), [&](const std::string& d) {
            return !d.empty() && text::EqualsNoCase(d, curList_[i]);
        });
    }
}

void DLSListClass::Set_CurList(const std::vector<std::string>& wList) { curList_ = wList; }

std::string DLSListClass::Get_DefaultList_Path() const {
    return fs::Join(AppPaths().GetPath("config"), kDefaultListFileName);
}

namespace {

// The existing files a default list file names, in its order; else the
// system's General MIDI SoundFont when there is one; else none.
std::vector<std::string> DefaultListFiles(const std::string& listFile) {
    std::vector<std::string> list(kDefaultListStart);
    std::size_t n = 0;
    std::string bytes;
    if (fs::ReadWholeFile(fs::Resolve(listFile), bytes)) {
        std::size_t from = 0;
        while (from < bytes.size()) {
            std::size_t to = bytes.find('\n', from);
            // A last line without a line end runs to the end of the bytes; from then lands past
            // the size and ends the loop.
            if (to == std::string::npos) to = bytes.size();
            const std::string path = TrimLine(std::string_view(bytes).substr(from, to - from));
            from = to + 1;
            if (path.empty() || !fs::IsFile(path)) continue;
            // When all 101 first entries are taken, n is 101 and the size becomes 122.
            if (n >= list.size()) list.resize(n + kDefaultListGrowth + 1);
            list[n++] = path;
        }
    }
    // Counts files found, not lines read, so a list file whose paths have all gone missing gets
    // the fallback just as an absent list file does.
    if (n == 0) {
        // The system's General MIDI SoundFont (a link to the font the system
        // chose, or the font itself).
        const std::string fallback = GetSystemDir() + kSystemGMSoundFont;
        if (fs::IsFile(fallback)) list[n++] = fallback;
    }
    // Cuts off the unused entries, so that an empty result means no file was found, which is what
    // Load_DefaultList tests.
    list.resize(n);
    return list;
}

}  // namespace

bool DLSListClass::Load_DefaultList(bool SkipSFLoad, bool DontSetDefaultAsCurlist) {
    if (MidiOutMode()) {
        UseGeneralMidiNames();
        return true;
    }
    std::vector<std::string> list = DefaultListFiles(Get_DefaultList_Path());
    if (list.empty()) {
        // Only the default list is emptied; the current list stays as it was.
        defaultList_.assign(kStartEntries, std::string{});
        return false;
    }
    defaultList_ = std::move(list);
    // Done before any font is loaded, so the current list is replaced even if the load then finds
    // no preset and the result is false.
    if (!DontSetDefaultAsCurlist) curList_ = defaultList_;
    if (SkipSFLoad) return true;
    return Load_SF2_List(defaultList_) > 0;
}

void DLSListClass::PrefetchDefaultList() const {
    for (const std::string& path : DefaultListFiles(Get_DefaultList_Path())) AudioLib::MIDI_FontPrefetch(path);
}

// Stops at the first missing file and leaves TotalFilesInList at its earlier value. A list with
// only empty entries passes with a count of 0.
bool DLSListClass::CheckFiles_Curlist() {
    std::int32_t count = 0;
    for (const std::string& path : curList_) {
        if (path.empty()) continue;
        if (!fs::IsFile(path)) return false;
        ++count;
    }
    TotalFilesInList = count;
    return true;
}

void DLSListClass::Load_CurList_Fonts() { (void)Load_SF2_List(curList_); }

// Each handle is zeroed once freed, so a second call, as from the destructor after a load, does
// not free it again.
void DLSListClass::FreeFonts() {
    for (audio::Handle& h : fontHandles_) {
        if (h != 0) AudioLib::MIDI_FontFree(h);
        h = 0;
    }
}

void DLSListClass::ClearStreamFonts() {
    for (std::int32_t o = 0; o < 32; ++o)
        if (const audio::Handle stream = GetSynthStream(o); stream != 0) AudioLib::MIDI_StreamSetFonts(stream, nullptr, 0);
}

void DLSListClass::UseGeneralMidiNames() {
    Init_PatchNames();
    lists_ = ListsHold::GeneralMidi;
}

// FileList may be curList_ or defaultList_ itself, so neither may be changed while this runs. A
// file that cannot be parsed or loaded is left out and the rest go on.
std::int32_t DLSListClass::Load_SF2_List(const std::vector<std::string>& FileList) {
    FreeFonts();
    fontHandles_.assign(FileList.size(), 0);
    MarkAllFree(MelodicPatchList);
    MarkAllFree(DrumPatchList);
    if (MidiOutMode()) {
        UseGeneralMidiNames();
        return kGeneralMidiPresetCount;
    }
    // Recorded before any file is read, so a load that yields no font still counts as done and
    // Refresh_PatchLists does not repeat it until the first stream changes.
    lists_ = ListsHold::Fonts;
    fontsStream_ = GetSynthStream(0);

    std::vector<AudioLib::MidiFont> fonts;
    std::int32_t total = 0;
    for (const std::string& path : FileList) {
        if (path.empty()) continue;
        std::string title;
        std::vector<std::string> names;
        std::vector<std::uint8_t> programs, banks;
        std::vector<bool> drums;
        // Parsed before the font is loaded, so a file without a usable preset table never takes up
        // a handle, and a font that fails to load adds no patches.
        const std::int32_t count = Parse_SF2_File(path, title, names, programs, banks, drums);
        if (count == -1) continue;
        const audio::Handle font = AudioLib::MIDI_FontInit(path, 0);
        if (font == 0) continue;
        // Handles are packed in load order and do not follow the positions in FileList: with a
        // first path, an empty entry and a second path, the second font's handle goes to index 1.
        fontHandles_[fonts.size()] = font;
        fonts.push_back(AudioLib::MidiFont{font, -1, 0});

        std::vector<FontPreset> melodic, drumKits;
        for (std::int32_t i = 1; i <= count; ++i) {
            const auto k = static_cast<std::size_t>(i);
            (drums[k] ? drumKits : melodic).push_back(FontPreset{names[k], programs[k], banks[k]});
        }
        // Sorted font by font, so a patch list runs through the first file's presets, then the
        // second's, and is not in bank order as a whole.
        SortPresets(melodic);
        SortPresets(drumKits);
        for (const FontPreset& p : melodic) AppendPatch(MelodicPatchList, p, font);
        for (const FontPreset& p : drumKits) AppendPatch(DrumPatchList, p, font);
        total += count;
    }
    if (fonts.empty()) {
        // The streams must not keep the fonts just freed.
        ClearStreamFonts();
        return total;
    }
    // The font listed last wins where several hold the same preset: it goes first.
    std::reverse(fonts.begin(), fonts.end());
    for (std::int32_t o = 0; o < 32; ++o)
        AudioLib::MIDI_StreamSetFonts(GetSynthStream(o), fonts.data(), static_cast<std::int32_t>(fonts.size()));
    return total;
}

std::string DLSListClass::Get_SF2File_Title(const std::string& FilePath) const {
    audio::SoundFontData::PresetTable table;
    if (!audio::SoundFontData::ReadPresetTable(FilePath, table) || !table.hasTitle) return {};
    return text::TrimBlanks(text::Cp1252ToUtf8(table.title));
}

std::int32_t DLSListClass::Parse_SF2_File(const std::string& FilePath, std::string& SF2Title,
                                          std::vector<std::string>& list_PatchName,
                                          std::vector<std::uint8_t>& list_Byte1, std::vector<std::uint8_t>& list_Byte2,
                                          std::vector<bool>& list_IsDrums) const {
    if (!fs::IsFile(FilePath)) return -1;
    audio::SoundFontData::PresetTable table;
    if (!audio::SoundFontData::ReadPresetTable(FilePath, table)) return -1;
    // Taken before the validity check, so the title can be set even when the result is -1.
    if (table.hasTitle) SF2Title = text::TrimBlanks(text::Cp1252ToUtf8(table.title));
    if (!table.valid) return -1;
    // The four lists are restarted together only once the table is known to be valid; on a result
    // of -1 they are as the caller passed them. The filler at index 0 is why the count returned is
    // the size less one.
    list_PatchName.assign(1, std::string{});
    list_Byte1.assign(1, 0);
    list_Byte2.assign(1, 0);
    list_IsDrums.assign(1, false);
    for (const auto& h : table.headers) {
        if (h.program > 255) continue;  // does not fit the lists' 8-bit program
        list_PatchName.push_back(text::Cp1252ToUtf8(h.name));
        list_Byte1.push_back(static_cast<std::uint8_t>(h.program));
        // Bank 128 is a drum kit stored as bank 0, 129 a drum kit stored as bank 1, and bank 8 is
        // melodic and stays 8. Read as a signed number, bank 32768 is negative and so counts as
        // melodic.
        list_IsDrums.push_back(static_cast<std::int16_t>(h.bank) >= 128);
        list_Byte2.push_back(static_cast<std::uint8_t>(h.bank & 0x7F));
    }
    return static_cast<std::int32_t>(list_PatchName.size()) - 1;
}

bool DLSListClass::Save_to_File_V1(io::BinaryWriter& FileN, std::int64_t FilePos) const {
    // Gathered first because the count stands ahead of the paths and must leave out the empty
    // entries.
    std::vector<const std::string*> paths;
    for (const std::string& p : curList_)
        if (!p.empty()) paths.push_back(&p);
    FileN.Seek(FilePos);
    FileN.WriteInt32(static_cast<std::int32_t>(paths.size()));
    for (const std::string* p : paths) FileN.WriteText16(*p);
    return true;
}

bool DLSListClass::Load_From_File_V1(io::BinaryReader& FileN, std::int64_t FilePos) {
    if (!FileN.Seek(FilePos)) return false;
    const std::int32_t n = FileN.ReadInt32();
    // Each path takes its 16-bit length at least.
    if (FileN.Failed() || n < 0 || n > FileN.Remaining() / 2) return false;
    // Leaves ten free entries behind the paths read, so 3 paths give 13 entries; a count of 0
    // gives the usual eleven free ones.
    std::vector<std::string> list(n > 0 ? static_cast<std::size_t>(n) + 10 : kStartEntries);
    for (std::int32_t i = 0; i < n; ++i) {
        list[static_cast<std::size_t>(i)] = FileN.ReadText16();
        if (FileN.Failed()) return false;
    }
    // Replaced only after every path was read, which is what keeps the old list when a read fails
    // halfway.
    curList_ = std::move(list);
    return true;
}

void DLSListClass::Refresh_PatchLists() {
    if (MidiOutMode()) {
        if (lists_ != ListsHold::Nothing) UseGeneralMidiNames();
        return;
    }
    // Lists built from fonts for the same first stream are left alone, which spares reading the
    // SoundFonts again.
    if (lists_ == ListsHold::GeneralMidi || (lists_ == ListsHold::Fonts && fontsStream_ != GetSynthStream(0)))
        Load_CurList_Fonts();
}

namespace {
// Owns the one list; a reference obtained from DLSList must not be used after ResetDLSList.
std::unique_ptr<DLSListClass> gList;
}  // namespace

DLSListClass& DLSList() {
    if (!gList) gList = std::make_unique<DLSListClass>();
    return *gList;
}

void ResetDLSList() { gList.reset(); }

void RefreshPatchListsForDevice() {
    // Tests the pointer instead of calling DLSList, which would create the list here.
    if (gList) gList->Refresh_PatchLists();
}

}  // namespace mvr
