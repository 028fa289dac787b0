/*
 * Runs the modal list in which the user picks an output for a MIDI channel. A mouse release on a
 * row passes through eventFilter to ListMouseUp, which asks logic_ what the clicked column means
 * and opens one of two popups. The popup commands work on the row selected at that moment, change
 * logic_, which holds the row texts and the menu models, and then redraw from it. Ok raises
 * ChannelSelected between taking the output effects off and putting them back, then closes.
 * Closing uses ok_ to decide whether the audio routing still has to be rebuilt.
 */
#include "ui/channels/frmMidiOutChannelSelect.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "model/GlobalChannelsManager.h"
#include "output/OutputFX.h"
#include "output/midiapi.h"
#include "platform/ui/Ui.h"
#include "program/MsgManager.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/KeyPreview.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {
namespace {

// The strings have to be UTF-8, since fromStdString decodes them as such.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// A popup item as its menu model gives it.
void SetItem(QAction* item, const VSTMenuItem& from) {
    item->setText(Q(from.Caption));
    item->setData(Q(from.Tag));
    item->setVisible(from.Visible);
    item->setEnabled(from.Enabled);
}

}  // namespace

// logic_ is a member and so is ready before this body runs, which lets the menus and rows be built
// from it here.
frmMidiOutChannelSelect::frmMidiOutChannelSelect(QWidget* owner) : UnloadingDialog(owner) {
    setObjectName(QStringLiteral("frmMidiOutChannelSelect"));
    setWindowTitle(QStringLiteral("Midi Channels list"));

    ListView1_ = new QTreeWidget(this);
    ListView1_->setObjectName(QStringLiteral("ListView1"));
    ListView1_->setRootIsDecorated(false);
    ListView1_->setColumnCount(4);
    ListView1_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Output"), QStringLiteral("Channel"),
                                 QStringLiteral("Used by")});
    ListView1_->setColumnWidth(0, 150);
    ListView1_->setColumnWidth(1, 120);
    ListView1_->setColumnWidth(2, 60);
    ListView1_->header()->setStretchLastSection(true);
    // Qt delivers an item view's mouse events to its viewport, so the filter has to sit there and
    // not on the tree itself.
    ListView1_->viewport()->installEventFilter(this);

    // The device and the menu entry as the program names them.
    auto* note = new QLabel(QStringLiteral("Output channels greater than 15 are only supported when using %1 as "
                                           "output device (Options -> Output Device setup)")
                                .arg(QString::fromLatin1(kSynthDeviceName)),
                            this);
    note->setObjectName(QStringLiteral("Label1"));
    note->setWordWrap(true);
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    // In a dialog a push button is auto-default unless told otherwise, and would answer Enter
    // whenever it had the focus.
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    // The button stays hidden and is therefore not put in the layout below.
    cancel->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListView1_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(note, 1);
    bottom->addWidget(ok);
    layout->addLayout(bottom);
    setFixedSize(520, 420);

    // The output popup.
    mnuOutputTOP_ = new QMenu(this);
    mnuOutputTOP_->setObjectName(QStringLiteral("mnuOutputTOP"));
    // The index given here must equal the action's position in the popup, because ShowOutputMenu
    // looks items up by position. Separators and the submenu count too: 0 and 1 are commands, 2
    // and 4 separators, 3 the submenu, and 5 the first instrument.
    const auto outputItem = [this](QAction* item, std::int32_t index) {
        item->setObjectName(QStringLiteral("mnuOutput_%1").arg(index));
        ConnectCommand(item, &QAction::triggered, this, [this, index] { OutputCommand(index); });
    };
    outputItem(mnuOutputTOP_->addAction(QStringLiteral("None (use Soundfonts)")), 0);
    outputItem(mnuOutputTOP_->addAction(QStringLiteral("Unload VSTi ()")), 1);
    mnuOutputTOP_->addSeparator()->setObjectName(QStringLiteral("mnuOutput_2"));
    mnuVstList_ = mnuOutputTOP_->addMenu(QStringLiteral("New VSTi"));
    mnuVstList_->setObjectName(QStringLiteral("mnuVstList"));
    mnuVstList_->menuAction()->setObjectName(QStringLiteral("mnuOutput_3"));
    mnuOutputTOP_->addSeparator()->setObjectName(QStringLiteral("mnuOutput_4"));
    // The design's instrument item, never shown.
    QAction* inst1 = mnuOutputTOP_->addAction(QStringLiteral("Inst1"));
    // This action holds the first instrument's position, so ShowOutputMenu reuses it for
    // InstrumentItems[0] and takes its text and visibility from there.
    outputItem(inst1, kOutputMenuFirstInstrument);
    inst1->setVisible(false);

    // The "New VSTi" items, from the loadable instruments.
    for (std::size_t i = 0; i < logic_.NewVSTiItems.size(); ++i) {
        QAction* item = mnuVstList_->addAction(QString());
        item->setObjectName(QStringLiteral("mnuVstList_%1").arg(i));
        SetItem(item, logic_.NewVSTiItems[i]);
        // The index is captured by value and stays the position in NewVSTiItems. The submenu is
        // filled only here, so that list's order must not change while the window is open.
        const auto index = static_cast<std::int32_t>(i);
        ConnectCommand(item, &QAction::triggered, this, [this, index] { NewVSTiCommand(index); });
    }

    // The MIDI channel popup.
    mnuMidiChannelTOP_ = new QMenu(this);
    mnuMidiChannelTOP_->setObjectName(QStringLiteral("mnuMidiChannelTOP"));
    for (int i = 0; i < 16; ++i) {
        // Captions count from 1 but the command gets the zero-based number: the item shown as 10
        // passes 9 to MidiChannelCommand.
        QAction* item = mnuMidiChannelTOP_->addAction(QString::number(i + 1));
        item->setObjectName(QStringLiteral("mnuMidiChannel_%1").arg(i));
        ConnectCommand(item, &QAction::triggered, this, [this, i] { MidiChannelCommand(i); });
    }

    ConnectCommand(ok, &QPushButton::clicked, this, [this] { Ok(); });
    ConnectCommand(cancel, &QPushButton::clicked, this, [this] { close(); });
    new KeyPreview(
        this, [this] { Ok(); }, [this] { close(); });
    ShowRows();
}

frmMidiOutChannelSelect::~frmMidiOutChannelSelect() = default;

void frmMidiOutChannelSelect::ShowRows() {
    // Read before clear(), which deletes the items. On the first call there is no current item,
    // the index is -1 and no row gets selected.
    const int selected = ListView1_->indexOfTopLevelItem(ListView1_->currentItem());
    ListView1_->clear();
    for (std::int32_t o = 0; o < kOutputChannelCount; ++o) {
        // Creating the item with the tree as parent appends it, so row number and output number
        // are the same; ShowRow, SelectOutput and SelectedOutput all depend on that.
        auto* item = new QTreeWidgetItem(ListView1_);
        item->setText(0, QString());
        ShowRow(o);
    }
    if (selected >= 0) SelectOutput(selected);
}

void frmMidiOutChannelSelect::ShowRow(std::int32_t Output) {
    QTreeWidgetItem* item = ListView1_->topLevelItem(Output);
    // topLevelItem gives null for a row that does not exist, so such a number returns before it
    // can index Rows, which has no range check of its own.
    if (!item) return;
    const OutputListRow& row = logic_.Rows[static_cast<std::size_t>(Output)];
    item->setText(0, Q(row.Name));
    item->setText(1, Q(row.Output));
    item->setText(2, Q(row.Channel));
    item->setText(3, Q(row.UsedBy));
}

void frmMidiOutChannelSelect::SelectOutput(std::int32_t Output) {
    QTreeWidgetItem* item = ListView1_->topLevelItem(Output);
    if (!item) return;
    ListView1_->setCurrentItem(item);
    ListView1_->scrollToItem(item);
}

std::int32_t frmMidiOutChannelSelect::SelectedOutput() const {
    QTreeWidgetItem* item = ListView1_->currentItem();
    // Qt keeps the current item apart from the selection, so a row can be current without being
    // selected. Both are required, and -1 tells the callers that there is no output to act on.
    if (!item || !item->isSelected()) return -1;
    return ListView1_->indexOfTopLevelItem(item);
}

bool frmMidiOutChannelSelect::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListView1_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        // The event is passed on to the base class afterwards, so the list still does its own
        // mouse handling.
        RunGuarded(QStringLiteral("frmMidiOutChannelSelect"), [this, at] { ListMouseUp(at); });
    }
    return UnloadingDialog::eventFilter(watched, event);
}

void frmMidiOutChannelSelect::ListMouseUp(const QPoint& At) {
    // Each pair is a column's left edge and width in viewport pixels, the same coordinates as At,
    // so resized columns still match. With the starting widths of 150, 120 and 60, the third
    // column spans 270 to 330 and holds a click at x = 280.
    std::vector<std::pair<std::int32_t, std::int32_t>> columns;
    for (int c = 0; c < ListView1_->columnCount(); ++c)
        columns.emplace_back(ListView1_->header()->sectionViewportPosition(c), ListView1_->header()->sectionSize(c));
    const std::int32_t column = MidiOutChannelSelectLogic::ColumnAt(At.x(), columns);
    const std::int32_t output = SelectedOutput();
    if (output < 0) return;
    const QPoint global = ListView1_->viewport()->mapToGlobal(At);
    switch (logic_.ClickOn(output, column)) {
        case kColumnOutput:
            ShowOutputMenu(global);
            break;
        case kColumnChannel:
            // The enabled states are copied at each opening, since they depend on the current
            // state of logic_ and not on the one at construction.
            for (int i = 0; i < 16; ++i) mnuMidiChannelTOP_->actions()[i]->setEnabled(logic_.MidiChannelsEnabled[static_cast<std::size_t>(i)]);
            mnuMidiChannelTOP_->popup(global);
            break;
        default:
            break;
    }
}

void frmMidiOutChannelSelect::ShowOutputMenu(const QPoint& At) {
    // This list is a copy taken before the loop adds actions. With 6 actions and three
    // instruments, index 5 is reused while 6 and 7 are made; the next opening finds 8 actions and
    // reuses all three, so no action is connected twice.
    const QList<QAction*> items = mnuOutputTOP_->actions();
    QAction* unload = items[1];
    SetItem(unload, logic_.UnloadItem);
    // Items 5 and on: the loaded instruments (made when missing).
    for (std::size_t i = 0; i < logic_.InstrumentItems.size(); ++i) {
        const auto index = kOutputMenuFirstInstrument + static_cast<std::int32_t>(i);
        QAction* item = index < items.size() ? items[index] : nullptr;
        if (!item) {
            item = mnuOutputTOP_->addAction(QString());
            item->setObjectName(QStringLiteral("mnuOutput_%1").arg(index));
            ConnectCommand(item, &QAction::triggered, this, [this, index] { OutputCommand(index); });
        }
        SetItem(item, logic_.InstrumentItems[i]);
    }
    mnuOutputTOP_->popup(At);
}

// Index is the position in the popup. All rows are redrawn, after an error too, while the other
// two commands refresh just their own row.
void frmMidiOutChannelSelect::OutputCommand(std::int32_t Index) {
    const std::int32_t output = SelectedOutput();
    if (output < 0) return;
    const std::string error = logic_.OutputCommand(output, Index);
    if (!error.empty()) ui::ShowError(error);
    ShowRows();
}

void frmMidiOutChannelSelect::NewVSTiCommand(std::int32_t Index) {
    const std::int32_t output = SelectedOutput();
    if (output < 0) return;
    // An empty string means success, and only then is the routing rebuilt. The row is redrawn in
    // both cases.
    const std::string error = logic_.NewVSTiCommand(output, Index);
    if (!error.empty()) {
        ui::ShowError(error);
    } else if (MsgServices().RebuildAudioRouting) {
        MsgServices().RebuildAudioRouting(false, 0);
    }
    ShowRow(output);
}

void frmMidiOutChannelSelect::MidiChannelCommand(std::int32_t Index) {
    const std::int32_t output = SelectedOutput();
    if (output < 0) return;
    logic_.MidiChannelCommand(output, Index);
    ShowRow(output);
}

void frmMidiOutChannelSelect::Ok() {
    const std::int32_t output = SelectedOutput();
    if (output < 0) {
        ui::MsgBox(kSelectMidiChannel);
        return;
    }
    // The result is a count: one change message goes out for each, all with the same ChannelID,
    // and none when it is 0.
    const std::int32_t shared = logic_.ShareNewBindingsFX();
    for (std::int32_t i = 0; i < shared; ++i) SendMsg(Msg_ChannelFXChanged, ChannelID);
    // The effects come off before ChannelSelected lets the receiver move the channel, so that
    // applying them afterwards works from the new assignment.
    RemoveAllOutChannelsFX();
    // Has to be set before close(), as Closing would otherwise treat the window as left without
    // OK.
    ok_ = true;
    Q_EMIT ChannelSelected(output);
    // The effects come back at once rather than at the next playback.
    ApplyAllOutChannelsFX();
    close();
}

void frmMidiOutChannelSelect::Closing() {
    // Bindings made without OK still reach the mixer graph.
    if (!ok_ && logic_.BindingsChanged() && !IsBusy() && MsgServices().RebuildAudioRouting)
        MsgServices().RebuildAudioRouting(false, 0);
    // Input returns to the main windows before FormClosed, so its receivers find them usable.
    ReturnToMainWindows();
    Q_EMIT FormClosed();
}

// Returns while the window is still open, so the caller can connect to its signals. A
// CurrentOutput without a row, such as -1, leaves the list without a selection.
frmMidiOutChannelSelect* ShowMidiOutChannelSelect(std::int32_t ChannelID, std::int32_t CurrentOutput) {
    auto* window = new frmMidiOutChannelSelect(MainWindowWidget());
    window->ChannelID = ChannelID;
    window->ShowApplicationModal();
    window->SelectOutput(CurrentOutput);
    return window;
}

}  // namespace mvr
