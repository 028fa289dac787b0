// Opening a project of 100 channels of 10,000 events each with the program's
// view factory installed, so that the load makes every channel's events editor
// (hidden, in a frame window), against the same load without a factory, in the
// same run. project_load_with_editors_ratio: the first over the second; the goal
// is 2 or less. Prints the median of several runs of each.

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/AppPaths_Class.h"
#include "base/NoteNames.h"
#include "base/Settings.h"
#include "input/NotesStuff.h"
#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "program/Wiring.h"
#include "project/LoadProject.h"
#include "project/NewProject.h"
#include "project/SaveProject.h"
#include "support/Timing.h"
#include "ui/editors/events/frmEventsEditor.h"

namespace {

using mvr::bench::Clock;
using mvr::bench::Median;
using mvr::bench::Ms;
constexpr int kChannels = 100;
constexpr int kEventsPerChannel = 10000;
constexpr int kRuns = 5;

// Fills each channel with 7,500 notes and 2,500 chords, 0.25 apart, so the starts run from 0 to
// 2499.75 and the project holds a million events.
void BuildSong() {
    using namespace mvr;
    NewProject();
    for (int c = 0; c < kChannels; ++c) {
        const std::int32_t slot = AddChannel(GetFreeChannelID(), false, -1, true, "Channel " + std::to_string(c));
        // AddChannel returns a slot, which is the index into ChannelObjects and not the channel's
        // ID.
        ChannelClass& cc = *ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass;
        for (int k = 0; k < kEventsPerChannel; ++k) {
            const double start = k * 0.25;
            if (k % 4 == 3) {
                QChordData q;
                q.Count = 3;
                q.SetNameText("C");
                q.Octave = 4;
                q.Length = 1.0;
                q.Notes = {60, 64, 67, 0, 0, 0};
                q.Volume = 100;
                cc.AddNewEvent(EventType_QChord, start, &q, true);
            } else {
                NoteData n;
                // Keeps the notes within 36 to 95 and shifts the pattern by one per channel: k =
                // 10 in channel 3 gives 36 + 73 % 60 = 49.
                n.Note = static_cast<std::uint8_t>(36 + (k * 7 + c) % 60);
                n.Velocity = 100;
                n.Length = 0.5;
                cc.AddNewEvent(EventType_Note, start, &n, true);
            }
        }
    }
}

// Editors made by the load, counted.
int Editors() {
    int n = 0;
    for (const auto& o : mvr::ChannelObjects) n += o.EventsEditor != nullptr;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace mvr;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt picks its platform plugin while constructing the application, so the variable must
    // already be set.
    QApplication app(argc, argv);
    const std::string root = (std::filesystem::temp_directory_path() / "melvora-editors-load-bench").string();
    // Clears what an interrupted or failed run left behind, since the early exits below do not
    // remove the folder.
    std::filesystem::remove_all(root);
    for (const char* f : {"config", "temp", "templates", "audio"}) std::filesystem::create_directories(root + "/" + f);
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // LoadPaths reads it.
    std::ofstream(root + "/paths.cfg") << "config=" << root << "/config\ntemp=" << root << "/temp\ntemplates="
                                       << root << "/templates\n";
    AppPaths().LoadPaths(root + "/paths.cfg", true);
    Projects_AudioPath = root + "/audio";
    CreatePatchLists();
    InitNoteNames();
    InitChordTypes();
    InitOutputChannels();
    InstallProgramWiring();

    QMainWindow frame;
    auto* area = new QMdiArea;
    // The frame takes ownership of the area, which therefore lives until the end of main.
    frame.setCentralWidget(area);
    frame.resize(1280, 900);
    frame.show();

    BuildSong();
    const std::string path = root + "/song.mvr";
    if (!SaveProject_To_File(path, false, false)) return 1;

    // Each load starts from a new project, so that neither pays for releasing
    // the other's channels and windows.
    const auto load = [&](bool editors) {
        // The factory is switched before the clock starts, so installing or removing it is not
        // part of the load time.
        if (editors) InstallEditorWindows(area);
        else RemoveEditorWindows();
        NewProject();
        QApplication::processEvents();
        const auto t0 = Clock::now();
        const bool loaded = LoadProject_From_File(path, false, false);
        const double ms = Ms(Clock::now() - t0);
        // A load that made too few channels, or editors in the wrong mode, would still give a
        // plausible ratio, so the counts are checked after the clock has stopped.
        if (!loaded || CountChannels() != kChannels || Editors() != (editors ? kChannels : 0)) {
            std::fprintf(stderr, "project_load_with_editors: the load made %d channels, %d editors\n",
                         CountChannels(), Editors());
            std::exit(1);
        }
        // Handles the events the load posted, outside the timed span, so that they do not run
        // during a later load.
        QApplication::processEvents();
        return ms;
    };
    // One untimed load of each kind, so that first-use costs and reading the file from disk stay
    // out of the medians.
    load(true);
    load(false);
    std::vector<double> with, without;
    // The two kinds alternate, so a slow drift of the machine affects both sides of the ratio
    // alike.
    for (int run = 0; run < kRuns; ++run) {
        with.push_back(load(true));
        without.push_back(load(false));
    }
    std::printf("project_load_with_editors_ms: %.1f ms\n", Median(with));
    std::printf("project_load_without_editors_ms: %.1f ms\n", Median(without));
    std::printf("project_load_with_editors_ratio: %.2f x\n", Median(with) / Median(without));

    // Done while the application, the frame and the area still exist, because the editor windows
    // live inside the area.
    RemoveEditorWindows();
    NewProject();
    std::filesystem::remove_all(root);
    return 0;
}
