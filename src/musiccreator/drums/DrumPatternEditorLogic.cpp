/*
 * Turns the texts of the editor window and the hits of its grid into pattern files and a looping
 * preview. Saving and playing write the grid to a temporary event file and read that back into
 * Buffer; loading parses a pattern file, fills Buffer from it and feeds the grid through the same
 * kind of temporary file. Row notes live as text in RowCaptions and are parsed and limited when
 * needed. Play copies notes, hits and due times, and PreviewTick then walks that copy against the
 * clock until Stop, so texts changed meanwhile do not reach a running preview.
 */
#include "musiccreator/drums/DrumPatternEditorLogic.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>

#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "base/TextRoutines.h"
#include "base/Utilities.h"
#include "input/KeyboardLayouts.h"
#include "musiccreator/engine/PatternFiles.h"
#include "output/GCM_Midi.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"

namespace mvr {

namespace {

constexpr const char* kInvalidFile = "Invalid file";
constexpr const char* kVersionNotSupported = "File version not supported";
constexpr const char* kSaveFailed = "Error saving file";
// Closes the list of due times. It must exceed any time into a bar: the slowest tempo, 20, gives a
// bar of 12000 ms, so the bar restarts long before this value could be passed.
constexpr std::int64_t kNeverDue = 268435455;

// A typed number as the window reads it: trimmed, 0 when none, rounded, limited.
std::int32_t TypedNumber(const std::string& Text, std::int32_t Lowest, std::int32_t Highest) {
    // Limited before rounding: the bounds are whole numbers, so rounding cannot leave them, and a
    // huge typed number never reaches lround.
    const double v = LeadingNumber(text::TrimBlanks(Text));
    return static_cast<std::int32_t>(std::lround(Clamp_Double(v, Lowest, Highest)));
}

// The name box's text as a file name.
std::string NameOf(const std::string& NameText) { return SafeFileName(text::TrimBlanks(NameText)); }

// Can throw PathLookupError, so callers keep it inside a try block.
std::string DrumsFolder() { return fs::Join(AppPaths().GetPath("patterns"), kDrumPatternFolder); }

// A steady clock never jumps when the system time is changed, which would otherwise skip or stall
// the preview.
std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::string DrumSoundName(std::int32_t Note) {
    if (Note < kLowestDrumRowNote || Note > kHighestDrumRowNote) return {};
    const std::size_t entry = static_cast<std::size_t>(Note - kLowestDrumRowNote);
    // The note range and the table's length are independent, so a shorter table gives an empty
    // name instead of a read past its end.
    if (entry >= DrumNames.size()) return {};
    const std::string& name = DrumNames[entry];
    const std::size_t colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// The members are initialised in their declared order, so realClock_ tests NowFn before now_ moves
// it away.
DrumPatternEditorLogic::DrumPatternEditorLogic(DrumGridModel& Grid, Clock NowFn, NoteSender Send)
    : grid_(Grid), realClock_(!NowFn), now_(NowFn ? std::move(NowFn) : Clock(&SteadyMs)), send_(std::move(Send)) {
    if (!send_) send_ = [](std::int32_t Output, std::int32_t Note, std::int32_t Velocity) {
        Midi_NoteOn(Output, Note, Velocity);
    };
}

void DrumPatternEditorLogic::Load() {
    PreviewStopped = true;
    ChooseAlign(kAlignSixteenth);
    NextDrumEditorCounter();
    FillDrumPatternList();
}

void DrumPatternEditorLogic::FillDrumPatternList() {
    PatternList.clear();
    std::string folder;
    try {
        folder = DrumsFolder();
    } catch (const PathLookupError&) {
        return;  // the message has been shown; the list stays empty
    }
    const std::optional<std::string> found = fs::FindNoCase(folder);
    // A folder that does not exist yet is no error: the list is just empty.
    if (!found) return;
    for (const fs::FolderEntry& e : fs::ListFolder(*found)) {
        if (!e.isFolder) PatternList.push_back(ProperCase(e.name));
    }
    std::stable_sort(PatternList.begin(), PatternList.end(),
                     [](const std::string& a, const std::string& b) { return text::LessNoCase(a, b); });
}

// Buffer keeps its old content here; SaveFile and Play refill it from the grid before using it.
void DrumPatternEditorLogic::InitNewFile() {
    CurrentPatternFile.clear();
    grid_.DeleteAllEvents();
    NameText = kNewPatternName;
    for (std::string& t : TitleTexts) t.clear();
    GroupChecked.fill(false);
    TitleTexts[0] = kFirstTitle;
    for (std::int32_t r = 0; r < kDrumRows; ++r) SetRowNote(r, kNewPatternRowNotes[static_cast<std::size_t>(r)]);
}

bool DrumPatternEditorLogic::LoadFile(std::int32_t /*SelectFile*/) {
    const std::string name = NameOf(NameText);
    CurrentPatternFile.clear();
    if (name.empty()) return false;
    const std::optional<std::string> bytes = ReadPatternFile(kDrumPatternFolder, name, "");
    const DrumPatternRead read = bytes ? ParseDrumPattern(*bytes) : DrumPatternRead{};
    if (read.Status != DrumPatternStatus::Ok) {
        // The magic without our version: a pattern of another version.
        const std::size_t magic = std::string_view(kDrumPatternMagic).size();
        // The length test asks for room for both the magic and a version, so a file cut off inside
        // them is reported as invalid, not as another version.
        const bool otherVersion = bytes && read.Status == DrumPatternStatus::NotAPattern &&
                                  bytes->size() >= magic + std::string_view(kDrumPatternVersion).size() &&
                                  bytes->compare(0, magic, kDrumPatternMagic) == 0;
        ui::ShowError(otherVersion ? kVersionNotSupported : kInvalidFile);
        return false;
    }
    const DrumPattern& p = read.Pattern;
    Buffer.PatternLength = p.PatternLength;
    Buffer.PatternHitCount = static_cast<std::int32_t>(p.Hits.size());
    Buffer.Hits = p.Hits;
    OptionalTitles = p.OptionalTitles;
    TitleTexts = p.OptionalTitles;
    const std::string temp = DrumPatternTempFile();
    WritePatternToDrumTempFile(p, temp);
    grid_.DeleteAllEvents();
    grid_.LoadData(temp);
    // SetRowNote does not limit what it is given, so the file's notes are limited here.
    for (std::int32_t r = 0; r < kDrumRows; ++r)
        SetRowNote(r, std::clamp<std::int32_t>(p.RowNotes[static_cast<std::size_t>(r)], kLowestDrumRowNote,
                                               kHighestDrumRowNote));
    CurrentPatternFile = name;
    return true;
}

bool DrumPatternEditorLogic::SaveFile() {
    const std::string name = NameOf(NameText);
    if (name.empty()) return false;
    const std::optional<std::string> existing = FindPatternFile(kDrumPatternFolder, name, "");
    // Only overwriting a file other than the one last loaded or saved asks first, and the names
    // are compared without regard to case.
    if (existing && !text::EqualsNoCase(name, CurrentPatternFile)) {
        if (ui::MsgBox(std::string("Replace file ?\r\n") + name, ui::Buttons::YesNo, ui::Icon::Question) !=
            ui::Answer::Yes)
            return false;
    }
    // From here on the row captions and Buffer are rewritten, and they stay so even if writing the
    // file fails.
    const std::array<std::int32_t, kDrumRows> rows = TakeRowNotes();
    const std::string temp = DrumPatternTempFile();
    grid_.SaveData(temp);
    LoadData(temp);
    std::string path;
    try {
        const std::string folder = DrumsFolder();
        fs::CreateFolders(folder);
        // An existing file is written under the path it was found at, so a name typed in other
        // case does not create a second file.
        path = existing ? *existing : fs::Join(fs::Resolve(folder), name);
    } catch (const PathLookupError&) {
        path.clear();
    }
    std::string error;
    if (path.empty() || !WriteDrumPatternFile(path, ComposeDrumPattern(rows, TitleTexts, Buffer), &error)) {
        // Without a path the folder's lookup has said why.
        ui::ShowError(ui::FileMessageText(kSaveFailed, path, error));
        return false;
    }
    OptionalTitles = TitleTexts;
    CurrentPatternFile = name;
    FillDrumPatternList();
    NameText = name;
    return true;
}

bool DrumPatternEditorLogic::DeleteFile() {
    const std::string name = NameOf(NameText);
    if (name.empty()) return false;
    const std::optional<std::string> existing = FindPatternFile(kDrumPatternFolder, name, "");
    if (!existing) return false;
    if (ui::MsgBox(std::string("Delete file ?\r\n") + name, ui::Buttons::YesNo, ui::Icon::Question) !=
        ui::Answer::Yes)
        return false;
    std::error_code ec;
    // With an error code, remove reports failure instead of throwing; the list is refilled either
    // way.
    const bool removed = std::filesystem::remove(fs::ToPath(*existing), ec);
    FillDrumPatternList();
    return removed && !ec;
}

void DrumPatternEditorLogic::LoadData(const std::string& FileName) { Buffer = LoadDrumPatternBuffer(FileName); }

// A note outside 27..87 is accepted: its number is shown with an empty name.
void DrumPatternEditorLogic::SetRowNote(std::int32_t Row, std::int32_t Note) {
    if (Row < 0 || Row >= kDrumRows) return;
    RowCaptions[static_cast<std::size_t>(Row)] = std::to_string(Note);
    RowNames[static_cast<std::size_t>(Row)] = DrumSoundName(Note);
}

// Throws for a row outside 0..5, unlike SetRowNote, which ignores it. A caption of "12" gives 27.
std::int32_t DrumPatternEditorLogic::RowNote(std::int32_t Row) const {
    return TypedNumber(RowCaptions.at(static_cast<std::size_t>(Row)), kLowestDrumRowNote, kHighestDrumRowNote);
}

std::array<std::int32_t, kDrumRows> DrumPatternEditorLogic::TakeRowNotes() {
    std::array<std::int32_t, kDrumRows> notes{};
    for (std::int32_t r = 0; r < kDrumRows; ++r) {
        notes[static_cast<std::size_t>(r)] = RowNote(r);
        RowCaptions[static_cast<std::size_t>(r)] = std::to_string(notes[static_cast<std::size_t>(r)]);
    }
    return notes;
}

void DrumPatternEditorLogic::frmSoundSel_Closed(std::int32_t NewSound) { SetRowNote(RowBeingPicked, NewSound); }

// Limited to 0..127 only, so a caption of "20" sounds as 20 here, while RowNote would make it 27.
void DrumPatternEditorLogic::PlayRowSound(std::int32_t Row) const {
    if (Row < 0 || Row >= kDrumRows) return;
    send_(kDrumOutput, TypedNumber(RowCaptions[static_cast<std::size_t>(Row)], 0, 127), 127);
}

void DrumPatternEditorLogic::StepTempo(std::int32_t By) {
    // TakeTempo comes first so that a number just typed is what gets moved: 245 plus 10 is 255,
    // limited to 250.
    tempo_ = std::clamp(TakeTempo() + By, kLowestPreviewTempo, kHighestPreviewTempo);
    TempoText = std::to_string(tempo_);
}

std::int32_t DrumPatternEditorLogic::TakeTempo() {
    tempo_ = TypedWholeNumber(TempoText, kLowestPreviewTempo, kHighestPreviewTempo).value_or(tempo_);
    TempoText = std::to_string(tempo_);
    return tempo_;
}

void DrumPatternEditorLogic::ChooseAlign(std::int32_t Index) {
    AlignOption = Index;
    grid_.AlignMode = Index;
}

bool DrumPatternEditorLogic::Play() {
    if (!PreviewStopped) return false;
    const std::string temp = DrumPatternTempFile();
    grid_.SaveData(temp);
    LoadData(temp);

    const std::int32_t tempo = TakeTempo();
    // Four beats in milliseconds: tempo 120 gives 0.5 x 4000 = 2000.
    barMs_ = (60.0f / static_cast<float>(tempo)) * 4000.0f;
    previewNotes_ = TakeRowNotes();
    previewHits_ = Buffer.Hits;
    dueMs_.clear();
    for (const DrumHit& h : previewHits_) {
        // A hit at a quarter of the pattern's length is due at 500 ms in a 2000 ms bar. An empty
        // length would divide by zero, so its hits fall on the bar's start.
        const float at = Buffer.PatternLength > 0
                             ? static_cast<float>(h.Time) / static_cast<float>(Buffer.PatternLength) * barMs_
                             : 0.0f;
        dueMs_.push_back(std::lround(at));
    }
    dueMs_.push_back(kNeverDue);

    // Read after the file work above, so that the time it took does not count as part of the first
    // bar.
    barStart_ = Now();
    PreviewStopped = false;
    previewing_ = true;
    grid_.SetPlayPosLine(0);
    grid_.ControlLocked = true;
    lastLineUpdate_ = barStart_;
    next_ = 0;
    return true;
}

// May be called at any time: without a running preview only the flag is set and the grid is left
// alone.
void DrumPatternEditorLogic::Stop() {
    PreviewStopped = true;
    if (!previewing_) return;
    previewing_ = false;
    grid_.ControlLocked = false;
    grid_.HidePlayPosLine();
}

void DrumPatternEditorLogic::PreviewTick() {
    if (!previewing_) return;
    // PreviewStopped is public, so setting it from outside ends the preview at the next pass.
    if (PreviewStopped) {
        Stop();
        return;
    }
    // Lives for one pass only, so an optional cymbal affects just the hits played together with
    // it.
    bool cymbalTaken = false;
    // Plays each overdue hit, reading the clock anew every time, so a late timer catches up within
    // one pass. This relies on the hits being in time order, as SaveData writes them.
    for (;;) {
        const std::int64_t now = Now();
        // Compared as the time into the bar: a clock reading held in a float
        // loses whole milliseconds once the machine has run for a few hours.
        if (static_cast<float>(now - barStart_) > barMs_) {
            // The new bar starts at the current reading, not at the old bar's computed end, so a
            // late pass shifts the following bars instead of shortening the next one.
            barStart_ = now;
            next_ = 0;
        }
        if (now - lastLineUpdate_ > kPlayLineUpdateMs) {
            grid_.SetPlayPosLine(static_cast<float>(now - barStart_) / barMs_);
            lastLineUpdate_ = now;
        }
        // Strictly later: a hit due at 500 plays from 501 on. The sentinel always stops here,
        // which keeps next_ inside previewHits_.
        if (dueMs_[next_] >= now - barStart_) break;
        PlayHit(previewHits_[next_], cymbalTaken);
        ++next_;
    }
}

// Must mirror the comparisons in PreviewTick. At tempo 130 a bar lasts about 1846.15 ms, so 1847
// is the first whole reading past its end. Once only the sentinel is left, the bar's end is the
// smaller value.
std::int64_t DrumPatternEditorLogic::NextPreviewWorkMs() const {
    // A pass plays a hit once the clock has passed its due reading, and starts
    // the next bar once the clock has passed the bar's end.
    const auto barEnd = barStart_ + static_cast<std::int64_t>(std::floor(barMs_)) + 1;
    if (next_ >= dueMs_.size()) return barEnd;
    return std::min(barStart_ + dueMs_[next_] + 1, barEnd);
}

void DrumPatternEditorLogic::PlayHit(const DrumHit& Hit, bool& CymbalTaken) const {
    if (Hit.Row < 1 || Hit.Row > kDrumRows) return;
    const std::int32_t note = previewNotes_[static_cast<std::size_t>(Hit.Row - 1)];
    // Volume 100 becomes velocity 127 and 40 becomes 51; louder values are held at 127.
    const std::int32_t velocity = std::min<std::int32_t>(static_cast<std::int32_t>(std::lround(Hit.Volume * 1.27)), 127);
    const bool cymbal = IsCymbalNote(note);
    // Groups count from 1 and the check boxes from 0. A hit of an unchecked group is silent and
    // claims nothing; a cymbal of a checked group silences the cymbals without a group that follow
    // it in the same pass.
    if (Hit.OptionalGroup >= 1 && Hit.OptionalGroup <= kDrumOptionalGroups) {
        if (!GroupChecked[static_cast<std::size_t>(Hit.OptionalGroup - 1)]) return;
        if (cymbal) CymbalTaken = true;
    } else if (cymbal && CymbalTaken) {
        return;
    }
    send_(kDrumOutput, note, velocity);
}

}  // namespace mvr
