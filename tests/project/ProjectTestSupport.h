#pragma once
// A clean program for the project file tests: named folders in a temporary
// folder (config, temp, templates and the projects audio folder), the program's
// own wiring (messages go through the dispatcher), recording windows with the
// real channel list, message boxes that record their texts, and every project
// table at its program-start value.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/AppPaths_Class.h"
#include "base/NoteNames.h"
#include "base/Settings.h"
#include "base/Utilities.h"
#include "input/KeyMap.h"
#include "model/ChannelViewFakes.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/ModelTestSupport.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "model/TempoChangeClass.h"
#include "model/UndoModule.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "output/DLSListClass.h"
#include "output/GCM_Midi.h"
#include "transport/RunServices.h"
#include "output/OutputFX.h"
#include "output/midiapi.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "program/MsgManager.h"
#include "program/Wiring.h"
#include "project/NewProject.h"
#include "project/ProjectState.h"
#include "support/RecordingUi.h"
#include "support/SystemSoundFonts.h"
#include "support/TempDir.h"
#include "model/ChannelsListModel.h"
#include "vst/VSTProjectSections.h"

namespace mvr::test {

class ProjectTest : public ::testing::Test {
protected:
    TempDir dir;
    RecordingUi ui;
    RecordingViews views;
    ChannelsListModel& list = ProjectChannelsList();

    std::string Audio() const { return dir / "audio"; }

    void SetUp() override {
        fs::SetProgramFolder(dir / "prog");
        for (const char* f : {"prog", "config", "temp", "templates", "audio"})
            std::filesystem::create_directories(dir / f);
        dir.Write("prog/paths.cfg", "config=" + (dir / "config") + "\ntemp=" + (dir / "temp") +
                                        "\ntemplates=" + (dir / "templates") + "\n");
        AppPaths().Clear();
        ASSERT_TRUE(AppPaths().LoadPaths(dir / "prog/paths.cfg", true));
        ResetAll();
        // No system SoundFont: the synthesizer's default list names none.
        std::filesystem::create_directories(dir / "sf2");
        SetSystemDir(dir / "sf2/");
        Projects_AudioPath = Audio();
        InstallationID = 4242;
        InstallProgramWiring();
        views.Install();
        Views().ChannelsList = &list;
        UndoEnabled = true;
        NewProject();
        views.log.clear();
        ui.messages.clear();
    }

    void TearDown() override {
        ResetProgramWiring();
        ResetAll();
        ResetViews();
        AppPaths().Clear();
        test::UseTestSystemSoundFonts();
    }

    static void ResetAll() {
        ResetMsgManager();
        ResetChannelsList();
        ResetModelGlobals();
        ResetModelServices();
        ResetGlobalChannels();
        UndoModule::ResetUndoModule();
        ResetProjectState();
        ResetKeyMap();
        MetronomeNote = 44;
        MetronomeVolume = 70;
        RecordingOptions() = RecordingOptionState{};
        ResetFXTables();
        ResetDLSList();
        TempoMap.Clear();
        InitOutputChannels();
        CreatePatchLists();
        InitNoteNames();
        ResetMusicCreatorSong();
        DirectXOutputActive = 0;
        ProjectChanged = false;
        RecentFiles.fill("");
    }

    // A MIDI channel with a name on an output; its slot.
    static std::int32_t AddMidiChannel(const std::string& name, std::int32_t output) {
        const std::int32_t id = GetFreeChannelID();
        const std::int32_t slot = AddChannel(id, false, -1, true, name);
        ChannelTable[static_cast<std::size_t>(slot)].OutputIndex = static_cast<std::uint8_t>(output);
        return slot;
    }
    static std::int32_t AddAudioChannel(const std::string& name) {
        return AddChannel(GetFreeChannelID(), true, -1, true, name);
    }
    static ChannelClass& Events(std::int32_t slot) { return *ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass; }
    static ChannelRecord& Rec(std::int32_t slot) { return ChannelTable[static_cast<std::size_t>(slot)]; }

    bool Shown(const std::string& text) const {
        for (const auto& m : ui.messages)
            if (m.text == text) return true;
        return false;
    }
    // A file's error message: its first line ("Error saving file"), the file's
    // path on the second, and a reason after them that ends with `reasonEnd`
    // (the system's words, as "File too large").
    bool ShownFileError(const std::string& first, const std::string& path, const std::string& reasonEnd) const {
        const std::string head = first + "\r\n" + path + "\r\n";
        for (const auto& m : ui.messages) {
            if (m.text.rfind(head, 0) != 0 || m.text.size() < head.size() + reasonEnd.size()) continue;
            if (m.text.compare(m.text.size() - reasonEnd.size(), reasonEnd.size(), reasonEnd) == 0) return true;
        }
        return false;
    }
};

}  // namespace mvr::test
