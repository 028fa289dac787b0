#pragma once
// The audio editor's logic over a real channel: one audio channel in the
// channel table with its own event list, the tempo at 120 BPM (a beat is
// 500 ms), no marks and no recording area, the Music Creator song as a new one.
// The editor is loaded as its window loads it and then given the channel.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/editor/AudioEditorModel.h"
#include "base/NoteNames.h"
#include "base/Settings.h"
#include "input/NotesStuff.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"
#include "musiccreator/engine/MusicCreatorSong.h"

namespace mvr::test {

// The editor, counting its full redraws.
class LanesEditor : public AudioEditorModel {
public:
    int redraws = 0;
    void UpdateView() override {
        ++redraws;
        AudioEditorModel::UpdateView();
    }
};

class LanesTest : public ::testing::Test {
protected:
    static constexpr std::int32_t kChannelID = 77;
    static constexpr std::int32_t kSlot = 3;
    ChannelClass cc;
    LanesEditor ed;

    void SetUp() override {
        ResetAll();
        SongBPM = 120;
        SongEndTime = 200.0;
        InitNoteNames();
        InitChordTypes();
        Global_Notation = 0;
        ChannelRecord& r = ChannelTable[kSlot];
        r.InUse = -1;
        r.IsAudio = -1;
        r.ChannelID = kChannelID;
        ed.Form_Load();
        ed.CC = &cc;
        ed.ChannelID = kChannelID;
        ed.LoadData_From_CC(false);
        ed.UpdateHScrollBar();
        ed.UpdateView();
    }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        ResetGlobalChannels();
        ResetModelGlobals();
        TempoMap.Clear();
        ResetMusicCreatorSong();
        Global_Notation = 0;
    }

    // A clip at Start, LengthMS long, on Take; its event ID.
    std::int32_t AddClip(double Start, std::int32_t LengthMS, std::int16_t Take = 0) {
        AudioClipData clip;
        clip.LengthMS = LengthMS;
        clip.FadeInEndMS = -1;
        clip.FadeOutStartMS = -1;
        clip.Take = Take;
        clip.FileN = 1;
        return cc.GetEvent_ID(cc.AddNewEvent(EventType_AudioClip, Start, &clip));
    }
    void Reload(bool KeepSelection = false) {
        ed.LoadData_From_CC(KeepSelection);
        ed.UpdateView();
    }

    // The clip views shown: record index, left, top, width.
    struct Shown {
        std::int32_t Record, Left, Top, Width;
        bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> ShownViews() {
        std::vector<Shown> out;
        for (std::int32_t n = 0; n < ed.WavViewCount(); ++n) {
            const WavViewLogic& v = ed.WavView(n);
            if (v.Visible) out.push_back({ed.RecordOfView(n), v.Left, v.Top, v.Width});
        }
        return out;
    }
    // The record of event ID, -1 for none.
    std::int32_t RecordOf(std::int32_t ID) const {
        for (std::size_t i = 0; i < ed.ClipViews.size(); ++i)
            if (ed.ClipViews[i].Used != 0 && ed.ClipViews[i].EventID == ID) return static_cast<std::int32_t>(i);
        return -1;
    }
    // The visible elements of an array, by index.
    std::vector<std::int32_t> VisibleOf(AudioElement Kind) const {
        std::vector<std::int32_t> out;
        for (std::int32_t i = 0; i < ed.ElementCount(Kind); ++i)
            if (ed.FindElement(Kind, i)->Visible) out.push_back(i);
        return out;
    }
    std::vector<std::string> CaptionsOf(AudioElement Kind) const {
        std::vector<std::string> out;
        for (const std::int32_t i : VisibleOf(Kind)) out.push_back(ed.FindElement(Kind, i)->Caption);
        return out;
    }
    const ElementState& El(AudioElement Kind, std::int32_t I = 0) const {
        const ElementState* e = ed.FindElement(Kind, I);
        if (!e) throw std::out_of_range("element not loaded");
        return *e;
    }
    // A window whose lane area is Picture1Width pixels wide (outer) and 365 high.
    void ResizeToLaneWidth(std::int32_t Picture1Width) { ed.Form_Resize(Picture1Width + 20, 437); }
};

}  // namespace mvr::test
