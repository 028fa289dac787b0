#pragma once
// What the project readers' fuzz targets share: a program with its named
// folders in a temporary folder and message boxes that answer at once, the
// checks a loaded project must pass, and the save-load-save round trip.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../FuzzSupport.h"
#include "base/AppPaths_Class.h"
#include "base/NoteNames.h"
#include "base/Settings.h"
#include "model/ChannelsListModel.h"
#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "platform/files/PathUtil.h"
#include "platform/ui/Ui.h"
#include "program/Wiring.h"
#include "project/LoadProject.h"
#include "project/ProjectState.h"
#include "project/SaveProject.h"

namespace mvr::fuzz {

// Message boxes and file dialogs answer without a word, and a question No.
class QuietProgramUi final : public QuietUi {
public:
    ui::Answer ShowMessage(const ui::Message& m) override {
        return m.buttons == ui::Buttons::YesNoCancel || m.buttons == ui::Buttons::YesNo ? ui::Answer::No
                                                                                          : ui::Answer::OK;
    }
};

inline void SetUpProgram() {
    static QuietProgramUi quiet;
    ui::InstallUi(&quiet);
    char tmpl[] = "/tmp/melvora-fuzz-XXXXXX";
    const std::string root = ::mkdtemp(tmpl);
    for (const char* f : {"config", "temp", "templates", "audio"}) std::filesystem::create_directories(root + "/" + f);
    const std::string paths = root + "/paths.cfg";
    std::ofstream(paths) << "config=" << root << "/config\ntemp=" << root << "/temp\ntemplates=" << root
                         << "/templates\n";
    AppPaths().LoadPaths(paths, true);
    Projects_AudioPath = root + "/audio";
    CreatePatchLists();
    InitNoteNames();
    InitOutputChannels();
    InstallProgramWiring();
}

// The channel list the start-up installs as the list's view, read from the
// project's Channels_List_Data section and mended against the channel table:
// its entries form one run from 0, each names a channel in use once, and it
// lists what the project holds.
inline void CheckChannelsList() {
    const ChannelsListModel& list = ProjectChannelsList();
    Require(Views().ChannelsList == &ProjectChannelsList());
    std::int32_t used = 0;
    for (std::int32_t i = 0; i < kChannelsListEntries; ++i) {
        const ChannelsListEntry& e = list.Entries[static_cast<std::size_t>(i)];
        if (e.InUse == 0) continue;
        Require(i == used);
        ++used;
        const std::int32_t slot = GetChannelIndex(e.ChannelID);
        Require(slot >= 0 && slot < kUserChannelSlots);
        Require(list.FindEntry(e.ChannelID) == i);
    }
    Require(list.LastUsedI == used - 1);
    Require(used == CountChannels());
}

// What every load leaves: the channels it holds are whole.
inline void CheckProject() {
    Require(ChannelCount == CountChannels());
    for (int slot = 0; slot < kUserChannelSlots; ++slot) {
        if (!ChannelSlotInUse(slot)) continue;
        const ChannelObjectsEntry& o = ChannelObjects[static_cast<std::size_t>(slot)];
        Require(o.ChannelClass != nullptr);
        Require(o.ChannelClass->CheckList());
        const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
        Require(r.IsAudio == -1 ? AudioPanVol_FindSlot(r.ChannelID) >= 0 : r.OutputIndex < 32);
    }
    Require(MarksCount >= 0 && MarksCount <= kMarksSlots);
    Require(SongBPM > 0);
    CheckChannelsList();
}

// The open project as a refused file must leave it: its file's bytes and its path.
struct OpenProject {
    std::string bytes;
    std::string path;
    bool operator==(const OpenProject&) const = default;
};
inline OpenProject TheOpenProject() {
    OpenProject open;
    Require(BuildProjectFile(open.bytes, ProjectID, false));
    open.path = ProjectPath;
    return open;
}

// A project that loaded is saved, loaded and saved again: the two files are the same.
inline void RoundTrip() {
    std::string first, second;
    Require(BuildProjectFile(first, ProjectID, false));
    Require(LoadProject_From_Bytes(first, "fuzz.mvr", false, false));
    CheckProject();
    Require(BuildProjectFile(second, ProjectID, false));
    Require(first == second);
}

}  // namespace mvr::fuzz
