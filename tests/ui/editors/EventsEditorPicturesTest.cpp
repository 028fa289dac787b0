// Pictures of the events editor window at 100 % and 1000 %, of its Time
// Properties and Volume dialogs, of its context menus (events, the note area,
// bars, the time rule, tempo changes and marks), of the Music Creator event
// dialog (with a stand-in part box and without one) and of the curve windows of
// a volume and a pan curve, written to the build folder (editor-pictures/)
// for a person to look at: every kind of event, an overlaid channel, tempo
// changes, marks, the recording area and the play line. Each picture is checked
// against the drawn items, entries or child widgets it was painted from. The same pictures are written on
// a real X server (Xvfb) by this program run again there; the file names end
// with the platform's name ("-offscreen", "-xcb").

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <cmath>
#include <QMdiArea>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <filesystem>
#include <map>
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
#include "program/dispatcher/DispatcherTestSupport.h"
#include "support/RerunOnXvfb.h"
#include "support/RunAndRead.h"
#include "support/Sanitizers.h"
#include "support/Xvfb.h"
#include "ui/editors/automation/PanVolCtrl.h"
#include "ui/editors/automation/frmPanVolEditor.h"
#include "ui/editors/events/EventsEditorCtrl.h"
#include "ui/editors/events/frmEvEd_MCEventProperties.h"
#include "ui/editors/events/frmEvEd_SetVol.h"
#include "ui/editors/events/frmEvEd_TimePosProperties.h"
#include "ui/editors/events/frmEventsEditor.h"
#include "ui/support/MCPartBox.h"
#include "ui/support/frmContainer.h"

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

// What a shown menu's picture holds on the row of each of its entries: the
// darkest pixel's lightness and the count of pixels that stand out from the
// row's ground, right of the column where a tick goes; and that column itself.
struct MenuRow {
    QString text;
    bool enabled = true;
    bool checked = false;
    int darkest = 255;
    int ink = 0;
    QImage tickColumn;
};
constexpr int kTickColumn = 22;
std::vector<MenuRow> TakeMenu(QMenu* menu, const QString& name) {
    std::vector<MenuRow> rows;
    EXPECT_TRUE(menu->isVisible()) << name.toStdString();
    if (!menu->isVisible()) return rows;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
    menu->setActiveAction(nullptr);  // no entry highlighted under a pointer left there
    const QImage shot = menu->grab().toImage();
    EXPECT_EQ(shot.size(), menu->size());
    EXPECT_TRUE(shot.save(PictureFile(name))) << PictureFile(name).toStdString();
    for (QAction* a : menu->actions()) {
        if (!a->isVisible() || a->isSeparator()) continue;
        const QRect r = menu->actionGeometry(a);
        MenuRow row;
        row.text = a->text();
        row.enabled = a->isEnabled();
        row.checked = a->isChecked();
        // The row's ground: its most frequent colour.
        std::map<QRgb, int> counts;
        for (int x = r.left() + kTickColumn; x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y) ++counts[shot.pixel(x, y)];
        QRgb ground = 0;
        int most = 0;
        for (const auto& [c, n] : counts)
            if (n > most) {
                most = n;
                ground = c;
            }
        const int groundLight = QColor(ground).lightness();
        for (int x = r.left() + kTickColumn; x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const int l = shot.pixelColor(x, y).lightness();
                row.darkest = std::min(row.darkest, l);
                row.ink += std::abs(l - groundLight) > 30;
            }
        row.tickColumn = shot.copy(QRect(r.left(), r.top(), kTickColumn, r.height()));
        rows.push_back(row);
    }
    // Every entry shows its caption.
    for (const MenuRow& row : rows) EXPECT_GT(row.ink, 3) << name.toStdString() << ": " << row.text.toStdString();
    return rows;
}

// Closes the open popups, as a click elsewhere does.
void ClosePopups() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A part box that fills itself with one colour.
class PaintedBox : public QWidget, public MCPartBox {
public:
    static constexpr QRgb kColour = qRgb(40, 160, 90);
    explicit PaintedBox(QWidget* parent) : QWidget(parent) {}
    QWidget* Widget() override { return this; }
    void LoadData(const MCCtrlBlock& b) override { block = b; }
    const MCCtrlBlock& GetDataOffset() const override { return block; }
    void UpdateView() override { update(); }
    void UserControl_Click() override {}
    void UserControl_MouseDown(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void UserControl_MouseMove(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void UserControl_MouseUp(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    // Looks and keys the borrowing dialog does not use.
    void ctrlSelect() override {}
    void ctrlUnSelect() override {}
    void SetKey(std::int32_t, std::int32_t) override {}
    void KeyChanged(std::int32_t, std::int32_t) override {}
    void LoadChordsInKey() override {}
    void IsTemplate(bool) override {}
    MCCtrlBlock block{};

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(kColour)); }
};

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

TEST_F(EventsEditorPictures, TheMenus) {
    Show("100 %", 0, 960);
    EventsEditorCtrl* ctrl = CtrlOf(lead);
    // A label of the kind, in the open note area.
    const QRect container = ctrl->ContainerRect();
    const QRect open = container.adjusted(0, EventsEditorCtrl::kBarRuleTop + EventsEditorCtrl::kBarRuleHeight, 0,
                                          -EventsEditorCtrl::kMarksStripHeight);
    const auto labelOf = [&](std::uint8_t kind) -> QPoint {
        const DrawnList& list = ctrl->Items[DrawnPane::NoteArea];
        for (std::size_t i = 0; i < list.size(); ++i) {
            const DrawnItem& d = list[i];
            if (d.Kind != DrawnKind::EventLabel || ctrl->ViewRecords[d.Tag].Kind != kind) continue;
            const QRect shown = QRect(ctrl->NoteAreaOrigin() + QPoint(d.X, d.Y), QSize(d.W, d.H)) & open;
            if (shown.width() < 6 || shown.height() < 6) continue;
            const QPoint p = shown.topLeft() + QPoint(3, 3);
            if (ctrl->LabelItemAt(p) == static_cast<int>(i)) return p;
        }
        ADD_FAILURE() << "no label of kind " << int(kind);
        return {};
    };
    const auto onItem = [&](DrawnPane pane, DrawnKind kind) -> QPoint {
        for (const DrawnItem& d : ctrl->Items[pane])
            if (d.Kind == kind && d.X > 2 && d.X + 10 < ctrl->ContainerWidth)
                return ctrl->PaneOrigin(pane) + QPoint(d.X + 5, d.Y + 4);
        ADD_FAILURE() << "no item of kind " << int(kind);
        return {};
    };
    struct Case {
        const char* menu;  // the popup's name
        QPoint at;         // where the right click goes
    };
    const Case cases[] = {
        {"PopMnu_Note", labelOf(EventType_Note)},
        {"PopMnu_Qchord", labelOf(EventType_QChord)},
        {"PopMnu_MCEventProp", labelOf(EventType_MCEvent)},
        {"PopMnu_Various", labelOf(EventType_QChord)},  // with a note selected too
        {"PopMnu_PictureRClick", QPoint(container.left() + 520, container.top() + 300)},
        {"PopMnu_BarRClick", onItem(DrawnPane::BarRule, DrawnKind::ChordLabel)},
        {"PopMnu_TimeRuleRClick", ctrl->PaneOrigin(DrawnPane::TimeRule) + QPoint(14 * 30 + 3, 6)},
        {"mnuMarkClickTop", onItem(DrawnPane::MarksStrip, DrawnKind::MarkLabel)},
    };
    std::map<std::string, std::vector<MenuRow>> pictures;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        ClosePopups();
        if (std::string(c.menu) == "PopMnu_Various") {
            // A note and the QChord alone selected: the menu of mixed events, with "Volume".
            ctrl->ViewRecords.ForEachUsed([&](std::int32_t i, const EventViewRecord& r) {
                const bool chosen = r.Kind == EventType_QChord || (r.Kind == EventType_Note && r.StartTime == 12.0);
                if ((r.Selected != 0) != chosen) ctrl->ViewRecords.Edit(i).Selected = chosen ? -1 : 0;
            });
        }
        QCursor::setPos(ctrl->mapToGlobal(c.at));
        QTest::mouseClick(ctrl, Qt::RightButton, {}, c.at);
        QMenu* menu = ctrl->PopupMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->objectName().toStdString(), c.menu);
        pictures[c.menu] = TakeMenu(menu, QStringLiteral("events-menu-") + c.menu);
        EXPECT_FALSE(pictures[c.menu].empty());
        if (std::string(c.menu) != "PopMnu_Note") continue;
        // The note's volume submenu ticks its velocity, 100: the tick shows in
        // its column, which the other entries leave empty.
        QMenu* volume = menu->findChild<QMenu*>("Mnu_SetVol2");
        ASSERT_NE(volume, nullptr);
        volume->popup(menu->mapToGlobal(menu->actionGeometry(volume->menuAction()).topRight()));
        const std::vector<MenuRow> rows = TakeMenu(volume, "events-menu-Mnu_SetVol2");
        const auto ticked = std::find_if(rows.begin(), rows.end(), [](const MenuRow& r) { return r.checked; });
        ASSERT_NE(ticked, rows.end());
        EXPECT_EQ(ticked->text, QStringLiteral("100"));
        for (const MenuRow& r : rows)
            if (!r.checked) { EXPECT_NE(r.tickColumn, ticked->tickColumn) << r.text.toStdString(); }
    }
    // Enabled entries are drawn dark; the bar menu's, disabled without a Music
    // Creator window, are greyed, and read C, Dm, Em, ... in C major.
    int enabledDarkest = 0;
    for (const MenuRow& r : pictures["PopMnu_Note"])
        if (r.enabled) enabledDarkest = std::max(enabledDarkest, r.darkest);
    EXPECT_LT(enabledDarkest, 100);
    ASSERT_GE(pictures["PopMnu_BarRClick"].size(), 7u);
    EXPECT_EQ(pictures["PopMnu_BarRClick"][1].text, QStringLiteral("Dm"));
    for (const MenuRow& r : pictures["PopMnu_BarRClick"]) {
        EXPECT_FALSE(r.enabled) << r.text.toStdString();
        EXPECT_GT(r.darkest, enabledDarkest + 40) << r.text.toStdString();
    }
    // A note with a QChord: "Volume" is offered, drawn as the other entries.
    const auto& various = pictures["PopMnu_Various"];
    const auto volumeRow =
        std::find_if(various.begin(), various.end(), [](const MenuRow& r) { return r.text == "Volume"; });
    ASSERT_NE(volumeRow, various.end());
    EXPECT_TRUE(volumeRow->enabled);
    EXPECT_LT(volumeRow->darkest, 100);
    // A tempo change's label opens the shared tempo menu.
    ClosePopups();
    QTest::mouseClick(ctrl, Qt::RightButton, {}, onItem(DrawnPane::TimeRule, DrawnKind::TempoLabel));
    QMenu* tempo = frmContainer::Instance().Menu(frmContainer::SharedMenu::TempoProperties_Top);
    const std::vector<MenuRow> rows = TakeMenu(tempo, "events-menu-mnuTempoProperties_Top");
    EXPECT_FALSE(rows.empty());
    for (const MenuRow& r : rows)
        if (r.enabled) { EXPECT_LT(r.darkest, 100) << r.text.toStdString(); }
    ClosePopups();
}

TEST_F(EventsEditorPictures, TheMusicCreatorEventDialog) {
    MCPartBoxes() = [](std::int32_t style, QWidget* parent) -> MCPartBox* {
        return style == 3 ? new PaintedBox(parent) : nullptr;
    };
    MCSong.KeyNote = 7;  // G major
    MCSong.KeyMode = 0;
    struct Case {
        const char* name;
        std::int32_t style, note;
        const char* button;
        bool box;
    };
    const Case cases[] = {
        {"mc-event-bass", 3, 7, "G", true},
        {"mc-event-differing-chords", 3, -1, "--", true},
        {"mc-event-without-box", 99, 2, "D", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog goes when it closes.
        QPointer<frmEvEd_MCEventProperties> alive = new frmEvEd_MCEventProperties;
        frmEvEd_MCEventProperties& dialog = *alive;
        dialog.Set_Properties(c.style, c.note, c.note < 0 ? -1 : 0, MCCtrlBlock{});
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.Command1()->text().toStdString(), c.button);
        EXPECT_EQ(dialog.PartBox() != nullptr, c.box);
        const QImage shot = dialog.grab().toImage();
        ASSERT_EQ(shot.size(), dialog.size());
        EXPECT_TRUE(shot.save(PictureFile(c.name))) << PictureFile(c.name).toStdString();
        // The buttons are drawn over the window's ground, the chord's with its caption.
        for (QPushButton* b : {dialog.Command1(), dialog.Command2(), dialog.Command3()}) {
            ASSERT_TRUE(b->isVisible());
            const QRect r(b->mapTo(&dialog, QPoint(0, 0)), b->size());
            EXPECT_EQ(shot.copy(r), b->grab().toImage().convertToFormat(shot.format())) << b->text().toStdString();
        }
        // The caption beside the chord button shows whole, and the button lies right of it.
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty()) continue;
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                << label->text().toStdString();
            const QRect r(label->mapTo(&dialog, QPoint(0, 0)), label->size());
            EXPECT_LE(r.right(), dialog.Command1()->geometry().left()) << label->text().toStdString();
            EXPECT_LE(dialog.Command1()->geometry().right(), dialog.width() - 1);
        }
        // The part area shows the box (moved 22 pixels up), or the window's ground.
        QWidget* area = dialog.Picture1();
        const QPoint middle = area->mapTo(&dialog, QPoint(area->width() / 2, area->height() / 2));
        const QPoint corner = area->mapTo(&dialog, QPoint(2, 2));
        if (c.box) {
            EXPECT_EQ(shot.pixel(middle), PaintedBox::kColour);
            EXPECT_EQ(shot.pixel(corner), PaintedBox::kColour);
        } else {
            EXPECT_NE(shot.pixel(middle), PaintedBox::kColour);
            EXPECT_EQ(shot.pixel(middle), shot.pixel(corner));
        }
        dialog.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
        delete alive.data();
    }
    MCPartBoxes() = nullptr;
}

// The curve windows of an output's volume and pan curves, opened through the
// dispatcher as the channel list opens them, with a channel's notes behind.
class PanVolEditorPictures : public UndoDispatcherTest {
protected:
    void SetUp() override {
        UndoDispatcherTest::SetUp();
        ShowBars = true;
        frame = std::make_unique<QMainWindow>();
        auto* area = new QMdiArea;
        frame->setCentralWidget(area);
        frame->resize(1000, 600);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        InstallEditorWindows(area);
    }
    void TearDown() override {
        ResetGlobalChannels();
        RemoveEditorWindows();
        frame.reset();
        UndoDispatcherTest::TearDown();
    }
    std::unique_ptr<QMainWindow> frame;
};

// A later item whose bounds (a line's grown by its width) hold the point.
bool CoveredAfter(const CurveItemList& items, std::size_t index, QPoint p) {
    for (std::size_t j = index + 1; j < items.size(); ++j) {
        const CurveItem& it = items[j];
        QRect r;
        switch (it.Kind) {
            case CurveItemKind::Handle:
            case CurveItemKind::EndPanel:
            case CurveItemKind::RubberBand: r = QRect(it.X, it.Y, it.W + 1, it.H + 1); break;
            case CurveItemKind::Caption:
            case CurveItemKind::RuleNumber: r = QRect(it.X, it.Y, 40, 16); break;
            default: {
                // A line: within its width and a pixel of the segment between its ends.
                const double dx = it.X2 - it.X, dy = it.Y2 - it.Y, len2 = dx * dx + dy * dy;
                const double t = len2 > 0 ? std::clamp(((p.x() - it.X) * dx + (p.y() - it.Y) * dy) / len2, 0.0, 1.0) : 0.0;
                const double ex = it.X + t * dx - p.x(), ey = it.Y + t * dy - p.y();
                if (std::sqrt(ex * ex + ey * ey) <= it.LineWidth + 1.5) return true;
                continue;
            }
        }
        if (r.contains(p)) return true;
    }
    return false;
}

TEST_F(PanVolEditorPictures, TheVolumeAndPanCurves) {
    const std::int32_t output = 2;
    const std::int32_t channel = NewChannel();
    ChannelClass& cc = CCOf(channel);
    for (const auto& [start, note, length] :
         {std::tuple{1.0, 100, 3.0}, std::tuple{6.0, 70, 2.0}, std::tuple{13.0, 40, 6.0}, std::tuple{22.0, 90, 1.0}}) {
        const NoteData n{static_cast<std::uint8_t>(note), 100, length};
        cc.AddNewEvent(EventType_Note, start, &n, false);
    }
    SongEndTime = 30.0;
    struct Case {
        const char* name;
        bool pan;
        Rgb background, segment;
    };
    const Case cases[] = {
        {"panvol-volume", false, {208, 210, 223}, {99, 105, 114}},
        {"panvol-pan", true, {172, 198, 181}, {0, 128, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendMsg(c.pan ? Msg_OpenPanMap : Msg_OpenVolumeMap, output);
        SendMsg(c.pan ? Msg_ShowChannelInPanMap : Msg_ShowChannelInVolumeMap, output, channel);
        CurveEditorSlot& slot = (c.pan ? OutputPanEditors : OutputVolumeEditors)[output];
        auto* ctrl = dynamic_cast<PanVolCtrl*>(slot.Editor.get());
        ASSERT_NE(ctrl, nullptr);
        auto* window = qobject_cast<frmPanVolEditor*>(EditorFrameOf(ctrl));
        ASSERT_NE(window, nullptr);
        window->setGeometry(10, 10, 720, 171);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        PanVol_Class& curve = (c.pan ? OutputPanMaps : OutputVolumeMaps)[output];
        for (const auto& [t, v] : {std::pair{4.0, 110}, std::pair{10.0, 20}, std::pair{18.0, 64}}) curve.Add_Point(t, v);
        ctrl->LoadData_From_Class();
        ctrl->MapViewPoints[2].Selected = true;
        ctrl->Update_HScrollBar();
        ctrl->UpdateView();
        ctrl->ShowTimeLine(7.5);
        QApplication::processEvents();
        EXPECT_EQ(ctrl->AreaBackground, c.background);
        EXPECT_EQ(ctrl->SegmentColour, c.segment);
        EXPECT_EQ(ctrl->CentreLineVisible, c.pan);

        const QImage shot = window->grab().toImage();
        ASSERT_EQ(shot.size(), window->size());
        EXPECT_TRUE(shot.save(PictureFile(c.name))) << PictureFile(c.name).toStdString();
        const QPoint area = ctrl->mapTo(window, QPoint(0, PanVolEditorModel::kAreaTop));
        const auto at = [&](int x, int y) { return shot.pixelColor(area + QPoint(x, y)); };
        // Every kind of item shows its colour where no later item lies over it.
        std::map<CurveItemKind, int> checked;
        const CurveItemList& items = ctrl->AreaItems;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const CurveItem& it = items[i];
            QPoint probe;
            QColor want;
            switch (it.Kind) {
                case CurveItemKind::Handle:
                    probe = QPoint(it.X + it.W / 2, it.Y + it.H / 2);
                    want = ToQColor(it.Colour);
                    if (it.X >= 0 && !CoveredAfter(items, i, QPoint(it.X, it.Y + it.H / 2))) {
                        EXPECT_EQ(at(it.X, it.Y + it.H / 2), ToQColor(it.Border)) << "handle " << it.Tag;
                    }
                    break;
                case CurveItemKind::EndPanel:
                    probe = QPoint(it.X + 10, it.Y + it.H / 2);
                    want = ToQColor(it.Colour);
                    break;
                case CurveItemKind::Caption:
                case CurveItemKind::RuleNumber:
                case CurveItemKind::RubberBand: continue;
                default: {
                    // A line: a point between its ends, away from them and from later items,
                    // shows its colour; a wide or sloped line's within a pixel or two across.
                    for (int k = 1; k < 8 && probe.isNull(); ++k) {
                        const QPoint p(it.X + (it.X2 - it.X) * k / 8, it.Y + (it.Y2 - it.Y) * k / 8);
                        if (!CoveredAfter(items, i, p) && p.x() >= 2 && p.x() < ctrl->AreaWidth - 2 && p.y() >= 2 &&
                            p.y() < PanVolEditorModel::kAreaHeight - 2)
                            probe = p;
                    }
                    if (probe.isNull()) continue;
                    const int across = it.X != it.X2 && it.Y != it.Y2 ? 2 : it.LineWidth > 1 ? 1 : 0;
                    bool found = false;
                    for (int dx = -across; dx <= across; ++dx)
                        for (int dy = -across; dy <= across; ++dy)
                            found = found || at(probe.x() + dx, probe.y() + dy) == ToQColor(it.Colour);
                    EXPECT_TRUE(found) << "item " << i << " kind " << int(it.Kind) << " at " << probe.x() << ","
                                       << probe.y();
                    ++checked[it.Kind];
                    continue;
                }
            }
            if (probe.isNull() || CoveredAfter(items, i, probe)) continue;
            EXPECT_EQ(at(probe.x(), probe.y()), want) << "item " << i << " kind " << int(it.Kind);
            ++checked[it.Kind];
        }
        for (CurveItemKind k : {CurveItemKind::Segment, CurveItemKind::BarLine, CurveItemKind::NoteLine,
                                CurveItemKind::Handle, CurveItemKind::PlayLine, CurveItemKind::EndPanel})
            EXPECT_GT(checked[k], 0) << "kind " << int(k);
        EXPECT_EQ(checked[CurveItemKind::CentreLine], c.pan ? 1 : 0);
        // The selected point's handle is white, the others their blue.
        int white = 0, blue = 0;
        for (const CurveItem& it : items)
            if (it.Kind == CurveItemKind::Handle) {
                white += it.Colour == PanVolEditorModel::kSelectedHandle;
                blue += it.Colour == PanVolEditorModel::kHandle;
            }
        EXPECT_EQ(white, 1);
        EXPECT_GE(blue, 3);
        // The ground shows where nothing is drawn: left of the first note, under the captions' rows.
        EXPECT_EQ(at(40, 60), ToQColor(c.background));
        // The time rule's ticks.
        const QPoint rule = ctrl->mapTo(window, QPoint(0, 0));
        int ticks = 0;
        for (const CurveItem& it : ctrl->RuleItems)
            if (it.Kind == CurveItemKind::RuleTick && it.X > 0 && it.X < ctrl->RuleWidth) {
                EXPECT_EQ(shot.pixelColor(rule + QPoint(it.X, 18)), ToQColor(it.Colour));
                ++ticks;
            }
        EXPECT_GT(ticks, 2);
        window->hide();
    }
}

// The window opened shorter than its control at 96 DPI, so the bottom caption
// ("Min", "Left") was cut; and a maximised one shrank back to its control's
// height, leaving the events editor beneath it in view.
TEST_F(PanVolEditorPictures, TheCaptionsShowWholeAndAMaximisedWindowCoversTheEditorBeneath) {
    const std::int32_t output = 2;
    const std::int32_t channel = NewChannel();
    frmPanVolEditor* window = nullptr;
    for (bool pan : {false, true}) {
        SCOPED_TRACE(pan ? "pan" : "volume");
        SendMsg(pan ? Msg_OpenPanMap : Msg_OpenVolumeMap, output);
        auto* ctrl = dynamic_cast<PanVolCtrl*>((pan ? OutputPanEditors : OutputVolumeEditors)[output].Editor.get());
        ASSERT_NE(ctrl, nullptr);
        window = qobject_cast<frmPanVolEditor*>(EditorFrameOf(ctrl));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QApplication::processEvents();
        const QFontMetrics fm(ctrl->font());
        int captions = 0;
        for (const CurveItem& it : ctrl->AreaItems) {
            if (it.Kind != CurveItemKind::Caption) continue;
            ++captions;
            const QRect caption(it.X, PanVolEditorModel::kAreaTop + it.Y,
                                fm.horizontalAdvance(QString::fromStdString(it.Caption)), fm.height());
            EXPECT_TRUE(ctrl->visibleRegion().boundingRect().contains(caption)) << it.Caption;
        }
        EXPECT_EQ(captions, 2);
    }

    // Opened again over the channel's events editor, maximised: it comes
    // maximised too and covers the frame, the editor wholly under it (it once
    // shrank to its control's height and left the editor showing below it).
    auto* events = EditorFrameOf(dynamic_cast<EventsEditorCtrl*>(
        ChannelObjects[static_cast<std::size_t>(GetChannelIndex(channel))].EventsEditor.get()));
    ASSERT_NE(events, nullptr);
    window->hide();
    events->showMaximized();
    QApplication::processEvents();
    SendMsg(Msg_OpenPanMap, output);
    QApplication::processEvents();
    ASSERT_TRUE(window->isMaximized());
    const QRect frameArea = window->mdiArea()->viewport()->rect();
    EXPECT_EQ(window->geometry(), frameArea);
    EXPECT_TRUE(window->geometry().contains(events->geometry()));
    EXPECT_TRUE(frame->grab().save(PictureFile("panvol-maximised"))) << PictureFile("panvol-maximised").toStdString();
}

// The same pictures on a real X server (Xvfb), this program run again there on
// the X platform.
TEST(EventsEditorPicturesOnXvfb, TheSamePicturesOnAnXServer) {
    if (QGuiApplication::platformName() != "offscreen") GTEST_SKIP() << "already on an X server";
    if (const std::string why = WhyNotRerunOnXvfb(); !why.empty()) GTEST_SKIP() << why;
    RerunOnXvfb("EventsEditorPictures.*:PanVolEditorPictures.*", 7);
    for (const char* name : {"events-editor-100", "events-editor-1000", "time-properties", "volume",
                             "events-menu-PopMnu_Note", "events-menu-Mnu_SetVol2", "events-menu-PopMnu_BarRClick",
                             "events-menu-PopMnu_TimeRuleRClick", "events-menu-mnuMarkClickTop",
                             "events-menu-mnuTempoProperties_Top", "mc-event-bass", "mc-event-without-box",
                             "panvol-volume", "panvol-pan", "panvol-maximised"}) {
        const QString file = QStringLiteral(MELVORA_PICTURES_DIR) + "/" + name + "-xcb.png";
        EXPECT_FALSE(QImage(file).isNull()) << file.toStdString();
    }
}

}  // namespace
}  // namespace mvr::test
