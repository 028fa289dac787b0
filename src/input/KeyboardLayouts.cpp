/*
 * Turns the PC-key part of the global key tables into a byte image and back, and builds on that
 * pair the named layout files, the numbered snapshots in the temp folder and the first
 * installation of the shipped layout. A load goes from LoadLayoutFile to ReadLayoutBytes, which
 * decodes into a separate image and copies it to the tables only when the whole body was read. The
 * load and save routines do not transpose, so callers that keep the live map in another key must
 * move it to C before saving and back after loading. Snapshots skip that step and keep the live
 * pitch.
 */
#include "input/KeyboardLayouts.h"

#include <algorithm>
#include <memory>

#include "base/AppPaths_Class.h"
#include "model/Convert_V1.h"
#include "model/ViewInterfaces.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/BinaryFile.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"

namespace mvr {

std::string CurSettingsFile;
bool LayoutModified = false;
std::array<KeyboardStatusSnapshot, kStatusSnapshots> StatusSnapshots;

namespace {

constexpr std::string_view kMagic = "Keyb";
constexpr std::string_view kVersion2 = "02";
constexpr std::string_view kVersion1 = "01";
// Identifies the scratch channel slot that LoadKeyboardStatus fills; the set-up view is given the
// same ID, so both refer to one channel.
constexpr std::int32_t kStatusChannelID = -12345;

// Null while no window is installed, so each use tests it first.
KeyboardLayoutView* gView = nullptr;

void UpdateLayout() {
    if (gView) gView->UpdateLayout();
}

std::string KeyboardFolder() { return fs::Join(AppPaths().GetPath("config"), "keyboard"); }

// The number becomes the extension, so snapshot 3 is "keybstatus.3". Callers check the range of
// statusN beforehand.
std::string SnapshotPath(std::int32_t statusN) {
    return fs::Join(AppPaths().GetPath("temp"), "keybstatus." + std::to_string(statusN));
}

// A layout read whole before anything of the key map changes.
struct LayoutImage {
    std::array<KeyAssignRecord, kPCKeys> Assign{};
    std::array<NoteData, kPCKeys> Notes{};
    std::array<QChordData, kPCKeys> Chords{};
    std::array<MCEventData, kPCKeys> Styles{};
};

template <class IO>
constexpr void Fields(IO& f, LayoutImage& l) {
    // The order of these calls is the order of the tables in the file; swapping two of them keeps
    // the size check below satisfied but makes existing files unreadable.
    f(l.Assign);
    f(l.Notes);
    f(l.Chords);
    f(l.Styles);
}
// The 6 bytes taken off are the magic and the version. The rest is 256 * (5 + 10 + 49 + 222) =
// 73216 bytes, so a field added to any of the records stops the build here.
static_assert(io::RecordBytes<LayoutImage>() == kLayoutFileBytes - 6);

// A first-generation layout: no style table, notes and QChords timed in milliseconds.
struct LayoutImageV1 {
    std::array<KeyAssignRecord, kPCKeys> Assign{};
    std::array<NoteDataV1, kPCKeys> Notes{};
    std::array<QChordDataV1, kPCKeys> Chords{};
};

template <class IO>
constexpr void Fields(IO& f, LayoutImageV1& l) {
    f(l.Assign);
    f(l.Notes);
    f(l.Chords);
}
// Here the body is 256 * (5 + 6 + 41) = 13312 bytes, again without the 6 header bytes.
static_assert(io::RecordBytes<LayoutImageV1>() == kLayoutFileBytesV1 - 6);

// Keys reach their data through entries 0..255 only, which the file holds; any
// other index would lead a PC key into the MIDI keys' entries or off the table.
void CopyAssign(const LayoutImage& image) {
    for (int k = 0; k < kPCKeys; ++k) {
        KeyAssignRecord a = image.Assign[static_cast<std::size_t>(k)];
        // Only the index is replaced, while type and assignment stay: key 30 with a DataIndex of
        // 300 gets 30.
        if (a.DataIndex < 0 || a.DataIndex >= kPCKeys) a.DataIndex = static_cast<std::int16_t>(k);
        KeyAssign[static_cast<std::size_t>(k)] = a;
    }
}

}  // namespace

// Hands out a reference to the pointer itself, so that a window can install itself by assigning to
// it and leave by setting it to null.
KeyboardLayoutView*& LayoutView() { return gView; }

std::string ProperCase(std::string_view utf8) {
    std::string out;
    bool wordStart = true;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp;
        bool ok;
        // Steps by whole characters, not bytes, so that a letter of several UTF-8 bytes changes
        // case as one unit.
        const std::size_t n = text::DecodeUtf8(utf8, i, cp, ok);
        const std::string_view one = utf8.substr(i, n);
        out += wordStart ? text::ToUpper(one) : text::ToLower(one);
        // Only a blank or a tab starts a new word: "my-layout two" becomes "My-layout Two".
        wordStart = cp == U' ' || cp == U'\t';
        i += n;
    }
    return out;
}

std::string LayoutFilePath(const std::string& name) { return fs::Join(KeyboardFolder(), name + ".dat"); }

std::vector<std::string> ListLayoutFiles() {
    const std::string folder = KeyboardFolder();
    if (!fs::IsFolder(folder)) fs::CreateFolder(folder);
    std::vector<std::string> names;
    for (const fs::FolderEntry& e : fs::ListFolder(folder)) {
        // The length test comes first because the subtraction behind it is unsigned and would wrap
        // for names shorter than the extension.
        if (e.isFolder || e.name.size() < 4 || !text::EqualsNoCase(e.name.substr(e.name.size() - 4), ".dat")) continue;
        // The listed name can differ in case from the file on disk, which is why names from this
        // list are compared without regard to case.
        names.push_back(ProperCase(e.name.substr(0, e.name.size() - 4)));
    }
    if (gView) gView->ShowLayoutList(names);
    return names;
}

std::string LayoutFileBytes() {
    io::BinaryWriter w;
    w.Reserve(kLayoutFileBytes);
    w.WriteBytes(kMagic);
    w.WriteBytes(kVersion2);
    // The image takes tens of kilobytes, so it is kept on the heap instead of the stack.
    auto image = std::make_unique<LayoutImage>();
    std::copy_n(KeyAssign.begin(), kPCKeys, image->Assign.begin());
    std::copy_n(KeyNotes.begin(), kPCKeys, image->Notes.begin());
    std::copy_n(KeyQChords.begin(), kPCKeys, image->Chords.begin());
    std::copy_n(KeyStyles.begin(), kPCKeys, image->Styles.begin());
    io::WriteFields(w, *image);
    return w.Take();
}

LayoutLoad ReadLayoutBytes(std::string_view bytes) {
    io::BinaryReader r{std::string(bytes)};
    // Input that ends within the first four bytes counts as Failed; four bytes that are present
    // but different count as WrongHeader.
    if (r.ReadBytes(4) != kMagic) return r.Ok() ? LayoutLoad::WrongHeader : LayoutLoad::Failed;
    const std::string version = r.ReadBytes(2);
    if (!r.Ok()) return LayoutLoad::Failed;
    auto image = std::make_unique<LayoutImage>();
    if (version == kVersion2) {
        // The size is tested before decoding, and the tables are written only after the second
        // test below, so a short file leaves them untouched.
        if (!r.CanRead(kLayoutFileBytes - 6)) return LayoutLoad::Failed;
        io::ReadFields(r, *image);
        if (!r.Ok()) return LayoutLoad::Failed;
        CopyAssign(*image);
        std::copy(image->Notes.begin(), image->Notes.end(), KeyNotes.begin());
        std::copy(image->Chords.begin(), image->Chords.end(), KeyQChords.begin());
        std::copy(image->Styles.begin(), image->Styles.end(), KeyStyles.begin());
        // All four tables were replaced, the style table included, so the whole map now stands in
        // C.
        KeyMapIsUntransposed(true);
        return LayoutLoad::Loaded;
    }
    if (version == kVersion1) {
        if (!r.CanRead(kLayoutFileBytesV1 - 6)) return LayoutLoad::Failed;
        auto old = std::make_unique<LayoutImageV1>();
        io::ReadFields(r, *old);
        if (!r.Ok()) return LayoutLoad::Failed;
        // The old assignments pass through the new image so that CopyAssign applies the same index
        // check to both versions.
        image->Assign = old->Assign;
        CopyAssign(*image);
        for (std::size_t k = 0; k < static_cast<std::size_t>(kPCKeys); ++k) {
            Convert_NoteData_V1(old->Notes[k], KeyNotes[k]);
            Convert_QChordData_V1(old->Chords[k], KeyQChords[k]);
        }
        // The style table stays as it was, and so does how far it is moved.
        KeyMapIsUntransposed(false);
        return LayoutLoad::Loaded;
    }
    return LayoutLoad::UnknownVersion;
}

LayoutLoad LoadLayoutFile(const std::string& Path) {
    // Cleared before the read, so the flag is down afterwards whatever the result.
    LayoutModified = false;
    std::string bytes;
    std::string error;
    const bool read = fs::ReadWholeFile(fs::Resolve(Path), bytes, &error);
    const LayoutLoad result = read ? ReadLayoutBytes(bytes) : LayoutLoad::Failed;
    if (result == LayoutLoad::Failed) {
        // A truncated file is refused whole: the key map keeps what it held.
        CurSettingsFile.clear();
        ui::MsgBox(ui::FileMessageText("Error loading file", Path,
                                       read ? "the file is too short for a keyboard layout" : error),
                   ui::Buttons::OK, ui::Icon::Warning);
        return result;
    }
    // An unknown version brings no message. The special keys are set up after this result and a
    // wrong header too, as after a good load.
    if (result == LayoutLoad::WrongHeader) ui::MsgBox("Invalid file format (keyboard)", ui::Buttons::OK, ui::Icon::Warning);
    LoadSpecialKeys();
    return result;
}

bool SaveLayoutFile(const std::string& Path, bool NoPrompt) {
    // The question is asked only when there is a file to replace. A refusal returns false just as
    // a failed write does, but without a warning.
    if (!NoPrompt && fs::IsFile(Path) &&
        ui::MsgBox("Overwrite ?\r\n" + Path, ui::Buttons::YesNo, ui::Icon::Question) == ui::Answer::No)
        return false;
    std::string error;
    if (!fs::ReplaceFileAtomically(Path, LayoutFileBytes(), &error)) {
        ui::MsgBox(ui::FileMessageText("Error saving file", Path, error), ui::Buttons::OK, ui::Icon::Warning);
        return false;
    }
    return true;
}

void LoadKeyboardSettings(const std::string& FileName) {
    if (FileName.empty()) return;
    if (!CurSettingsFile.empty() && LayoutModified &&
        ui::MsgBox("Keyboard setup was modified.\r\nSave changes ?", ui::Buttons::YesNo, ui::Icon::Question) ==
            ui::Answer::Yes) {
        // The file has to hold the map in C, so the map is moved there for the write and back
        // afterwards, also when the save is refused or fails: with a KeyboardTuning of 2 it goes
        // by -2 and then by +2.
        TransposeKeys(-KeyboardTuning);
        SaveLayoutFile(LayoutFilePath(CurSettingsFile), false);
        TransposeKeys(KeyboardTuning);
    }
    // Set before the load because it holds even when no file is found; a load that fails empties
    // it again.
    CurSettingsFile = FileName;
    std::string chosen;
    // The first file that exists is taken, and a failure to read it does not lead on to the next
    // name.
    for (const std::string& name : {FileName, std::string("default"), std::string(kDefaultLayoutName)}) {
        if (fs::IsFile(LayoutFilePath(name))) {
            chosen = LayoutFilePath(name);
            break;
        }
    }
    // Only a key map read afresh is in C; one that stayed is already in the key.
    if (!chosen.empty() && LoadLayoutFile(chosen) == LayoutLoad::Loaded) TransposeKeys(KeyboardTuning);
    UpdateLayout();
}

void StoreKeyboardStatus(std::int32_t statusN) {
    if (statusN < 0 || statusN >= kStatusSnapshots) return;
    // No question is asked, since an older snapshot of the same number is meant to be replaced.
    SaveLayoutFile(SnapshotPath(statusN), true);
    KeyboardStatusSnapshot& s = StatusSnapshots[static_cast<std::size_t>(statusN)];
    s.StyleN = gView ? gView->StyleMode() : -1;
    s.Settings = gView ? gView->StylePanelSettings() : ChannelStyleSettings{};
}

void LoadKeyboardStatus(std::int32_t statusN) {
    if (statusN < 0 || statusN >= kStatusSnapshots) return;
    const KeyboardStatusSnapshot& s = StatusSnapshots[static_cast<std::size_t>(statusN)];
    // The snapshot was written in the live key, so transposing after this load would move the keys
    // twice.
    LoadLayoutFile(SnapshotPath(statusN));
    ChannelRecord& slot = ChannelTable[kScratchSlot_KeyboardStatus];
    slot.ChannelID = kStatusChannelID;
    // A snapshot taken without a view has StyleN -1, which becomes 255 in this byte, while the
    // view below receives the -1 itself.
    slot.Style = static_cast<std::uint8_t>(s.StyleN);
    slot.StyleSettings = s.Settings;
    if (KeyboardSetupView* kb = Views().KeyboardSetup) kb->UpdateChannelStyle(s.StyleN, kStatusChannelID, true);
    UpdateLayout();
}

void KeyboardTuning_Changed() {
    // The map goes back to C by the tuning still applied to it, then on to the new one: from 2 to
    // 5 it moves by -2 and then by +5.
    TransposeKeys(-AppliedTuning);
    TransposeKeys(KeyboardTuning);
    UpdateLayout();
}

void LoadKeyboardSetupData() {
    const std::string installed = LayoutFilePath(kDefaultLayoutName);
    const std::string shipped = fs::Join(fs::ProgramFolder(), std::string("data/keyboard/") + kDefaultLayoutName + ".dat");
    const auto hasDefault = [](const std::vector<std::string>& names) {
        for (const std::string& n : names)
            if (text::EqualsNoCase(n, "default")) return true;
        return false;
    };
    // Listing comes first because it also creates the folder into which the shipped layout is
    // installed.
    std::vector<std::string> names = ListLayoutFiles();
    std::string bytes;
    // Each step runs only when the one before succeeded, so a missing shipped file or a failed
    // write skips the installation without a message.
    if (!fs::IsFile(installed) && fs::ReadWholeFile(shipped, bytes) && fs::ReplaceFileAtomically(installed, bytes)) {
        // A new installation: the shipped layout is also the user's "default", so
        // that the keys play from the first start.
        if (!hasDefault(names)) fs::ReplaceFileAtomically(LayoutFilePath("default"), bytes);
        // Listed again so that the names and the window include the files just written; the test
        // for "default" below depends on it.
        names = ListLayoutFiles();
    }
    if (hasDefault(names)) {
        for (const std::string& n : names)
            if (text::EqualsNoCase(n, "default") && gView) gView->SelectLayoutEntry(n);
        // Loaded without a transposition, so the map stands in C after this.
        LoadLayoutFile(LayoutFilePath("default"));
    } else {
        LoadSpecialKeys();
    }
    UpdateLayout();
}

// The snapshot files in the temp folder and the installed view stay as they are.
void ResetKeyboardLayouts() {
    CurSettingsFile.clear();
    LayoutModified = false;
    StatusSnapshots.fill(KeyboardStatusSnapshot{});
}

}  // namespace mvr
