/*
 * Builds a test window around an events editor and ties some of its buttons to short trials. The
 * editor and the storage check work on one ChannelClass that the window owns: CC() makes it on
 * first use, which is already in the constructor, and hands out the same object afterwards. The
 * MIDI importer is a separate object, made when first needed.
 */
#include "ui/channels/frmTestChannelClass.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "base/AppPaths_Class.h"
#include "model/QChordStorageCheck.h"
#include "platform/files/PathUtil.h"
#include "platform/time/Clock.h"
#include "platform/ui/Ui.h"
#include "project/MidiImport_Class.h"
#include "project/ProjectState.h"
#include "ui/editors/events/EventsEditorCtrl.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

frmTestChannelClass::frmTestChannelClass(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmTestChannelClass"));
    setWindowTitle(QStringLiteral("Channel Class Test"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* grid = new QGridLayout(this);
    // The editor shows the window's own event list.
    editor_ = new EventsEditorCtrl(this);
    editor_->setMinimumSize(420, 200);
    // This call to CC() creates the list. cc_ owns it and is not replaced later, so the editor's
    // pointer never needs renewing.
    editor_->CC = &CC();
    grid->addWidget(editor_, 0, 0, 1, 4);

    // The position in this table decides both the object name and the action: index 2, "Load
    // data", becomes Command3 and is connected below as buttons[2]. A caption put in the middle
    // would shift the connections after it.
    const char* const captions[16] = {"Add",
                                      "Delete",
                                      "Load data",
                                      "Sort and Refresh",
                                      "Test FXConfig add",
                                      "Probar Copia de Qchords en Channel Class",
                                      "Prueba Random",
                                      "Test Channel rec",
                                      "Probar Mensaje AddRecMode",
                                      "Rec",
                                      "Stop",
                                      "Set Start  pos",
                                      "Set End pos",
                                      "Test cc.resort",
                                      "Test get vlength",
                                      "Test export"};
    QPushButton* buttons[16];
    for (int i = 0; i < 16; ++i) {
        buttons[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        buttons[i]->setObjectName(QStringLiteral("Command%1").arg(i + 1));
        // Four to a row from row 1 on: i = 5 lands in row 2, column 1.
        grid->addWidget(buttons[i], 1 + i / 4, i % 4);
    }
    const char* const texts[3] = {"20", "20", "-2147483648"};
    const char* const labels[7] = {"StartTime:", "NoteN:", "NoteN:", "ID:", "Start Time:", "6Id:", "Label5"};
    // Seven labels take rows 5 and 6, so i = 4 starts row 6. The text boxes, lists and shapes
    // follow in rows 7, 8 and 9.
    for (int i = 0; i < 7; ++i) grid->addWidget(new QLabel(QString::fromLatin1(labels[i]), this), 5 + i / 4, i % 4);
    for (int i = 0; i < 3; ++i) {
        auto* box = new QLineEdit(QString::fromLatin1(texts[i]), this);
        box->setObjectName(QStringLiteral("Text1_%1").arg(i));
        grid->addWidget(box, 7, i);
    }
    for (int i = 0; i < 3; ++i) {
        auto* list = new QListWidget(this);
        list->setObjectName(QStringLiteral("List%1").arg(i + 1));
        list->setFixedHeight(60);
        grid->addWidget(list, 8, i);
    }
    auto* shapes = new QHBoxLayout;
    for (int i = 0; i < 12; ++i) {
        auto* shape = new QFrame(this);
        shape->setObjectName(QStringLiteral("Shape1_%1").arg(i));
        shape->setFrameShape(QFrame::Box);
        shape->setFixedSize(8, 8);
        shapes->addWidget(shape);
    }
    grid->addLayout(shapes, 9, 0, 1, 4);

    ConnectCommand(buttons[2], &QPushButton::clicked, this, [this] { LoadData(); });
    ConnectCommand(buttons[5], &QPushButton::clicked, this, [this] { QChordCopyTest(); });
    ConnectCommand(buttons[14], &QPushButton::clicked, this, [this] { ImportTest(); });
    ConnectCommand(buttons[15], &QPushButton::clicked, this, [] { (void)clock::MonotonicMs(); });
    // Comes last because the size hint is worked out from everything already in the grid.
    setFixedSize(sizeHint());
}

// Defined here and not in the header, where MidiImport_Class is only declared: unique_ptr needs
// the complete type to delete it.
frmTestChannelClass::~frmTestChannelClass() = default;

ChannelClass& frmTestChannelClass::CC() {
    if (!cc_) cc_ = std::make_unique<ChannelClass>();
    return *cc_;
}

void frmTestChannelClass::LoadData() {
    // The editor takes in the list first, so that the view is updated from the new data.
    editor_->LoadData_From_ChannelClass();
    editor_->Update_View();
}

void frmTestChannelClass::QChordCopyTest() {
    ui::MsgBox("49");
    // The check runs on the same list the editor points to, not on a copy.
    const std::int32_t differing = RunQChordStorageCheck(CC());
    ui::MsgBox(std::to_string(differing));
}

void frmTestChannelClass::ImportTest() {
    // Made at the first import and kept for the next ones, while texts is new on each run and is
    // dropped on return.
    if (!import_) import_ = std::make_unique<MidiImport_Class>();
    ProjectInfoRecord texts;
    import_->ImportMidi(fs::Join(AppPaths().GetPath("temp"), "temp.mid"), texts);
}

}  // namespace mvr
