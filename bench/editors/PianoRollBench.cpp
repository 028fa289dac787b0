// The events editor (the piano roll) against the same work without it, each pair
// measured in the same run:
//
// pianoroll_redraw_over_fill_ratio: a full redraw (Update_View, then the
//   control's panes painted into a 1,280 x 720 offscreen image) of a channel of
//   100,000 notes and QChords viewed mid-song at 100 %, overlaid with another
//   channel of 100,000 events, with marks and tempo changes, over a plain
//   QPainter fill of the same image. Goal: 20 or less.
// pianoroll_redraw_scaling_ratio: the same redraw over the same redraw of two
//   channels holding only the events in view. Goal: 1.5 or less.
// pianoroll_move_over_model_ratio: a time move of all events of a channel of
//   20,000, dragged with the mouse on the control (the undo step, the messages
//   through the real dispatcher and the redraw and paint after them), over the
//   same messages sent to a channel without an editor. Goal: 2 or less.
// pianoroll_paste_over_model_ratio: 10,000 events pasted into a channel of
//   100,000 through its editor, over the same Msg_AddEvent sequence sent to a
//   channel without an editor. Goal: 2 or less.
//
// Prints the median of several runs of each, and their ratios.

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/AppPaths_Class.h"
#include "base/NoteNames.h"
#include "input/NotesStuff.h"
#include "model/ChannelClass.h"
#include "model/ClipboardClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "model/TempoChangeClass.h"
#include "model/UndoModule.h"
#include "program/MsgManager.h"
#include "program/Wiring.h"
#include "support/Timing.h"
#include "ui/editors/events/EventsEditorCtrl.h"
#include "ui/editors/events/frmEventsEditor.h"

namespace {

using namespace mvr;
using mvr::bench::Clock;
using mvr::bench::Median;
using mvr::bench::Ms;

constexpr int kSongEvents = 100000;
constexpr int kMoveEvents = 20000;
constexpr int kPasteEvents = 10000;
constexpr double kStep = 0.25;  // beats between events
constexpr int kWidth = 1280, kHeight = 720;
constexpr int kRuns = 7;
constexpr int kRedrawsPerRun = 20;

// One generated event: its kind, start, length, and its row's note.
struct GenEvent {
    std::int32_t Type;
    double Start;
    double Length;
    std::uint8_t Note;
};

// Event k of the editor's own channel: notes, every fourth a QChord.
GenEvent OwnEvent(int k) {
    const auto note = static_cast<std::uint8_t>(40 + (k * 7) % 48);
    const double length = 0.5 + 0.25 * (k % 3);
    return {k % 4 == 3 ? EventType_QChord : EventType_Note, k * kStep, length, note};
}

// Event k of the overlaid channel: notes, QChords, Music Creator events and now
// and then a patch change, off the own channel's beat.
GenEvent OverlayEvent(int k) {
    const auto note = static_cast<std::uint8_t>(45 + (k * 5) % 40);
    const double start = k * kStep + 0.125;
    if (k % 500 == 0) return {EventType_PatchChange, start, 500.0, 0};
    switch (k % 5) {
        case 1: return {EventType_QChord, start, 1.0, note};
        case 3: return {EventType_MCEvent, start, 2.0, static_cast<std::uint8_t>(k % 12)};
        default: return {EventType_Note, start, 0.75, note};
    }
}

void AddGenerated(ChannelClass& cc, const GenEvent& e) {
    switch (e.Type) {
        case EventType_Note: {
            const NoteData n{e.Note, 100, e.Length};
            cc.AddNewEvent(EventType_Note, e.Start, &n);
            return;
        }
        case EventType_QChord: {
            QChordData q;
            q.Count = 3;
            q.SetNameText("C");
            q.Octave = 4;
            q.Length = e.Length;
            q.Root = static_cast<std::uint8_t>(e.Note % 12);
            q.Notes = {e.Note, static_cast<std::uint8_t>(e.Note + 4), static_cast<std::uint8_t>(e.Note + 7), 0, 0, 0};
            q.Volume = 100;
            q.Picking = -1;
            cc.AddNewEvent(EventType_QChord, e.Start, &q);
            return;
        }
        case EventType_MCEvent: {
            MCEventData m;
            m.ChordNote = e.Note;
            m.Length = e.Length;
            m.Style = 3;
            m.Used = -1;
            m.CtrlData[0] = e.Note;
            cc.AddNewEvent(EventType_MCEvent, e.Start, &m);
            return;
        }
        case EventType_PatchChange: cc.AddNewEvent(EventType_PatchChange, e.Start, std::int32_t{5}); return;
        default: return;
    }
}

ChannelClass& CCOf(std::int32_t slot) { return *ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass; }
EventsEditorCtrl* CtrlOf(std::int32_t slot) {
    return dynamic_cast<EventsEditorCtrl*>(ChannelObjects[static_cast<std::size_t>(slot)].EventsEditor.get());
}
std::int32_t IDOf(std::int32_t slot) { return ChannelTable[static_cast<std::size_t>(slot)].ChannelID; }

// A MIDI channel made as a load makes it, with its editor when a factory is installed.
std::int32_t NewChannel(const std::string& name, bool withEditor) {
    ViewFactory* factory = Views().Factory;
    if (!withEditor) Views().Factory = nullptr;
    const std::int32_t slot = AddChannel(GetFreeChannelID(), false, -1, true, name);
    Views().Factory = factory;
    return slot;
}

// The editor's window shown with the control 1,280 x 720 and the view at Beat.
EventsEditorCtrl& ShowAt(std::int32_t slot, double Beat) {
    EventsEditorCtrl& ctrl = *CtrlOf(slot);
    ctrl.LoadData_From_ChannelClass();
    auto* w = qobject_cast<frmEventsEditor*>(EditorFrameOf(&ctrl));
    w->showNormal();
    w->resize(QSize(kWidth, kHeight) + (w->size() - w->Client()->size()));
    QApplication::processEvents();
    ctrl.HScroll1.Value = ctrl.TimeToPixel(Beat);
    ctrl.HScroll1_Change();
    return ctrl;
}

void PaintPanes(EventsEditorCtrl& ctrl, QImage& image) {
    ctrl.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
}

void Print(const char* name, double a, const char* aName, double b, const char* bName) {
    std::printf("%s_%s: %.3f ms\n", name, aName, a);
    std::printf("%s_%s: %.3f ms\n", name, bName, b);
    std::printf("%s_ratio: %.2f x\n", name, b > 0 ? a / b : 0.0);
    std::fflush(stdout);
}

void SendMouse(QWidget& w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(pos), QPointF(w.mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// The redraw figures.
void RedrawFigures() {
    // The view: mid-song, with marks and tempo changes in and out of view.
    const double middle = kSongEvents * kStep / 2;
    for (int i = 0; i < 40; ++i) AddMark(i * 700.0 + (i % 2 ? 0.0 : 10.0), i % 3 ? -1.0 : i * 700.0 + 40.0,
                                        "Mark " + std::to_string(i));
    AddMark(middle + 10.0, middle + 30.0, "In view");
    AddMark(middle + 50.0, -1.0, "Here");
    for (int i = 1; i < 60; ++i) TempoMap.AddTempoChange(i * 400.0, 90 + i % 40);
    TempoMap.AddTempoChange(middle + 20.0, 132);
    TempoMap.AddTempoChange(middle + 60.0, 120);
    Editors_LoadMarks();

    const std::int32_t own = NewChannel("Own", true), over = NewChannel("Overlay", true);
    for (int k = 0; k < kSongEvents; ++k) AddGenerated(CCOf(own), OwnEvent(k));
    for (int k = 0; k < kSongEvents; ++k) AddGenerated(CCOf(over), OverlayEvent(k));
    UpdateSongLength();
    ChannelObjects[static_cast<std::size_t>(own)].EditorSetup.CView_AddChannel(IDOf(over));
    EventsEditorCtrl& full = ShowAt(own, middle);

    // The same view of channels holding only what it shows.
    const auto inView = [&](const GenEvent& e) {
        return full.TimeToPixel(e.Start) <= full.ScrollX + full.NoteAreaWidth() &&
               full.TimeToPixel(e.Start + e.Length) >= full.ScrollX;
    };
    const std::int32_t ownView = NewChannel("Own in view", true), overView = NewChannel("Overlay in view", true);
    int shownOwn = 0, shownOver = 0;
    for (int k = 0; k < kSongEvents; ++k)
        if (inView(OwnEvent(k))) AddGenerated(CCOf(ownView), OwnEvent(k)), ++shownOwn;
    for (int k = 0; k < kSongEvents; ++k)
        if (inView(OverlayEvent(k))) AddGenerated(CCOf(overView), OverlayEvent(k)), ++shownOver;
    ChannelObjects[static_cast<std::size_t>(ownView)].EditorSetup.CView_AddChannel(IDOf(overView));
    EventsEditorCtrl& small = ShowAt(ownView, middle);
    if (small.ScrollX != full.ScrollX) {
        std::fprintf(stderr, "pianoroll: the two views differ (%d, %d)\n", small.ScrollX, full.ScrollX);
        std::exit(1);
    }

    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    const auto redraw = [&](EventsEditorCtrl& ctrl) {
        ctrl.Update_View();
        PaintPanes(ctrl, image);
    };
    const auto fill = [&] {
        QPainter p(&image);
        p.fillRect(image.rect(), Qt::white);
    };
    redraw(full);
    redraw(small);
    std::size_t fullItems = full.Items[DrawnPane::NoteArea].size();
    std::size_t smallItems = small.Items[DrawnPane::NoteArea].size();
    std::printf("pianoroll_view_items: %zu items\n", fullItems);
    if (fullItems != smallItems || shownOwn == 0 || shownOver == 0) {
        std::fprintf(stderr, "pianoroll: the views list %zu and %zu items\n", fullItems, smallItems);
        std::exit(1);
    }

    std::vector<double> fullMs, smallMs, fillMs;
    for (int run = 0; run < kRuns; ++run) {
        auto t0 = Clock::now();
        for (int i = 0; i < kRedrawsPerRun; ++i) redraw(full);
        fullMs.push_back(Ms(Clock::now() - t0) / kRedrawsPerRun);
        t0 = Clock::now();
        for (int i = 0; i < kRedrawsPerRun; ++i) redraw(small);
        smallMs.push_back(Ms(Clock::now() - t0) / kRedrawsPerRun);
        t0 = Clock::now();
        for (int i = 0; i < kRedrawsPerRun; ++i) fill();
        fillMs.push_back(Ms(Clock::now() - t0) / kRedrawsPerRun);
    }
    // The two parts of the full redraw on their own, for reading the figures.
    std::vector<double> updateMs, paintMs;
    for (int run = 0; run < kRuns; ++run) {
        auto t0 = Clock::now();
        for (int i = 0; i < kRedrawsPerRun; ++i) full.Update_View();
        updateMs.push_back(Ms(Clock::now() - t0) / kRedrawsPerRun);
        t0 = Clock::now();
        for (int i = 0; i < kRedrawsPerRun; ++i) PaintPanes(full, image);
        paintMs.push_back(Ms(Clock::now() - t0) / kRedrawsPerRun);
    }
    std::printf("pianoroll_update_view_ms: %.3f ms\n", Median(updateMs));
    std::printf("pianoroll_paint_ms: %.3f ms\n", Median(paintMs));
    Print("pianoroll_redraw_over_fill", Median(fullMs), "redraw_ms", Median(fillMs), "fill_ms");
    Print("pianoroll_redraw_scaling", Median(fullMs), "full_ms", Median(smallMs), "in_view_ms");

    for (std::int32_t slot : {own, over, ownView, overView}) RemoveChannel(IDOf(slot));
    QApplication::processEvents();
}

// The time move figure.
void MoveFigure() {
    const std::int32_t edited = NewChannel("Moved", true), plain = NewChannel("Moved plain", false);
    for (int k = 0; k < kMoveEvents; ++k) {
        AddGenerated(CCOf(edited), OwnEvent(k));
        AddGenerated(CCOf(plain), OwnEvent(k));
    }
    UpdateSongLength();
    EventsEditorCtrl& ctrl = ShowAt(edited, 0.0);
    ctrl.SnapOn = 0;
    ctrl.ViewRecords.ForEachUsed([&](std::int32_t i, const EventViewRecord&) { ctrl.ViewRecords.Edit(i).Selected = -1; });
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    constexpr int kDragPx = 28;
    const double delta = kDragPx * ctrl.CurZoom;
    const std::int32_t plainID = IDOf(plain);

    std::vector<double> editorMs, modelMs;
    for (int run = 0; run < kRuns; ++run) {
        ctrl.Update_View();
        QApplication::processEvents();
        // A label well inside the note area's visible part.
        QPoint at(-1, -1);
        const QRect c = ctrl.ContainerRect();
        for (const DrawnItem& it : ctrl.Items[DrawnPane::NoteArea]) {
            if (it.Kind != DrawnKind::EventLabel || it.W < 10) continue;
            const QPoint p = ctrl.NoteAreaOrigin() + QPoint(it.X + 5, it.Y + 7);
            if (p.x() > 20 && p.x() < c.right() - 100 && p.y() > c.top() + 50 && p.y() < c.bottom() - 40) {
                at = p;
                break;
            }
        }
        if (at.x() < 0) {
            std::fprintf(stderr, "pianoroll: no label to press\n");
            std::exit(1);
        }
        const double before = CCOf(edited).GetEventSlot(CCOf(edited).FirstEventI).StartTime;
        std::vector<std::int32_t> ids;
        CCOf(plain).ForEachEventInOrder([&](std::int32_t, double, std::int32_t, std::int32_t id, const EventData&) {
            ids.push_back(id);
            return true;
        });

        auto t0 = Clock::now();
        SendMouse(ctrl, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        SendMouse(ctrl, QEvent::MouseMove, at + QPoint(16, 0), Qt::NoButton, Qt::LeftButton);
        SendMouse(ctrl, QEvent::MouseMove, at + QPoint(kDragPx, 0), Qt::NoButton, Qt::LeftButton);
        SendMouse(ctrl, QEvent::MouseButtonRelease, at + QPoint(kDragPx, 0), Qt::LeftButton, Qt::NoButton);
        PaintPanes(ctrl, image);
        editorMs.push_back(Ms(Clock::now() - t0));

        t0 = Clock::now();
        for (std::int32_t id : ids) SendMsg(Msg_SetEventStart, plainID, id, std::int16_t{0}, delta);
        SendMsg(Msg_EventStartDone, plainID);
        modelMs.push_back(Ms(Clock::now() - t0));

        const double after = CCOf(edited).GetEventSlot(CCOf(edited).FirstEventI).StartTime;
        if (after != before + delta ||
            CCOf(plain).GetEventSlot(CCOf(plain).FirstEventI).StartTime != after) {
            std::fprintf(stderr, "pianoroll: the move went from %g to %g\n", before, after);
            std::exit(1);
        }
    }
    Print("pianoroll_move_over_model", Median(editorMs), "editor_ms", Median(modelMs), "model_ms");
    for (std::int32_t slot : {edited, plain}) RemoveChannel(IDOf(slot));
    QApplication::processEvents();
}

// The paste figure.
void PasteFigure() {
    const double middle = kSongEvents * kStep / 2;
    const auto fresh = [](const std::string& name, bool withEditor) {
        const std::int32_t slot = NewChannel(name, withEditor);
        for (int k = 0; k < kSongEvents; ++k) AddGenerated(CCOf(slot), OwnEvent(k));
        return slot;
    };
    // The clipboard: the 10,000 events from the view's left edge on.
    {
        const std::int32_t source = fresh("Copied", true);
        UpdateSongLength();
        EventsEditorCtrl& ctrl = ShowAt(source, middle);
        const double left = ctrl.ScrollX * ctrl.CurZoom;
        std::int32_t picked = 0;
        ctrl.ViewRecords.ForEachUsed([&](std::int32_t i, const EventViewRecord& r) {
            if (r.StartTime >= left && picked < kPasteEvents) {
                ctrl.ViewRecords.Edit(i).Selected = -1;
                ++picked;
            }
        });
        ClipboardIndex = 0;
        ctrl.Copy_SelectedEvents_To_Clipboard();
        RemoveChannel(IDOf(source));
        QApplication::processEvents();
    }
    const ClipboardClass& board = *Clipboards[0];
    if (board.CC.GetTotalEvents() + 1 != kPasteEvents) {
        std::fprintf(stderr, "pianoroll: the clipboard holds %d events\n", board.CC.GetTotalEvents() + 1);
        std::exit(1);
    }
    const double offset = middle - board.Get_Events_Starttime_SubVal();

    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> editorMs, modelMs;
    for (int run = 0; run < kRuns; ++run) {
        const std::int32_t edited = fresh("Pasted", true), plain = fresh("Pasted plain", false);
        UpdateSongLength();
        EventsEditorCtrl& ctrl = ShowAt(edited, middle);
        ctrl.Update_View();
        PaintPanes(ctrl, image);
        QApplication::processEvents();
        const std::int32_t plainID = IDOf(plain);

        auto t0 = Clock::now();
        ctrl.Paste_Events_From_Clipboard(middle);
        PaintPanes(ctrl, image);
        editorMs.push_back(Ms(Clock::now() - t0));

        t0 = Clock::now();
        for (std::int32_t i = 0; i <= board.CC.GetTotalEvents(); ++i) {
            double start = 0.0;
            std::int32_t type = -1, id = 0;
            EventData data;
            if (board.CC.ReadEvent(i, start, type, id, data) < 0 || type == EventType_AudioClip) continue;
            SendMsg(Msg_AddEvent, plainID, type, start + offset, MsgArg::FromEventData(data), true);
        }
        SendMsg(Msg_AddEventsDone);
        modelMs.push_back(Ms(Clock::now() - t0));

        const std::int32_t expected = kSongEvents + kPasteEvents;
        if (ctrl.ViewRecords.UsedCount() != expected || CCOf(plain).GetTotalEvents() + 1 != expected) {
            std::fprintf(stderr, "pianoroll: the paste left %d records\n", ctrl.ViewRecords.UsedCount());
            std::exit(1);
        }
        for (std::int32_t slot : {edited, plain}) RemoveChannel(IDOf(slot));
        QApplication::processEvents();
    }
    Print("pianoroll_paste_over_model", Median(editorMs), "editor_ms", Median(modelMs), "model_ms");
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // The undo steps' work files in a folder of the run's own.
    char folder[] = "/tmp/melvora-bench-pianoroll-XXXXXX";
    if (!::mkdtemp(folder)) return 1;
    const std::string paths = std::string(folder) + "/paths.cfg";
    if (FILE* f = std::fopen(paths.c_str(), "w")) {
        std::fprintf(f, "temp = %s\n", folder);
        std::fclose(f);
    }
    if (!AppPaths().LoadPaths(paths, true)) return 1;
    ResetModelGlobals();
    InitOutputChannels();
    CreatePatchLists();
    InitNoteNames();
    InitChordTypes();
    ResetGlobalChannels();
    ResetMsgManager();
    InstallProgramWiring();
    UndoEnabled = true;

    QMainWindow frame;
    auto* area = new QMdiArea;
    frame.setCentralWidget(area);
    frame.resize(1600, 1000);
    frame.show();
    InstallEditorWindows(area);

    // Arguments name the figures to measure (redraw, move, paste); none: all.
    const auto wanted = [&](const char* figure) {
        if (argc < 2) return true;
        for (int i = 1; i < argc; ++i)
            if (std::string(argv[i]) == figure) return true;
        return false;
    };
    if (wanted("redraw")) RedrawFigures();
    if (wanted("move")) MoveFigure();
    if (wanted("paste")) PasteFigure();

    ResetGlobalChannels();
    RemoveEditorWindows();
    std::filesystem::remove_all(folder);
    return 0;
}
