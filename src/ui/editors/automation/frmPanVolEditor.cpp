/*
 * Puts one automation curve control into a child window of the frame, and builds a separate window
 * that edits a private curve. The control and its window can go in either order: releasing the
 * control runs the host's Released callback, while destroying the window first takes the control
 * out of the global editor tables so that nothing there deletes it again. Size flows from the
 * frame through resizeEvent to Form_Resize, which caps the height and hands the client's width to
 * the control. In the test window the four buttons read the text boxes, change the curve and end
 * in RunUpdateView, which reloads the control and the list.
 */
#include "ui/editors/automation/frmPanVolEditor.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>
#include <cmath>

#include "model/GlobalChannelsManager.h"
#include "platform/numeric/ParseNumber.h"
#include "platform/numeric/Rounding.h"
#include "ui/editors/ReleasedControlWindow.h"
#include "ui/editors/automation/PanVolCtrl.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/KeyPreview.h"
#include "ui/program/WindowRoutines.h"
#include "ui/support/SubWindowTitle.h"

namespace mvr {

namespace {

// The slot that holds `view` lets go of it (the window goes first).
void ReleaseFromSlots(PanVolEditorView* view) {
    // The slots let go with release() rather than reset(), because the control is a child of the
    // window's client widget and Qt deletes it along with the window. A slot that still owned it
    // would delete it a second time.
    for (auto* table : {&OutputPanEditors, &OutputVolumeEditors})
        for (CurveEditorSlot& s : *table)
            if (s.Editor.get() == view) {
                (void)s.Editor.release();
                s.Open = 0;
            }
    for (AudioPanVolSlot& s : AudioPanVolTable) {
        if (s.VolumeEditor.get() == view) {
            (void)s.VolumeEditor.release();
            s.VolumeEditorOpen = 0;
        }
        if (s.PanEditor.get() == view) {
            (void)s.PanEditor.release();
            s.PanEditorOpen = 0;
        }
    }
}

// A text's number, as the test window reads its boxes: 0 for none.
double NumberOf(const QLineEdit* box) { return ParseDecimal(box->text().toStdString()).value_or(0.0); }

}  // namespace

frmPanVolEditor::frmPanVolEditor(QWidget* parent) : QMdiSubWindow(parent) {
    setObjectName(QStringLiteral("frmPanVolEditor"));
    setWindowTitle(QStringLiteral("Volume Map [Midi Channel 1]"));
    setWindowFlags(Qt::SubWindow | Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // This plain widget sits between the frame and the control, so its height tells Form_Resize
    // how much room the frame leaves inside.
    client_ = new QWidget;
    client_->setObjectName(QStringLiteral("frmPanVolEditorClient"));
    setWidget(client_);
    ctrl_ = new PanVolCtrl(client_);
    ctrl_->move(0, 0);
    ctrl_->resize(409, PanVolEditorModel::kControlHeight);
    PanVolCtrl::Host host;
    host.SetCaption = [this](const std::string& Caption) { setWindowTitle(QString::fromStdString(Caption)); };
    host.Show = [this] {
        show();
        // mdiArea() is null for a window that was not added to a frame; it is then shown and
        // raised without being activated there.
        if (QMdiArea* area = mdiArea()) area->setActiveSubWindow(this);
        raise();
    };
    // Released by its slot: the window goes with it.
    host.Released = [this] { CloseWindowOfReleasedControl(this, ctrl_); };
    // The callbacks capture this window, so the destructor has to swap them for an empty Host
    // before the window's parts go.
    ctrl_->SetHost(std::move(host));
    new KeyPreview(this);
    setGeometry(4, 20, 491, 171);
}

frmPanVolEditor::~frmPanVolEditor() {
    // A null pointer means the control went first and its slot has already let go. Otherwise the
    // host is emptied before anything else, so that the control's own deletion, which follows when
    // Qt deletes the window's children, finds no callback into a half-destroyed window.
    if (!ctrl_) return;
    ctrl_->SetHost({});
    ReleaseFromSlots(ctrl_);
    ctrl_ = nullptr;
}

void frmPanVolEditor::closeEvent(QCloseEvent* event) {
    if (ProgramClosing()) {
        QMdiSubWindow::closeEvent(event);
        return;
    }
    // The user's close only hides the window; the curve editor keeps its state.
    event->ignore();
    hide();
}

void frmPanVolEditor::showEvent(QShowEvent* event) {
    QMdiSubWindow::showEvent(event);
    // The height is adjusted on the first showing alone, so a height the user chose later survives
    // hiding and showing again.
    if (openedOnce_) return;
    openedOnce_ = true;
    // The first opening shows the whole control, its bottom rows ("Min",
    // "Left") included, whatever room the style's frame takes. Set once the
    // frame has laid its client out, after this event.
    QTimer::singleShot(0, this, [this] {
        // With the control 169 pixels high, a window of 171 whose frame leaves 140 inside grows by
        // 29 to 200. The timer has this window as its context, so the call is dropped if the
        // window is destroyed first.
        const int inner = contentsRect().height();
        if (isMaximized() || isMinimized() || inner >= PanVolEditorModel::kControlHeight) return;
        resize(width(), height() + PanVolEditorModel::kControlHeight - inner);
    });
}

void frmPanVolEditor::resizeEvent(QResizeEvent* event) {
    QMdiSubWindow::resizeEvent(event);
    RunGuarded(QStringLiteral("the curve window"), [this] { Form_Resize(); });
}

void frmPanVolEditor::Form_Resize() {
    // resizing_ stops the nested resize event that the resize() below raises from entering here
    // again.
    if (!ctrl_ || resizing_ || isMinimized()) return;
    const int inner = client_->height();
    if (inner > PanVolEditorModel::kControlHeight && !isMaximized()) {
        // Never taller than the control: the frame keeps its own part. A
        // maximised window keeps the frame's whole room, over what lies beneath.
        resizing_ = true;
        // A client 200 pixels high in a window of 231 is 31 over the control's 169, so the window
        // shrinks to 200 and the frame's own 31 pixels are kept.
        resize(width(), height() - (inner - PanVolEditorModel::kControlHeight));
        resizing_ = false;
    }
    // The control keeps its full height even in a lower client, which then cuts off its bottom
    // rows instead of squeezing them.
    ctrl_->resize(client_->width(), PanVolEditorModel::kControlHeight);
}

std::unique_ptr<PanVolEditorView> CreatePanVolEditorWindow(QMdiArea* Frame) {
    auto* form = new frmPanVolEditor;
    {
        TitleGivenLast title(form);
        if (Frame) Frame->addSubWindow(form);
        form->hide();
    }
    // The pointer owns the control, not the form. Dropping it deletes the control, and the host's
    // Released callback then takes the form away too.
    return std::unique_ptr<PanVolEditorView>(form->PV_Ctrl1());
}

// --- The test window ----------------------------------------------------------------------------

frmTestPanVol::frmTestPanVol(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmTestPanVol"));
    setWindowTitle(QStringLiteral("Test PanVol"));
    setFixedSize(776, 329);
    const char* captions[4] = {"Add Point", "Delete Point", "UpdateView", "Set Time Pos"};
    for (int i = 0; i < 4; ++i) {
        command_[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        command_[i]->setObjectName(QStringLiteral("Command%1").arg(i + 1));
        command_[i]->setGeometry(8 + i * 100, 8, 92, 24);
    }
    // Places a label at x and its edit box 70 pixels to the right: "New TimePos" at 300 has its
    // box at 370.
    auto box = [this](const char* name, const char* text, const char* label, int x, int y) {
        auto* l = new QLabel(QString::fromLatin1(label), this);
        l->move(x, y);
        auto* e = new QLineEdit(QString::fromLatin1(text), this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(x + 70, y, 60, 20);
        return e;
    };
    text1_[0] = box("Text1_0", "64", "Value", 8, 40);
    text1_[1] = box("Text1_1", "100", "TimePos", 8, 64);
    text2_ = box("Text2", "index", "Index", 150, 40);
    text3_ = box("Text3", "0", "Index", 300, 40);
    text4_ = box("Text4", "100", "New TimePos", 300, 64);
    list1_ = new QListWidget(this);
    list1_->setObjectName(QStringLiteral("List1"));
    list1_->setGeometry(560, 8, 208, 140);
    ctrl_ = new PanVolCtrl(this);
    ctrl_->setObjectName(QStringLiteral("PanVolCtrl1"));
    ctrl_->setGeometry(8, 152, 760, PanVolEditorModel::kControlHeight);
    // The control holds a bare pointer to the curve, so curve_ must not be replaced while the
    // control is in use.
    ctrl_->pv = &Curve();

    ConnectCommand(command_[0], &QPushButton::clicked, this, [this] {
        // The value is rounded half to even (64.5 gives 64, 65.5 gives 66) and held within the
        // integer's range; the time keeps its fraction.
        Curve().Add_Point(NumberOf(text1_[1]), ClampToLong(RoundHalfEven(NumberOf(text1_[0]))));
        RunUpdateView();
    });
    ConnectCommand(command_[1], &QPushButton::clicked, this, [this] {
        const std::int32_t index = ClampToLong(RoundHalfEven(NumberOf(text2_)));
        // An index outside the list changes nothing, though the view is still refreshed.
        if (index >= 0 && index < static_cast<std::int32_t>(Curve().Points().size()))
            Curve().Delete_Point(Curve().Test_GetID_From_I(index), index);
        RunUpdateView();
    });
    ConnectCommand(command_[2], &QPushButton::clicked, this, [this] { RunUpdateView(); });
    ConnectCommand(command_[3], &QPushButton::clicked, this, [this] {
        const std::int32_t index = ClampToLong(RoundHalfEven(NumberOf(text3_)));
        if (index >= 0 && index < static_cast<std::int32_t>(Curve().Points().size()))
            Curve().Set_Point_TimePos(Curve().Test_GetID_From_I(index), NumberOf(text4_), 268435455.0);
        RunUpdateView();
    });
}

frmTestPanVol::~frmTestPanVol() = default;

PanVol_Class& frmTestPanVol::Curve() {
    if (!curve_) curve_ = std::make_unique<PanVol_Class>();
    return *curve_;
}

void frmTestPanVol::RunUpdateView() {
    ctrl_->LoadData_From_Class();
    ctrl_->UpdateView();
    list1_->clear();
    const PanVol_Class& c = Curve();
    std::int32_t n = 0;
    // Follows the next-point links, so the rows come in chain order rather than storage order. A
    // negative index ends the walk, and the count in n ends it after as many rows as there are
    // points, even if the links should form a loop.
    for (std::int32_t i = PanVol_Class::Get_FirstPoint_I(); i >= 0 && n < static_cast<std::int32_t>(c.Points().size());
         i = c.Get_Point_NextI(i), ++n) {
        std::int32_t id = 0, value = 0;
        double time = 0;
        c.Get_Point_Data(i, id, value, time);
        list1_->addItem(QStringLiteral("%1; ID: %2 Val: %3 Timepos: %4").arg(i).arg(id).arg(value).arg(time));
    }
}

}  // namespace mvr
