#pragma once
// Saving the project into a project file, and keeping its audio clip files in
// step with its project ID.
//
// The whole file is built in memory, written beside the target, flushed and
// renamed over it: a save that fails at any point leaves the old file byte for
// byte as it was. The clip files are copied to the names of a new ID before the
// target is replaced and the old names are deleted only after it was, so that
// the clips on disk always match the project file on disk.

#include <cstdint>
#include <string>

namespace mvr {

// Saves the project to Path. NewIDFlag asks for a new project ID (the project
// is saved under a new name); UpdateCaption refreshes the main window caption
// and puts Path at the head of the recent files. On success the project is
// unchanged and its path is Path; on failure the message ("Error saving file",
// the path and the reason) has been shown and the
// project's path, ID and changed flag are as they were. Returns whether the
// file was written.
bool SaveProject_To_File(const std::string& Path, bool NewIDFlag, bool UpdateCaption);

// Saves a copy of the project to Path (a template): a project with audio
// channels gives the copy a new ID of its own and copies its clips to that ID.
// The project itself keeps its ID, its clips, its path and its changed flag.
// Returns whether the file was written (else its message has been shown).
bool SaveProjectCopy_To_File(const std::string& Path);

// The first n from 1 to 1000000 whose marker file "n.idp" does not exist in the
// projects audio folder; -1 when all exist.
std::int32_t Find_FreeProjectID();

// Whether the marker file of project ID (which the save that took the ID wrote)
// names the file at Path: the same file on disk, whatever name reaches it.
// False when the marker is missing or names a file that is not there.
bool ProjectIDMarkerNames(std::int32_t ID, const std::string& Path);

// A save killed half-way (a crash, a kill) leaves its hidden temporary file
// ".<name>.mvr.XXXXXX" beside the target. This removes such files of every
// project in the folder of ProjectFile whose writer is gone; the file of a save
// that still runs, in this program or another copy of it, stays.
void RemoveAbandonedProjectSaves(const std::string& ProjectFile);
// The same for the folders of the recent files, at start-up.
void RemoveAbandonedSavesOfRecentProjects();

// The project file's bytes as SaveProject_To_File writes them, for SaveID, with
// the synthesizer-only sections when SynthOutput; false, with the reason for the
// user in `Reason` (the section that could not be written), when a section
// writer failed. Nothing is shown (the plug-in sections' writers show their own
// messages and go on).
bool BuildProjectFile(std::string& Bytes, std::int32_t SaveID, bool SynthOutput, std::string* Reason = nullptr);

}  // namespace mvr
