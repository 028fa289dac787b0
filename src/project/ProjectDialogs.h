#pragma once
// What the project dialogs decide, without their windows: which properties
// changed, the templates folder and its files, the name a template is saved
// under, and the values of the whole-song pitch and speed dialogs.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "project/ProjectState.h"

namespace mvr {

// --- Properties ----------------------------------------------------------------------------------

// Whether any of the three texts differs from the stored value (exact comparison).
bool ProjectInfoDiffers(const ProjectInfoRecord& Stored, const std::string& Title, const std::string& Author,
                        const std::string& Comment);

// --- Templates -----------------------------------------------------------------------------------

// The templates folder of the paths file; nullopt when the paths file names none
// (its message has been shown).
std::optional<std::string> TemplatesFolder();
// Whether the folder exists; when it does not, asks whether to create it and
// creates it on Yes. False when the folder is missing afterwards.
bool EnsureTemplatesFolder(const std::string& Folder);
// The project files (".mvr" in any case) of a folder, by name.
std::vector<std::string> TemplateFiles(const std::string& Folder);
// A typed template name: blanks around it and one final ".mvr" (any case)
// removed; empty when nothing is left.
std::string TemplateNameOf(const std::string& Typed);
// The file a template of that name is saved to: the name made safe for a file
// name, with ".mvr", in Folder.
std::string TemplateTargetPath(const std::string& Folder, const std::string& Name);

inline constexpr const char* kSelectTemplateMessage = "You must select a file from the list.";
inline constexpr const char* kTypeTemplateNameMessage = "Please type the filename";

// Makes a new project from the template at Path: loaded as a project, then
// untitled, without a path and a comment (the template's author stays). A
// template that cannot be read leaves the open project as it was.
void NewProjectFromTemplate(const std::string& Path);

// --- Whole-song pitch and speed ---------------------------------------------------------------------

// The pitch dialog's scroll bar (1..25) as semitones (-12..12), and its label.
std::int32_t PitchOfScrollValue(std::int32_t Value);
std::string PitchText(std::int32_t Semitones);
// The speed dialog's scroll bar (0..150) as percent (50..200), the length factor
// the song's times are multiplied by, and the song length it would give.
std::int32_t SpeedOfScrollValue(std::int32_t Value);
double SpeedLengthFactor(std::int32_t Percent);
std::string SpeedLengthText(double SongLength, double Factor);

}  // namespace mvr
