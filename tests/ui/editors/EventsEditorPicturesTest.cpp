// Pictures of the events editor window at 100 % and 1000 % and of its Time
// Properties and Volume dialogs, written to the build folder (editor-pictures/)
// for a person to look at: every kind of event, an overlaid channel, tempo
// changes, marks, the recording area and the play line. Each picture is checked
// against the drawn items it was painted from. The same pictures are written on
// a real X server (Xvfb) by this program run again there; the file names end
// with the platform's name ("-offscreen", "-xcb").

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <filesystem>
#include <memory>

#include "base/NoteNames.h"
#include "base/Settings.h"
#include "base/TempoMapReader.h"
#include "input/NotesStuff.h"
#include "model/ChannelClassTestAccess.h"
#include "model/ChannelViewFakes.h"
#include "model/GlobalChannelsManager.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "project/ProjectState.h"
#include "support/RunAndRead.h"
#include "support/Sanitizers.h"
#include "support/Xvfb.h"
#include "ui/editors/events/EventsEditorCtrl.h"
#include "ui/editors/events/frmEvEd_SetVol.h"
#include "ui/editors/events/frmEvEd_TimePosProperties.h"
#include "ui/editors/events/frmEventsEditor.h"

namespace mvr::test {
namespace {

constexpr std::int32_t Bgr(int r, int g, int b) { return r | (g << 8) | (b << 16); }
QColor ToQColor(Rgb c) { return QColor(c.R, c.G, c.B); }
// The not-xor of the play line's pen with what lies under it.
QColor NotXor(QColor pen, QColor under) {
    return QColor(255 - (pen.red() ^ under.red()), 255 - (pen.green() ^ under.green()),
                  255 - (pen.blue() ^ under.blue()));
}

QString PictureFile(const QString& name) {
    const QString dir = QStringLiteral(MELVORA_PICTURES_DIR);
    QDir().mkpath(dir);
    return dir + "/" + name + "-" + QGuiApplication::platformName() + ".png";
}

class EventsEditorPictures : public ChannelTableTest {
protected:
    void SetUp() override {
        ChannelTableTest::SetUp();
        InitNoteNames();
        InitChordTypes();
        ResetMusicCreatorSong();
        Global_Notation = 0;
        Global_EVEd_ViewBeats = true;
        ShowBars = true;
        ShowMCBarNotes = true;
        MarksTable.fill(MarkRecord{});
        previousTempo = InstalledSongTempoMap();
        tempo.Add(8.0, 120);
        tempo.Add(20.0, 96);
        SetSongTempoMap(&tempo);

        frame = std::make_unique<QMainWindow>();
        area = new QMdiArea;
        frame->setCentralWidget(area);
        frame->resize(1200, 800);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        InstallEditorWindows(area);

        pad = AddChannel(GetFreeChannelID(), false, -1, true, "Pad");
        lead = AddChannel(GetFreeChannelID(), false, -1, false, "Lead");
        FillSong();
    }
    void TearDown() override {
        ResetGlobalChannels();
        RemoveEditorWindows();
        frame.reset();
        SetSongTempoMap(previousTempo);
        MarksTable.fill(MarkRecord{});
        ChannelTableTest::TearDown();
    }

    static ChannelClass& CCOf(std::int32_t slot) {
        return *ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass;
    }
    static EventsEditorCtrl* CtrlOf(std::int32_t slot) {
        return dynamic_cast<EventsEditorCtrl*>(ChannelObjects[static_cast<std::size_t>(slot)].EventsEditor.get());
    }
    static void Note(ChannelClass& cc, double start, std::uint8_t note, double length, std::uint8_t velocity = 100) {
        const NoteData n{note, velocity, length};
        cc.AddNewEvent(EventType_Note, start, &n, false);
    }

    // One event of every kind in the lead channel, notes in the pad channel
    // (overlaid), two tempo changes, a point mark and an area mark, the recording
    // area from beat 4 to 28 and the play line at beat 10, over a note.
    void FillSong() {
        ChannelClass& cc = CCOf(lead);
        Note(cc, 0.0, 64, 2.0);
        Note(cc, 2.0, 67, 1.0, 80);
        Note(cc, 4.0, 69, 0.5);
        Note(cc, 9.5, 64, 2.0);  // under the play line
        Note(cc, 12.0, 71, 1.0, 127);
        Note(cc, 14.0, 62, 3.0, 60);
        QChordData q;
        q.Count = 3;
        q.SetNameText("Cmaj");
        q.Length = 3.0;
        q.Root = 0;
        q.Notes = {60, 64, 67, 0, 0, 0};
        q.Volume = 90;
        cc.AddNewEvent(EventType_QChord, 5.0, &q, false);
        for (const auto& [start, root, type, style] : {std::tuple{16.0, 0, 0, 3}, std::tuple{20.0, 2, 1, 1}}) {
            MCEventData m;
            m.ChordNote = static_cast<std::uint8_t>(root);
            m.ChordType = static_cast<std::uint8_t>(type);
            m.Length = 4.0;
            m.Style = static_cast<std::uint8_t>(style);
            m.Used = -1;
            cc.AddNewEvent(EventType_MCEvent, start, &m, false);
        }
        cc.AddNewEvent(EventType_PatchChange, 1.0, std::int32_t{5}, false);
        BlockPayload block{};
        const std::int32_t b = cc.AddNewEvent(EventType_Block, 3.0, &block, false);
        ChannelClassTestAccess::SetBlockName(cc, b, "Reverb hall");

        ChannelClass& other = CCOf(pad);
        Note(other, 1.0, 66, 3.0);
        Note(other, 7.0, 65, 2.0);
        Note(other, 10.5, 68, 4.0);
        ChannelObjects[static_cast<std::size_t>(lead)].EditorSetup.CView_AddChannel(IDOf(pad));

        auto mark = [](std::size_t slot, double start, double end, const char* name, std::int32_t colour) {
            MarksTable[slot] = MarkRecord{-1, start, end, name, colour};
        };
        mark(0, 6.0, -1.0, "Verse", Bgr(255, 255, 160));
        mark(1, 12.0, 18.0, "Chorus", Bgr(160, 224, 255));

        EventsEditorCtrl* ctrl = CtrlOf(lead);
        ctrl->Rec_StartTime = 4.0;
        ctrl->Rec_EndTime = 28.0;
        ctrl->LoadData_From_ChannelClass();
        ctrl->ViewRecords.Edit(ctrl->ViewRecords.FindByID(cc.GetEvent_ID(cc.FirstEventI))).Selected = -1;
        ctrl->LoadMarks();
        UpdateSongLength();
        ctrl->PlayPos_Set(10.0);
    }

    // The editor's window with its client area at this size, at the zoom of
    // the given text, scrolled to song pixel x and note-area pixel y.
    frmEventsEditor* Show(const std::string& zoom, std::int32_t x, std::int32_t y) {
        EventsEditorCtrl* ctrl = CtrlOf(lead);
        auto* w = qobject_cast<frmEventsEditor*>(EditorFrameOf(ctrl));
        w->showNormal();
        const QSize extra = w->size() - w->Client()->size();
        w->resize(QSize(1000, 600) + extra);
        QApplication::processEvents();
        double beatsPerPixel = 0.0;
        for (const auto& z : ctrl->ZoomTable)
            if (z.ZoomText == zoom) beatsPerPixel = z.BeatsPerPixel;
        EXPECT_GT(beatsPerPixel, 0.0) << zoom;
        ctrl->Update_HScrollBar();
        ctrl->CView_ShowEvEditor(beatsPerPixel, x, -y);
        ctrl->PlayPos_Set(10.0);
        EXPECT_EQ(ctrl->ZoomComboText, zoom);
        EXPECT_EQ(ctrl->ScrollX, x);
        EXPECT_EQ(ctrl->NoteAreaTop, -y);
        return w;
    }

    // What the picture of the window shows at a point of the control.
    struct Shot {
        QImage image;
        QPoint offset;  // the control's origin in the picture
        QColor At(int x, int y) const { return image.pixelColor(offset + QPoint(x, y)); }
    };
    Shot Take(frmEventsEditor* w, const QString& name) {
        Shot s;
        s.image = w->grab().toImage();
        s.offset = CtrlOf(lead)->mapTo(w, QPoint(0, 0));
        EXPECT_EQ(s.image.size(), w->size());
        EXPECT_TRUE(s.image.save(PictureFile(name))) << PictureFile(name).toStdString();
        return s;
    }

    // Every event label whose corner inside its border lies in the open note
    // area, under no later label and no marker, shows its colour there; returns
    // the kinds of the records checked.
    std::set<std::uint8_t> CheckLabels(const Shot& shot) {
        EventsEditorCtrl* ctrl = CtrlOf(lead);
        const QRect open(0, EventsEditorCtrl::kToolbarHeight + EventsEditorCtrl::kBarRuleTop +
                                EventsEditorCtrl::kBarRuleHeight,
                         ctrl->ContainerWidth,
                         ctrl->ContainerHeight - EventsEditorCtrl::kBarRuleTop - EventsEditorCtrl::kBarRuleHeight -
                             EventsEditorCtrl::kMarksStripHeight);
        const DrawnList& list = ctrl->Items[DrawnPane::NoteArea];
        std::set<std::uint8_t> kinds;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const DrawnItem& label = list[i];
            if (label.Kind != DrawnKind::EventLabel) continue;
            const QPoint probe = ctrl->NoteAreaOrigin() + QPoint(label.X + 1, label.Y + 1);
            if (!open.contains(probe)) continue;
            bool covered = false;
            for (std::size_t j = i + 1; j < list.size(); ++j)
                if (list[j].Kind == DrawnKind::EventLabel &&
                    QRect(list[j].X, list[j].Y, list[j].W, list[j].H).contains(probe - ctrl->NoteAreaOrigin()))
                    covered = true;
            for (const DrawnItem& m : ctrl->Items[DrawnPane::Container])
                if (probe.x() >= m.X - 1 && probe.x() <= m.X + std::max(m.W, 1)) covered = true;
            if (covered) continue;
            EXPECT_EQ(shot.At(probe.x(), probe.y()), ToQColor(label.Fill)) << label.Tooltip;
            EXPECT_EQ(shot.At(probe.x() - 1, probe.y()), ToQColor(label.Border)) << label.Tooltip;
            kinds.insert(ctrl->ViewRecords[label.Tag].Kind);
        }
        return kinds;
    }

    // The play line crosses the label of the note at 9.5 and stays visible on it.
    void CheckPlayLine(const Shot& shot) {
        EventsEditorCtrl* ctrl = CtrlOf(lead);
        ASSERT_TRUE(ctrl->TimePosLine.Visible);
        EXPECT_EQ(ctrl->TimePosLine.X, ctrl->TimeToViewX(10.0));
        const DrawnItem* under = nullptr;
        for (const DrawnItem& d : ctrl->Items[DrawnPane::NoteArea])
            if (d.Kind == DrawnKind::EventLabel && d.Tooltip == "E4 Vol: 100" &&
                ctrl->ViewRecords[d.Tag].StartTime == 9.5)
                under = &d;
        ASSERT_NE(under, nullptr);
        const int x = ctrl->ContainerRect().left() + ctrl->TimePosLine.X;
        const int y = ctrl->NoteAreaOrigin().y() + under->Y + 2;
        EXPECT_EQ(shot.At(x, y), NotXor(QColor(0, 0, 192), ToQColor(under->Fill)));
        EXPECT_NE(shot.At(x, y), ToQColor(under->Fill));
        EXPECT_EQ(shot.At(x + 1, y), ToQColor(under->Fill));
    }

    // The recording area's markers show their borders where they are listed.
    int CheckRecordingArea(const Shot& shot) {
        EventsEditorCtrl* ctrl = CtrlOf(lead);
        int shown = 0;
        for (const DrawnItem& m : ctrl->Items[DrawnPane::Container]) {
            if (m.Kind != DrawnKind::RecStart && m.Kind != DrawnKind::RecEnd) continue;
            EXPECT_EQ(m.W, 4);
            EXPECT_EQ(m.H, ctrl->ContainerHeight);
            const int y = ctrl->ContainerRect().top() + ctrl->ContainerHeight / 2;
            EXPECT_EQ(shot.At(m.X, y), ToQColor(m.Border));
            ++shown;
        }
        return shown;
    }

    FixedTempoMap tempo{120};
    const TempoMapReader* previousTempo = nullptr;
    std::unique_ptr<QMainWindow> frame;
    QMdiArea* area = nullptr;
    std::int32_t lead = -1, pad = -1;
};

TEST_F(EventsEditorPictures, TheWindowAtOneHundredPercent) {
    // Beats 0 to 70, notes 71 down to 41.
    frmEventsEditor* w = Show("100 %", 0, 960);
    EventsEditorCtrl* ctrl = CtrlOf(lead);
    const Shot shot = Take(w, "events-editor-100");

    // Every kind has its label listed; patch changes and data blocks lie at the
    // note area's top.
    std::set<std::string> captions;
    for (const DrawnItem& d : ctrl->Items[DrawnPane::NoteArea])
        if (d.Kind == DrawnKind::EventLabel) captions.insert(d.Tooltip);
    for (const char* c : {"E4 Vol: 100", "G4 Vol: 80", "Cmaj (4)  Vol: 90", "C", "Dm", "Set Patch : 5",
                          "Set FX: Reverb hall"})
        EXPECT_TRUE(captions.count(c)) << c << " in " << testing::PrintToString(captions);
    const std::set<std::uint8_t> kinds = CheckLabels(shot);
    EXPECT_TRUE(kinds.count(EventType_Note));
    EXPECT_TRUE(kinds.count(EventType_QChord));
    EXPECT_TRUE(kinds.count(EventType_MCEvent));
    // The selected note is white.
    EXPECT_EQ(ctrl->Items[DrawnPane::NoteArea].end() !=
                  std::find_if(ctrl->Items[DrawnPane::NoteArea].begin(), ctrl->Items[DrawnPane::NoteArea].end(),
                               [](const DrawnItem& d) {
                                   return d.Kind == DrawnKind::EventLabel && d.Fill == Rgb{255, 255, 255};
                               }),
              true);
    CheckPlayLine(shot);
    EXPECT_EQ(CheckRecordingArea(shot), 2);

    // The overlaid channel's outlines, in their colour where nothing covers them.
    int outlines = 0;
    for (const DrawnItem& d : ctrl->Items[DrawnPane::NoteArea]) {
        if (d.Kind != DrawnKind::Outline) continue;
        ++outlines;
        EXPECT_EQ(d.Border, EventsEditorModel::kOutlineBorder);
        const QPoint p = ctrl->NoteAreaOrigin() + QPoint(d.X + d.W / 2, d.Y + d.H - 1);
        bool covered = false;
        for (const DrawnItem& l : ctrl->Items[DrawnPane::NoteArea])
            if ((l.Kind == DrawnKind::EventLabel || l.Kind == DrawnKind::Shadow) &&
                QRect(l.X, l.Y, l.W, l.H).contains(p - ctrl->NoteAreaOrigin()))
                covered = true;
        for (const DrawnItem& m : ctrl->Items[DrawnPane::Container])
            if (std::abs(p.x() - m.X) <= 4) covered = true;
        if (!covered) {
            EXPECT_EQ(shot.At(p.x(), p.y()), QColor(124, 146, 175)) << d.X;
            // An outline is its border alone.
            EXPECT_NE(shot.At(p.x(), p.y() - d.H / 2), ToQColor(d.Fill)) << d.X;
        }
    }
    EXPECT_EQ(outlines, 3);

    // The tempo changes: their orange lines in the bar rule, "BPM: ..." beside.
    std::vector<std::string> tempos;
    const QPoint rule = ctrl->PaneOrigin(DrawnPane::TimeRule);
    for (const DrawnItem& d : ctrl->Items[DrawnPane::TimeRule]) {
        if (d.Kind == DrawnKind::TempoLabel) tempos.push_back(d.Caption);
        if (d.Kind == DrawnKind::TempoLine) {
            EXPECT_EQ(shot.At(rule.x() + d.X, rule.y() + d.Y + d.H / 2), QColor(255, 128, 0));
        }
    }
    EXPECT_EQ(tempos, (std::vector<std::string>{"BPM: 120", "BPM: 96"}));

    // The marks: bands in their colours in the strip, with their names.
    std::vector<std::string> marks;
    const QPoint strip = ctrl->PaneOrigin(DrawnPane::MarksStrip);
    for (const DrawnItem& d : ctrl->Items[DrawnPane::MarksStrip]) {
        if (d.Kind == DrawnKind::MarkLabel) marks.push_back(d.Caption);
    }
    int bands = 0;
    const DrawnList& stripItems = ctrl->Items[DrawnPane::MarksStrip];
    for (std::size_t i = 0; i < stripItems.size(); ++i) {
        const DrawnItem& d = stripItems[i];
        if (d.Kind != DrawnKind::MarkBand) continue;
        const QPoint probe(d.X + d.W - 3, d.H / 2);
        bool covered = d.W <= 4;
        for (std::size_t j = i + 1; j < stripItems.size(); ++j)
            if (QRect(stripItems[j].X, stripItems[j].Y, stripItems[j].W, stripItems[j].H).contains(probe))
                covered = true;
        for (const DrawnItem& m : ctrl->Items[DrawnPane::Container])
            if (std::abs(probe.x() - m.X) <= 4) covered = true;
        if (covered) continue;
        EXPECT_EQ(shot.At(strip.x() + probe.x(), strip.y() + probe.y()), ToQColor(d.Fill)) << d.Tag;
        ++bands;
    }
    EXPECT_GE(bands, 1);
    // Over the note area the area mark is its border alone: the rows inside it keep their ground.
    for (const DrawnItem& d : ctrl->Items[DrawnPane::NoteArea]) {
        if (d.Kind != DrawnKind::MarkBand || d.W <= 10) continue;
        const QPoint inside = ctrl->NoteAreaOrigin() + QPoint(d.X + d.W / 2, -ctrl->NoteAreaTop + 300);
        EXPECT_NE(shot.At(inside.x(), inside.y()), ToQColor(d.Fill));
    }
    std::sort(marks.begin(), marks.end());
    EXPECT_EQ(marks, (std::vector<std::string>{"Chorus", "Verse"}));
}

TEST_F(EventsEditorPictures, TheWindowAtOneThousandPercent) {
    // Beats 7.7 to 14.7 at 140 pixels a beat, notes 75 down to 45.
    frmEventsEditor* w = Show("1000 %", 1080, 900);
    EventsEditorCtrl* ctrl = CtrlOf(lead);
    const Shot shot = Take(w, "events-editor-1000");
    const std::set<std::uint8_t> kinds = CheckLabels(shot);
    EXPECT_TRUE(kinds.count(EventType_Note));
    CheckPlayLine(shot);
    // The note at 9.5 of 2 beats: 280 pixels wide, 140 a beat.
    for (const DrawnItem& d : ctrl->Items[DrawnPane::NoteArea])
        if (d.Kind == DrawnKind::EventLabel && ctrl->ViewRecords[d.Tag].StartTime == 9.5) {
            EXPECT_EQ(d.W, 280);
            EXPECT_EQ(d.X, 9.5 * 140 - 1080);
        }
    // Whole-beat lines 2 pixels wide, bar lines 3, eighth lines between.
    std::set<std::int32_t> widths;
    for (const DrawnItem& d : ctrl->Items[DrawnPane::NoteArea])
        if (d.Kind == DrawnKind::BarLine || d.Kind == DrawnKind::BeatLine) widths.insert(d.LineWidth);
    EXPECT_EQ(widths, (std::set<std::int32_t>{1, 2, 3}));
    // The recording area's start lies left of the view; its end right of it.
    EXPECT_EQ(CheckRecordingArea(shot), 0);
    // The tempo change at beat 8, 42 pixels in.
    bool tempoShown = false;
    for (const DrawnItem& d : ctrl->Items[DrawnPane::TimeRule])
        if (d.Kind == DrawnKind::TempoLabel) tempoShown = d.Caption == "BPM: 120" && d.X == 8 * 140 - 1080 + 1;
    EXPECT_TRUE(tempoShown);
}

TEST_F(EventsEditorPictures, BothDialogs) {
    frmEvEd_TimePosProperties time;
    time.Set_LengthValue(2.0);
    time.Set_StartValue(9.5);
    time.show();
    frmEvEd_SetVol volume;
    volume.SetVolume(100);
    volume.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&time));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&volume));
    for (const auto& [name, window] : {std::pair<QString, QWidget*>{"time-properties", &time},
                                       std::pair<QString, QWidget*>{"volume", &volume}}) {
        SCOPED_TRACE(name.toStdString());
        const QImage shot = window->grab().toImage();
        ASSERT_EQ(shot.size(), window->size());
        EXPECT_TRUE(shot.save(PictureFile(name))) << PictureFile(name).toStdString();
        // Each text box shows its text: dark pixels on its light ground.
        for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
            if (!box->isVisible() || box->text().isEmpty()) continue;
            const QRect r(box->mapTo(window, QPoint(0, 0)), box->size());
            int dark = 0;
            for (int x = r.left() + 2; x < r.right() - 2; ++x)
                for (int y = r.top() + 2; y < r.bottom() - 2; ++y) dark += shot.pixelColor(x, y).lightness() < 100;
            EXPECT_GT(dark, 5) << box->objectName().toStdString() << " " << box->text().toStdString();
        }
        // The buttons are drawn over the window's ground.
        for (QPushButton* b : window->findChildren<QPushButton*>()) {
            if (!b->isVisible()) continue;
            const QImage button = b->grab().toImage();
            const QRect r(b->mapTo(window, QPoint(0, 0)), b->size());
            EXPECT_EQ(shot.copy(r), button.convertToFormat(shot.format())) << b->text().toStdString();
        }
    }
    EXPECT_EQ(time.Text2(0)->text(), "3:2.5");
    EXPECT_EQ(time.Text2(1)->text(), "2.0");
    EXPECT_EQ(volume.GetVolume(), 100);
}

// The same pictures on a real X server (Xvfb), this program run again there on
// the X platform.
TEST(EventsEditorPicturesOnXvfb, TheSamePicturesOnAnXServer) {
    if (QGuiApplication::platformName() != "offscreen") GTEST_SKIP() << "already on an X server";
    if (kSanitizerSlowdown > 1) GTEST_SKIP() << "a second run under a sanitizer is too slow";
    if (!XvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwininfo is not installed";
    XvfbDisplay x;
    ASSERT_FALSE(x.Name().empty());
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    int status = -1;
    const std::string out = RunAndRead("cd / && env QT_QPA_PLATFORM=xcb DISPLAY=" + x.Name() + " '" + self +
                                           "' --gtest_filter='EventsEditorPictures.*' 2>&1",
                                       &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 3 tests."), std::string::npos) << out;
    for (const char* name : {"events-editor-100", "events-editor-1000", "time-properties", "volume"}) {
        const QString file = QStringLiteral(MELVORA_PICTURES_DIR) + "/" + name + "-xcb.png";
        EXPECT_FALSE(QImage(file).isNull()) << file.toStdString();
    }
}

}  // namespace
}  // namespace mvr::test
