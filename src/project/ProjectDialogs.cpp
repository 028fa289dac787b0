/*
 * The logic behind the project dialogs: comparing project info, finding, listing and naming
 * template files, starting a project from a template, and turning scroll bar positions into pitch
 * and speed with their texts. A typed template name passes through TemplateNameOf and then
 * TemplateTargetPath.
 */
#include "project/ProjectDialogs.h"

#include <cmath>

#include "base/AppPaths_Class.h"
#include "base/TextRoutines.h"
#include "base/Utilities.h"
#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"
#include "platform/files/PathUtil.h"
#include "platform/numeric/Rounding.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "project/LoadProject.h"
#include "project/NewProject.h"

namespace mvr {
namespace {

// Must stay lower case and four characters long: names are lowered before the comparison, and the
// code cuts off exactly four.
constexpr const char* kTemplateExtension = ".mvr";
// Scroll position 13 means no shift; position 20 gives 7 semitones up, position 1 gives 12 down.
constexpr std::int32_t kPitchCentre = 13;
constexpr std::int32_t kSpeedOffset = 50;

bool EndsWithMvr(const std::string& name) {
    // The size test comes first because size() - 4 would wrap around for a shorter name.
    return name.size() >= 4 && text::ToLower(name.substr(name.size() - 4)) == kTemplateExtension;
}

}  // namespace

bool ProjectInfoDiffers(const ProjectInfoRecord& Stored, const std::string& Title, const std::string& Author,
                        const std::string& Comment) {
    return Stored.Title != Title || Stored.Author != Author || Stored.Comment != Comment;
}

std::optional<std::string> TemplatesFolder() {
    try {
        return AppPaths().GetPath("templates");
    } catch (const PathLookupError&) {
        return std::nullopt;  // the lookup has shown its message
    }
}

// True only when the folder exists on return; refusal and failed creation both give false, the
// latter with a console line.
bool EnsureTemplatesFolder(const std::string& Folder) {
    if (fs::IsFolder(Folder)) return true;
    const ui::Answer a = ui::MsgBox("Can't find the directory: \r\n" + Folder +
                                        "\r\n\r\nDo you want to create the directory ?",
                                    ui::Buttons::YesNo, ui::Icon::Warning, "Error");
    if (a != ui::Answer::Yes) return false;
    if (fs::CreateFolders(Folder)) return true;
    ConsoleLog("The templates folder could not be created: " + Folder);
    return false;
}

std::vector<std::string> TemplateFiles(const std::string& Folder) {
    std::vector<std::string> files;
    for (const fs::FolderEntry& e : fs::ListFolder(Folder))
        if (!e.isFolder && EndsWithMvr(e.name)) files.push_back(e.name);
    return files;
}

// Blanks go first, so that one after the extension does not hide it. Only one extension is cut:
// "Song.mvr.mvr" becomes "Song.mvr", and ".mvr" becomes empty.
std::string TemplateNameOf(const std::string& Typed) {
    std::string name = text::TrimBlanks(Typed);
    if (EndsWithMvr(name)) name.resize(name.size() - 4);
    return name;
}

std::string TemplateTargetPath(const std::string& Folder, const std::string& Name) {
    return fs::Join(Folder, SafeFileName(Name) + kTemplateExtension);
}

void NewProjectFromTemplate(const std::string& Path) {
    // A template that cannot be read leaves the open project as it was.
    if (!LoadProject_From_File(Path, false, true)) return;
    // With the path emptied the project no longer points at the template file. The author is left
    // as loaded.
    ProjectPath.clear();
    ProjectInfo.Title = "Untitled";
    ProjectInfo.Comment.clear();
    Update_MainCaption();
}

std::int32_t PitchOfScrollValue(std::int32_t Value) { return Value - kPitchCentre; }

std::string PitchText(std::int32_t Semitones) {
    return Semitones > 0 ? "+" + std::to_string(Semitones) : std::to_string(Semitones);
}

std::int32_t SpeedOfScrollValue(std::int32_t Value) { return Value + kSpeedOffset; }

// From 100 percent up the length shrinks as 100 / Percent, so 200 gives 0.5. Below, it grows in a
// straight line: 75 gives 1.5 and 50 gives 2.0. Both branches meet at 1.0.
double SpeedLengthFactor(std::int32_t Percent) {
    if (Percent >= 100) return 100.0 / Percent;
    return 1.0 + (100 - Percent) * 0.02;
}

std::string SpeedLengthText(double SongLength, double Factor) {
    // The time is taken at the unscaled length and multiplied afterwards, whereas the bar text
    // scales the length first.
    const double ms = RoundHalfEven(static_cast<double>(TimePos_To_TimeMS(SongLength)) * Factor);
    return BeatsToBarBeatText(SongLength * Factor, 0) + " (bars:beats)   " +
           MsToTimeText(static_cast<std::int32_t>(ms)) + " (mm:ss)";
}

}  // namespace mvr
