#pragma once
// The audio editor's logic on one audio channel of a clean project, under the
// program's own dispatcher and undo stacks: clips are added to the channel's
// event list, the editor reloads them and its clip views are placed, every
// message the editor sends is recorded on its way to the dispatcher, and mouse
// gestures drive the clip views as the window's mouse events do (positions in
// the pressed view's pixels).
//
// The clip views are placed by the editor's own UpdateView; where it places
// none, the fixture places one view per clip as the lanes do (left at the
// clip's start, top at its lane, a lane's height).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/editor/AudioEditorModel.h"
#include "editors/EditorServices.h"
#include "model/ClipboardClass.h"
#include "model/UndoClass.h"
#include "platform/numeric/Rounding.h"
#include "program/dispatcher/DispatcherTestSupport.h"
#include "project/ProjectTestSupport.h"

namespace mvr::test {

// The editor with its timer hooks counted.
class TestAudioEditor : public AudioEditorModel {
public:
    int scrollTimerStarts = 0;

protected:
    void StartScrollTimer() override {
        ++scrollTimerStarts;
        AudioEditorModel::StartScrollTimer();
    }
};

class AudioEditorFactory : public FakeViewFactory {
public:
    using FakeViewFactory::FakeViewFactory;
    std::unique_ptr<AudioEditorView> CreateAudioEditor(bool) override {
        auto ed = std::make_unique<TestAudioEditor>();
        ed->Form_Load();
        return ed;
    }
};

class ClipEditTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        Views().Factory = &factory;
        ResetClipboards();
        auto real = EditorHooks().SendMsg;
        EditorHooks().SendMsg = [this, real](std::int32_t code, std::span<const MsgArg> args) {
            sent.push_back(Describe(code, std::vector<MsgArg>(args.begin(), args.end())));
            return real(code, args);
        };
        SendMsg(Msg_SetTempo, 120);  // 500 ms a beat
        NewAudioChannel();
    }
    void TearDown() override {
        ResetClipboards();
        ProjectTest::TearDown();
    }

    // A new audio channel with its editor (after a new or loaded project too).
    void NewAudioChannel() {
        slot = AddAudioChannel("Voice");
        channelID = Rec(slot).ChannelID;
        ed = static_cast<TestAudioEditor*>(ChannelObjects[static_cast<std::size_t>(slot)].AudioEditor.get());
        ASSERT_NE(ed, nullptr);
    }
    ChannelClass& CC() const { return Events(slot); }
    void ClearClips() const {
        ChannelClass& cc = CC();
        while (cc.FirstEventI >= 0) cc.DeleteEvent(cc.GetEvent_ID(cc.FirstEventI), cc.FirstEventI);
    }

    // A clip of LengthBeats beats (at 120 BPM) on Take over file FileN; its event ID.
    std::int32_t AddClip(double start, double lengthBeats, std::int16_t take = 0, std::int32_t fileN = 1,
                         std::int32_t fadeIn = -1, std::int32_t fadeOut = -1) {
        AudioClipData clip;
        clip.LengthMS = ClampToLong(RoundHalfEven(lengthBeats * 500.0));
        clip.FadeInEndMS = fadeIn;
        clip.FadeOutStartMS = fadeOut;
        clip.Take = take;
        clip.FileN = fileN;
        return CC().GetEvent_ID(CC().AddNewEvent(EventType_AudioClip, start, &clip));
    }
    // The editor reloads the list (as a load does) and places its views.
    void Reload() {
        ed->LoadData_From_CC(false);
        Place();
    }
    void Place() {
        ed->UpdateView();
        for (std::int32_t n = 0; n < ed->WavViewCount(); ++n)
            if (ed->WavView(n).Visible && ed->RecordOfView(n) >= 0) return;
        std::int32_t n = 1;
        for (std::size_t i = 0; i < ed->ClipViews.size(); ++i) {
            const ClipViewRecord& r = ed->ClipViews[i];
            if (r.Used == 0) continue;
            WavViewLogic& v = ed->WavView(n++);
            v.Tag = std::to_string(i);
            v.Move(ed->BeatToX(r.StartTime), r.Take * ed->LanePitch(),
                   ClampToLong(RoundHalfEven(r.LengthBeats * ed->PixelsPerBeat)), ed->LaneHeight);
            v.SetVisible(true);
        }
        for (; n < ed->WavViewCount(); ++n) ed->WavView(n).SetVisible(false);
    }

    std::int32_t RecOf(std::int32_t id) const {
        for (std::size_t i = 0; i < ed->ClipViews.size(); ++i)
            if (ed->ClipViews[i].Used != 0 && ed->ClipViews[i].EventID == id) return static_cast<std::int32_t>(i);
        return -1;
    }
    std::int32_t ViewOf(std::int32_t id) const {
        const std::int32_t r = RecOf(id);
        for (std::int32_t n = 0; n < ed->WavViewCount(); ++n)
            if (ed->WavView(n).Visible && ed->RecordOfView(n) == r) return n;
        return -1;
    }
    // Exactly these clips selected, their views drawn so.
    void Select(const std::vector<std::int32_t>& ids) {
        for (ClipViewRecord& r : ed->ClipViews) r.Selected = 0;
        for (std::int32_t id : ids) ed->ClipViews[static_cast<std::size_t>(RecOf(id))].Selected = -1;
        for (std::int32_t n = 0; n < ed->WavViewCount(); ++n) {
            if (!ed->WavView(n).Visible) continue;
            if (ed->RecordSelected(ed->RecordOfView(n))) ed->WavView(n).ctrlSelect(true);
            else ed->WavView(n).ctrlUnSelect(true);
        }
    }
    std::vector<std::int32_t> Selected() const {
        std::vector<std::int32_t> out;
        for (std::size_t i = 0; i < ed->ClipViews.size(); ++i)
            if (ed->RecordSelected(static_cast<std::int32_t>(i))) out.push_back(ed->ClipViews[i].EventID);
        std::sort(out.begin(), out.end());
        return out;
    }

    const AudioClipData& ClipOf(std::int32_t id) const {
        double start = 0;
        std::int32_t type = -1, got = 0;
        EventData data;
        if (CC().ReadEvent(CC().GetEvent_I(id), start, type, got, data) < 0 || type != EventType_AudioClip)
            throw std::runtime_error("no clip " + std::to_string(id));
        return *std::get<const AudioClipData*>(data);
    }
    double StartOf(std::int32_t id) const {
        double start = 0;
        std::int32_t type = -1, got = 0;
        EventData data;
        if (CC().ReadEvent(CC().GetEvent_I(id), start, type, got, data) < 0) throw std::runtime_error("no event");
        return start;
    }
    struct Clip {
        double start;
        std::int16_t take;
        std::int32_t fileN;
        bool operator==(const Clip&) const = default;
    };
    friend std::ostream& operator<<(std::ostream& os, const Clip& c) {
        return os << "{" << c.start << " take " << c.take << " file " << c.fileN << "}";
    }
    std::vector<Clip> Clips() const {
        std::vector<Clip> out;
        for (std::int32_t s = CC().FirstEventI; s >= 0; s = CC().Get_NextEventI(s)) {
            double start = 0;
            std::int32_t type = -1, id = 0;
            EventData data;
            if (CC().ReadEvent(s, start, type, id, data) < 0 || type != EventType_AudioClip) continue;
            const AudioClipData* c = std::get<const AudioClipData*>(data);
            out.push_back({start, c->Take, c->FileN});
        }
        return out;
    }

    // ---- Gestures on the view of a clip; positions in that view's pixels ----
    void Press(std::int32_t id, double x, double y, std::int32_t button = 1, std::int32_t shift = 0) {
        pressView = ViewOf(id);
        ASSERT_GE(pressView, 0) << "clip " << id << " has no view";
        at = {x, y};
        ed->WavView_MouseDown(pressView, button, shift, x, y);
    }
    void MoveTo(double x, double y) {
        at = {x, y};
        ed->WavView_MouseMove(pressView, 1, 0, x, y);
    }
    // The release and the click that follows it; the views placed again.
    void Release(std::int32_t button = 1, std::int32_t shift = 0) {
        ed->WavView_MouseUp(pressView, button, shift, at[0], at[1]);
        ed->WavView_Click(pressView);
        Place();
    }
    // Press at (x, y), moves through the points, release.
    void Drag(std::int32_t id, double x, double y, std::initializer_list<std::array<double, 2>> moves) {
        Press(id, x, y);
        for (const auto& m : moves) MoveTo(m[0], m[1]);
        Release();
    }

    static std::int32_t Steps() { return UndoModule::UndoCount() + 1; }
    static std::string NewestStep() {
        const UndoClass* step = UndoModule::UndoStep(0);
        return step ? step->Caption : std::string();
    }
    std::vector<std::string> SentWith(int code) const {
        std::vector<std::string> out;
        for (const auto& s : sent)
            if (s.rfind(std::to_string(code) + "(", 0) == 0) out.push_back(s);
        return out;
    }
    std::vector<const ElementState*> Outlines() const {
        std::vector<const ElementState*> out;
        for (std::int32_t i = 0; i < ed->ElementCount(AudioElement::MoveEvShape); ++i)
            if (const ElementState* e = ed->FindElement(AudioElement::MoveEvShape, i); e && e->Visible)
                out.push_back(e);
        return out;
    }

    AudioEditorFactory factory{views.log};
    std::vector<std::string> sent;
    std::int32_t slot = -1;
    std::int32_t channelID = 0;
    TestAudioEditor* ed = nullptr;
    std::int32_t pressView = -1;
    std::array<double, 2> at{};
};

}  // namespace mvr::test
