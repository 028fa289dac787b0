#pragma once
// The audio editor's logic under the program's own wiring: an audio channel
// made through the dispatcher gets a CommandsTestEditor, every message the editor
// sends is recorded on its way to the dispatcher, the undo steps go to the
// program's own stacks, and the clips' files lie in a temporary projects audio
// folder (project ID 3, 120 BPM: a beat is 500 ms).
//
// The editor's popups answer at once with the choice the test set (-1: the
// menu dismissed), as the window calls back once its menu has closed; the
// transport's buttons are recorded.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audio/WavTestFiles.h"
#include "audio/editor/AudioEditorModel.h"
#include "editors/EditorServices.h"
#include "model/ChannelClass.h"
#include "model/ClipboardClass.h"
#include "model/UndoModule.h"
#include "program/dispatcher/DispatcherTestSupport.h"
#include "project/ProjectTestSupport.h"

namespace mvr::test {

class CommandsTestEditor : public AudioEditorModel {
public:
    using AudioEditorModel::EndPreview;

    // The answers of the next popups (-1 dismissed).
    std::int32_t laneAnswer = -1, alignAnswer = -1, clipAnswer = -1;
    struct LaneMenu {
        std::string caption;
        bool checked;
        bool operator==(const LaneMenu&) const = default;
    };
    std::vector<LaneMenu> laneMenus;
    std::vector<std::string> transport;  // "Rec", "Play", "Stop" as pressed
    int dialogsClosed = 0;
    int mainWindowsEnabled = 0;
    std::vector<std::uint32_t> previews;  // the streams previews started with

protected:
    void PopupLaneMenu(const std::string& TakeCaption, bool TakeChecked) override {
        AudioEditorModel::PopupLaneMenu(TakeCaption, TakeChecked);
        laneMenus.push_back({TakeCaption, TakeChecked});
        LaneMenuChosen(laneAnswer);
    }
    void PopupAlignMenu(std::int32_t CheckedItem) override {
        AudioEditorModel::PopupAlignMenu(CheckedItem);
        AlignMenuChosen(alignAnswer);
    }
    void PopupClipMenu() override {
        AudioEditorModel::PopupClipMenu();
        ClipMenuChosen(clipAnswer);
    }
    void RunRecord() override { transport.push_back("Rec"); }
    void RunPlay() override { transport.push_back("Play"); }
    void RunStop() override { transport.push_back("Stop"); }
    void DialogClosed() override { ++dialogsClosed; }
    void EnableMainWindowsAfterDialog() override { ++mainWindowsEnabled; }
    void StartPreview(std::uint32_t Stream, std::int32_t LengthMs) override {
        previews.push_back(Stream);
        AudioEditorModel::StartPreview(Stream, LengthMs);
    }
};

class CommandsEditorFactory : public FakeViewFactory {
public:
    using FakeViewFactory::FakeViewFactory;
    std::unique_ptr<AudioEditorView> CreateAudioEditor(bool) override {
        auto ed = std::make_unique<CommandsTestEditor>();
        ed->Form_Load();  // the window loads before its creator sets the channel
        made.push_back(ed.get());
        return ed;
    }
    std::vector<CommandsTestEditor*> made;
};

class AudioEditorCommandsTest : public ProjectTest {
protected:
    static constexpr std::uint32_t kRate = 44100;

    void SetUp() override {
        ProjectTest::SetUp();
        ResetClipboards();
        Views().Factory = &factory;
        auto real = EditorHooks().SendMsg;
        EditorHooks().SendMsg = [this, real](std::int32_t code, std::span<const MsgArg> args) {
            sent.push_back(Describe(code, std::vector<MsgArg>(args.begin(), args.end())));
            return real(code, args);
        };
        slot = AddAudioChannel("Voice");
        channelID = Rec(slot).ChannelID;
        ASSERT_EQ(factory.made.size(), 1u);
        ed = factory.made.back();
        ProjectID = 3;
        AudioFilesCreated = 0;
        SendMsg(Msg_SetTempo, 120);
        PlayPos = 0.0;
        sent.clear();
        ui.messages.clear();
    }
    void TearDown() override {
        ChannelServices().IsSongPlaying = nullptr;
        ResetClipboards();
        ProjectTest::TearDown();
    }

    std::string Ch() const { return std::to_string(channelID); }
    std::string FileName(std::int32_t n, const char* ext = ".wav") const { return "3-" + std::to_string(n) + ext; }
    std::string FilePath(std::int32_t n) const { return Audio() + "/" + FileName(n); }

    // A stereo 16-bit file of `ms` milliseconds whose samples tell every frame from
    // its neighbours (the left channel is frame mod 20000, the right its negative).
    static std::string RampWav(std::int32_t ms) {
        const std::size_t frames = static_cast<std::size_t>(ms) * kRate / 1000;
        return Pcm16Wav(kRate, 2, frames, [](std::size_t f, int c) {
            const auto v = static_cast<std::int16_t>(f % 20000);
            return static_cast<std::int16_t>(c == 0 ? v : -v);
        });
    }

    // A clip of the channel over a clip file of its own; its event ID. The
    // editor reloads, as after a project load.
    std::int32_t AddClip(double start, std::int32_t lengthMS, std::int16_t take = 0, std::int32_t fadeIn = -1,
                         std::int32_t fadeOut = -1, std::optional<std::int32_t> fileMS = std::nullopt) {
        const std::int32_t fileN = nextFile++;
        dir.Write("audio/" + FileName(fileN), RampWav(fileMS.value_or(lengthMS)));
        AudioClipData clip;
        clip.LengthMS = lengthMS;
        clip.FadeInEndMS = fadeIn;
        clip.FadeOutStartMS = fadeOut;
        clip.Take = take;
        clip.FileN = fileN;
        const std::int32_t id = Events(slot).GetEvent_ID(Events(slot).AddNewEvent(EventType_AudioClip, start, &clip));
        ed->LoadData_From_CC(false);
        ed->UpdateView();
        return id;
    }
    struct Clip {
        std::int32_t id;
        double start;
        AudioClipData data;
    };
    std::vector<Clip> Clips() const {
        std::vector<Clip> clips;
        Events(slot).ForEachEventInOrder(
            [&](std::int32_t, double start, std::int32_t type, std::int32_t id, const EventData& d) {
                if (type == EventType_AudioClip) clips.push_back({id, start, *std::get<const AudioClipData*>(d)});
                return true;
            });
        return clips;
    }
    std::optional<Clip> ClipOf(std::int32_t id) const {
        for (const Clip& c : Clips())
            if (c.id == id) return c;
        return std::nullopt;
    }

    // The editor's record of an event, -1 when none.
    std::int32_t RecordOf(std::int32_t id) const {
        for (std::size_t i = 0; i < ed->ClipViews.size(); ++i)
            if (ed->ClipViews[i].Used != 0 && ed->ClipViews[i].EventID == id) return static_cast<std::int32_t>(i);
        return -1;
    }
    void Select(std::initializer_list<std::int32_t> ids) {
        for (ClipViewRecord& r : ed->ClipViews) r.Selected = 0;
        for (std::int32_t id : ids) ed->ClipViews[static_cast<std::size_t>(RecordOf(id))].Selected = -1;
    }
    std::vector<std::int32_t> SelectedIDs() const {
        std::vector<std::int32_t> ids;
        for (std::size_t i = 0; i < ed->ClipViews.size(); ++i)
            if (ed->RecordSelected(static_cast<std::int32_t>(i))) ids.push_back(ed->ClipViews[i].EventID);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // The clip view that shows an event, -1 when none does.
    std::int32_t ViewOf(std::int32_t id) {
        const std::int32_t r = RecordOf(id);
        for (std::int32_t n = 0; n < ed->WavViewCount(); ++n)
            if (ed->WavView(n).Visible && ed->RecordOfView(n) == r) return n;
        return -1;
    }
    // A right click `x` pixels into the event's clip view, as the view's press,
    // release and click events give it.
    void RightClick(std::int32_t id, std::int32_t x) {
        const std::int32_t view = ViewOf(id);
        ASSERT_GE(view, 0) << "no clip view shows event " << id;
        ed->WavView_MouseDown(view, 2, 0, x, 10);
        ed->WavView_MouseUp(view, 2, 0, x, 10);
        ed->WavView_Click(view);
    }

    // A click on the lane surface at (x, y) with a button, as the window's
    // release and click events give it.
    void LaneClick(std::int32_t button, double x, double y) {
        ed->Picture4_MouseUp(button, 0, x, y);
        ed->Picture4_Click();
    }

    static std::int32_t Steps() { return UndoModule::UndoCount() + 1; }
    static std::string NewestStep() { return UndoModule::UndoCaptionText(); }
    std::vector<std::string> SentWith(int code) const {
        std::vector<std::string> out;
        for (const auto& s : sent)
            if (s.rfind(std::to_string(code) + "(", 0) == 0) out.push_back(s);
        return out;
    }
    // The one message box shown since the last clear.
    void ExpectOneMessage(const std::string& text, const std::string& title, ui::Icon icon) {
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, text);
        EXPECT_EQ(ui.messages[0].title, title);
        EXPECT_EQ(ui.messages[0].icon, icon);
    }

    CommandsEditorFactory factory{views.log};
    CommandsTestEditor* ed = nullptr;
    std::vector<std::string> sent;
    std::int32_t slot = -1;
    std::int32_t channelID = 0;
    std::int32_t nextFile = 100;  // the fixtures' files, clear of the numbers edits take
};

inline constexpr const char* kSplitWarning =
    "You need to select a single event, and then move the\r\nplay cursor at the position where you want to split it.";

}  // namespace mvr::test
