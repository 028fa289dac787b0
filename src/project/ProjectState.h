#pragma once
// The open project's identity and the project-wide settings that only the project
// file keeps, and what the project code asks of other parts of the program.
// ProjectChanged (model/UndoModule.h) is the project's unsaved-changes flag.

#include <cstdint>
#include <functional>
#include <string>

#include "audio/AudioFiles.h"
#include "base/ServiceHooks.h"

namespace mvr {

struct ProjectInfoRecord {
    std::string Title = "Untitled";
    std::string Author;
    std::string Comment;
};

// ProjectID, the project's ID for its audio clip files, is declared with them
// (audio/AudioFiles.h).
// Set when the project was loaded from a file whose ID's marker names another
// file (a copy of a project file made outside the program, or a moved one):
// the clips of that ID are the other file's too, so the load deleted none of
// them and the next save takes a new ID with copies of the clips.
extern bool ProjectIDBorrowed;
// The project file's path; empty for an untitled project (the next Save asks
// for a name).
extern std::string ProjectPath;
extern ProjectInfoRecord ProjectInfo;
// The editors' "View Music Creator bar notes" and "View Bars" switches, kept
// with the project; both on in a new project.
extern bool ShowMCBarNotes;
extern bool ShowBars;
// Values of the project settings that nothing uses, carried from file to file
// (-1 and 4 for B and C in a new project).
extern std::int32_t ReservedA;
extern std::int32_t ReservedB;
extern std::int32_t ReservedC;

// The values of a program start.
void ResetProjectState();

// What the project code asks of other parts of the program; unset entries do
// the plain thing named.
struct ProjectServices {
    // The dispatcher's messages (unset: the message is not sent).
    std::function<void(double Pos)> SendSetRecStart;
    std::function<void(double Pos)> SendSetRecEnd;
    std::function<void(double Pos)> SendSetPlayPos;
    std::function<void(std::int32_t BPM)> SendSetTempo;
    std::function<void(bool On)> SendSetMetronome;
    std::function<void(double StartPos, double EndPos, const std::string& Name)> SendAddMark;
    std::function<void(std::int32_t ChannelID)> SendSelectChannel;
    std::function<void(std::int32_t ChannelID, std::int32_t Pan)> SendSetChannelPan;
    // Asks a running practice (the keyboard window's practice recorder) to stop
    // and lets pending window events run once (unset: no practice can run).
    std::function<void()> StopPractice;
    // Deletes the clip files of ProjectID that no audio channel (and, with
    // IncludeUndo, no undo or redo step) uses (unset: no clip is deleted).
    std::function<void(bool IncludeUndo)> Delete_UnusedAudioFiles;
};

inline constexpr auto kProjectServiceHooks = hooks::List(
    hooks::Hook("SendSetRecStart", &ProjectServices::SendSetRecStart),
    hooks::Hook("SendSetRecEnd", &ProjectServices::SendSetRecEnd),
    hooks::Hook("SendSetPlayPos", &ProjectServices::SendSetPlayPos),
    hooks::Hook("SendSetTempo", &ProjectServices::SendSetTempo),
    hooks::Hook("SendSetMetronome", &ProjectServices::SendSetMetronome),
    hooks::Hook("SendAddMark", &ProjectServices::SendAddMark),
    hooks::Hook("SendSelectChannel", &ProjectServices::SendSelectChannel),
    hooks::Hook("SendSetChannelPan", &ProjectServices::SendSetChannelPan),
    hooks::Hook("StopPractice", &ProjectServices::StopPractice),
    hooks::Hook("Delete_UnusedAudioFiles", &ProjectServices::Delete_UnusedAudioFiles));
static_assert(hooks::ListsEveryMember<ProjectServices>(kProjectServiceHooks), "list every member of ProjectServices");
ProjectServices& ProjectHooks();

// Sets a channel's pan as the channel properties panel does: the record of every
// channel on its output and the start of the output's pan curve, which playback
// and exports send. Through the dispatcher's message where the program is wired
// (the panel and the Music Creator follow it), else straight in the model.
void SetImportedChannelPan(std::int32_t ChannelID, std::int32_t Pan);

}  // namespace mvr
