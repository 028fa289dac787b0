// Writes the project templates the program ships, with the program's own
// dispatcher and project writer, into the given templates folder:
//   "default.mvr"      a new project with one piano channel on output 0, which
//                      an empty command line opens as "Untitled";
//   "Simple song.mvr"  a short song to start from: a piano melody on output 0
//                      and a drum beat on the drum output.
//
// Usage: MakeTemplates <templates folder>

#include <cstdio>
#include <string>
#include <vector>

#include "base/NoteNames.h"
#include "base/Settings.h"
#include "input/NotesStuff.h"
#include "model/ModelGlobals.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "model/ViewInterfaces.h"
#include "output/midiapi.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "program/MsgManager.h"
#include "program/Wiring.h"
#include "project/NewProject.h"
#include "project/ProjectState.h"
#include "project/SaveProject.h"

using namespace mvr;

namespace {

constexpr std::uint8_t kVelocity = 100;

// A new MIDI channel named `name` on `output`; its ID.
std::int32_t AddMidiChannel(const std::string& name, std::int32_t output) {
    const std::int32_t id = SendMsg(Msg_AddChannel, false, true, false, MsgArg(), 0, MsgArg(), output);
    SendMsg(Msg_SetChannelName, id, name, false);
    return id;
}

struct Note {
    double start;   // beats
    int note;
    double length;  // beats
};

void AddNotes(std::int32_t id, const std::vector<Note>& notes) {
    for (const Note& n : notes) {
        NoteData data;
        data.Note = static_cast<std::uint8_t>(n.note);
        data.Velocity = kVelocity;
        data.Length = n.length;
        SendMsg(Msg_AddEvent, id, EventType_Note, n.start, &data);
    }
    SendMsg(Msg_AddEventsDone, id);
}

bool Write(const std::string& folder, const std::string& name) {
    std::string bytes;
    // Written as with a MIDI device as the output: a template holds no
    // synthesizer-only section, so that it opens alike with either output.
    if (!BuildProjectFile(bytes, 0, false)) {
        std::fprintf(stderr, "MakeTemplates: the project writer refused %s\n", name.c_str());
        return false;
    }
    std::string error;
    if (!fs::ReplaceFileAtomically(fs::Join(folder, name), bytes, &error)) {
        std::fprintf(stderr, "MakeTemplates: %s: %s\n", name.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeTemplates <templates folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!fs::CreateFolders(folder)) {
        std::fprintf(stderr, "MakeTemplates: cannot create %s\n", folder.c_str());
        return 1;
    }
    InitNoteNames();
    InitChordTypes();
    CreatePatchLists();
    InitOutputChannels();
    DirectXOutputActive = 0;
    // A new project deletes the clips of project 0 in the projects audio folder:
    // here there are none.
    Projects_AudioPath = folder;
    InstallProgramWiring();  // with the project's channel list, which the saves write

    NewProject();
    AddMidiChannel("Piano", 0);
    if (!Write(folder, "default.mvr")) return 1;

    NewProject();
    SendMsg(Msg_SetTempo, 100);
    const std::int32_t piano = AddMidiChannel("Piano", 0);
    // C4 held for half a bar opens the tune alone; the drums come in at bar 2.
    AddNotes(piano, {{0.0, 60, 2.0}, {2.0, 64, 1.0}, {3.0, 67, 1.0},
                     {4.0, 72, 2.0}, {6.0, 67, 1.0}, {7.0, 64, 1.0},
                     {8.0, 65, 1.0}, {9.0, 69, 1.0}, {10.0, 67, 1.0}, {11.0, 64, 1.0},
                     {12.0, 60, 4.0}});
    const std::int32_t drums = AddMidiChannel("Drums", kDrumOutput);
    std::vector<Note> beat;
    constexpr int kKick = 36, kSnare = 38, kHiHat = 42;
    for (int bar = 1; bar < 4; ++bar) {
        const double b = bar * 4.0;
        for (int eighth = 0; eighth < 8; ++eighth) beat.push_back({b + eighth * 0.5, kHiHat, 0.25});
        beat.push_back({b, kKick, 0.5});
        beat.push_back({b + 2.0, kKick, 0.5});
        beat.push_back({b + 1.0, kSnare, 0.5});
        beat.push_back({b + 3.0, kSnare, 0.5});
    }
    AddNotes(drums, beat);
    if (!Write(folder, "Simple song.mvr")) return 1;

    ResetProgramWiring();
    return 0;
}
