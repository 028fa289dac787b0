#pragma once
// The audio editor's windows under the program's own wiring: a clean project
// with its projects audio folder, the main window's frame (a shown main window
// with an MDI area) where the view factory makes the editors, audio channels
// added through the dispatcher, and clips made from generated WAV files by the
// program's own import (so their overviews exist as a recording leaves them).

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioFiles.h"
#include "audio/ClipFileOps.h"
#include "audio/WavTestFiles.h"
#include "input/KeyAccessTable.h"
#include "model/ClipboardClass.h"
#include "project/ProjectTestSupport.h"
#include "ui/audio/WavViewCtrl.h"
#include "ui/audio/frmAudioEditor.h"
#include "ui/editors/events/frmEventsEditor.h"
#include "ui/program/WindowRoutines.h"

namespace mvr::test {

// One tick of a running timer, as its interval's end gives it.
inline void Fire(QTimer* timer) {
    ASSERT_TRUE(timer->isActive()) << timer->objectName().toStdString();
    QTimerEvent tick(timer->timerId());
    QCoreApplication::sendEvent(timer, &tick);
}

// 16-bit samples of a sine at Hz, at 44,100 Hz, Ms long, at Level of full
// scale; with Swells, its level swells and falls that many times (down to a
// tenth of Level), so that its overview shows a shape.
inline std::string ToneBytes(std::int32_t Ms, double Hz = 440.0, double Level = 0.5, int Channels = 1,
                             int Swells = 0) {
    std::vector<std::int16_t> samples;
    const std::size_t frames = static_cast<std::size_t>(Ms) * 441 / 10;
    for (std::size_t k = 0; k < frames; ++k) {
        const double envelope =
            Swells > 0 ? 0.1 + 0.9 * std::abs(std::sin(M_PI * Swells * static_cast<double>(k) / frames)) : 1.0;
        const auto v = static_cast<std::int16_t>(
            std::lround(envelope * Level * 32767.0 * std::sin(2.0 * M_PI * Hz * k / 44100.0)));
        for (int c = 0; c < Channels; ++c) samples.push_back(v);
    }
    return PcmBytes(samples);
}

class AudioEditorWindowTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        ResetClipboards();
        frame = std::make_unique<QMainWindow>();
        area = new QMdiArea;
        frame->setCentralWidget(area);
        frame->resize(1100, 800);
        frame->show();
        InstallEditorWindows(area);
        InstallAudioEditorMaker(CreateAudioEditorWindow);
        KeyAccessRequest = KeyAccessRequestRecord{};
    }
    void TearDown() override {
        ClosePopups();
        ResetGlobalChannels();
        RemoveEditorWindows();
        InstallAudioEditorMaker(nullptr);
        frame.reset();
        ResetClipboards();
        ProjectTest::TearDown();
    }

    static void ClosePopups() {
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // An audio channel added as the channel list adds one (shown unless hidden); its ID.
    std::int32_t NewAudioChannel(const std::string& name = "", bool hidden = false) {
        const std::int32_t id = SendMsg(Msg_AddChannel, true, false, hidden, MsgArg(), 0);
        if (!name.empty()) SendMsg(Msg_SetChannelName, id, name);
        return id;
    }
    static frmAudioEditor* EditorOf(std::int32_t id) {
        const std::int32_t slot = GetChannelIndex(id);
        if (slot < 0) return nullptr;
        return dynamic_cast<frmAudioEditor*>(ChannelObjects[static_cast<std::size_t>(slot)].AudioEditor.get());
    }
    static frmAudioEditorFrame* FrameOf(std::int32_t id) {
        frmAudioEditor* e = EditorOf(id);
        return e ? dynamic_cast<frmAudioEditorFrame*>(EditorFrameOf(e)) : nullptr;
    }
    // The frame sized so that the editor's client area is w x h.
    static void SetClient(frmAudioEditor* e, int w, int h) {
        QWidget* f = EditorFrameOf(e);
        const QSize extra = f->size() - e->size();
        f->resize(QSize(w, h) + extra);
        QApplication::processEvents();
    }

    // A project audio file of a tone, imported as the import command does; its number.
    std::int32_t ToneFile(std::int32_t Ms, int Channels = 1, double Level = 0.5, int Swells = 0) {
        WavLayout l;
        l.Channels = static_cast<std::uint16_t>(Channels);
        const std::string source =
            dir.Write("tone" + std::to_string(++tones) + ".wav", WavFileBytes(l, ToneBytes(Ms, 440.0, Level, Channels, Swells)));
        std::int32_t fileN = 0, lengthMS = 0;
        EXPECT_TRUE(Import_WavFile(source, fileN, lengthMS));
        EXPECT_EQ(lengthMS, Ms);
        return fileN;
    }
    // A clip of the channel, added as a recording or an import adds one; its event ID.
    std::int32_t AddClip(std::int32_t channelID, double start, std::int16_t take, std::int32_t fileN,
                         std::int32_t lengthMS, std::int32_t fadeIn = -1, std::int32_t fadeOut = -1) {
        AudioClipData c;
        c.LengthMS = lengthMS;
        c.FadeInEndMS = fadeIn;
        c.FadeOutStartMS = fadeOut;
        c.Take = take;
        c.FileN = fileN;
        ChannelClass& cc = CCOf(channelID);
        const std::vector<std::int32_t> before = EventIDs(cc);
        SendMsg(Msg_AddEvent, channelID, EventType_AudioClip, start, &c);
        SendMsg(Msg_AddEventsDone, channelID);
        const std::vector<std::int32_t> after = EventIDs(cc);
        EXPECT_EQ(after.size(), before.size() + 1);
        for (std::int32_t id : after)
            if (std::find(before.begin(), before.end(), id) == before.end()) return id;
        return 0;
    }
    static ChannelClass& CCOf(std::int32_t id) {
        return *ChannelObjects[static_cast<std::size_t>(GetChannelIndex(id))].ChannelClass;
    }
    // The IDs of the list's events, in start order.
    static std::vector<std::int32_t> EventIDs(const ChannelClass& cc) {
        std::vector<std::int32_t> ids;
        for (std::int32_t i = cc.FirstEventI; cc.ValidEventI(i); i = cc.Get_NextEventI(i))
            ids.push_back(cc.GetEvent_ID(i));
        return ids;
    }
    // The record of a clip in the editor, -1 when none.
    static std::int32_t RecordOf(const frmAudioEditor* e, std::int32_t eventID) {
        for (std::size_t i = 0; i < e->ClipViews.size(); ++i)
            if (e->ClipViews[i].Used != 0 && e->ClipViews[i].EventID == eventID) return static_cast<std::int32_t>(i);
        return -1;
    }
    // The clip view widget showing a clip (visible), nullptr when none.
    static WavViewCtrl* ViewOf(const frmAudioEditor* e, std::int32_t eventID) {
        const std::int32_t r = RecordOf(e, eventID);
        for (std::int32_t n = 0; n < e->WavViewCount(); ++n)
            if (e->RecordOfView(n) == r && e->WavViewWidget(n) && e->WavViewWidget(n)->isVisible())
                return e->WavViewWidget(n);
        return nullptr;
    }

    std::unique_ptr<QMainWindow> frame;
    QMdiArea* area = nullptr;
    int tones = 0;
};

}  // namespace mvr::test
