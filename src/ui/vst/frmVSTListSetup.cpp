/*
 * Lets the user choose which plug-ins are listed, rename them, and mark those that failed to load
 * for another try. Fill makes one list item per row of VSTListSetupLogic, and the edits then live
 * only in those items. Ok gathers them into choices, applies them and has the menus rebuilt;
 * Cancel just closes, so the edits are dropped. The end is reported once through Closed, with 1
 * after Ok and 2 otherwise, and raised_ guards that.
 */
#include "ui/vst/frmVSTListSetup.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

#include "ui/program/CommandGuard.h"
#include "ui/program/KeyPreview.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {
namespace {

// The window's places, in twips (15 to a pixel).
constexpr int Px(int twips) { return twips / 15; }

// The item's tag: the VST list index of its entry.
constexpr int kTagRole = Qt::UserRole;
// A row whose file could not be loaded (true), and one marked to be probed again.
constexpr int kNotLoadableRole = Qt::UserRole + 1;
// Set from the stored row or by ProbeAgain, and passed on by Ok.
constexpr int kProbeAgainRole = Qt::UserRole + 2;

// Fill sets the role only on rows that could not be loaded. On other rows it is unset and reads as
// false, so they count as checkable.
bool Checkable(const QTreeWidgetItem* item) { return !item->data(0, kNotLoadableRole).toBool(); }

// The tip of a row that could not be loaded: why, and the way to try it again.
QString RowTip(const std::string& why, bool probeAgain) {
    const QString text = QString::fromStdString(why);
    // A row already marked gets the bare text, because RowMenuRequested no longer opens the menu
    // for it.
    return probeAgain ? text : text + QStringLiteral(" (right-click to try it again at the next start)");
}

}  // namespace

frmVSTListSetup::frmVSTListSetup(QWidget* owner, std::function<void()> RebuildListMenus)
    : UnloadingDialog(owner), rebuildListMenus_(std::move(RebuildListMenus)) {
    setObjectName(QStringLiteral("frmVSTListSetup"));
    setWindowTitle(QStringLiteral("VSTs"));

    ListView1_ = new QTreeWidget(this);
    ListView1_->setObjectName(QStringLiteral("ListView1"));
    ListView1_->setGeometry(Px(60), Px(120), Px(5835), Px(3795));
    ListView1_->setColumnCount(3);
    ListView1_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Path")});
    ListView1_->setRootIsDecorated(false);
    ListView1_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt starts no edit by itself; a rename begins only through StartRename, which first checks
    // that the row may be renamed.
    ListView1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1_->header()->setSectionsClickable(true);
    ListView1_->header()->setSortIndicatorShown(false);
    ListView1_->installEventFilter(this);

    Label1_ = new QLabel(
        QStringLiteral("You can uncheck plugins you don't use, to make it easier to browse them."), this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->move(Px(60), Px(4020));
    Label1_->adjustSize();

    const auto button = [this](const char* caption, const char* name, int left, int width) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(Px(left), Px(4320), Px(width), Px(375));
        // With auto-default off, Qt does not turn a focused button into the one Enter presses.
        b->setAutoDefault(false);
        return b;
    };
    Command1_ = button("Check all", "Command1", 60, 915);
    Command2_ = button("Invert selection", "Command2", 1020, 1290);
    CancelButton_ = button("Cancel", "CancelButton", 3360, 1215);
    OKButton_ = button("OK", "OKButton", 4680, 1215);
    // A font wider than the design's keeps each caption whole: a button then
    // grows to the right, into the room before the next one.
    for (QPushButton* b : {Command1_, Command2_})
        b->resize(std::max(b->width(), WidthForText(b, b->text())), b->height());

    // Every control at its place, with the list's left and top margins kept
    // right of the list (or of a wider label) and under the buttons.
    const int width = std::max(Px(60 + 5835 + 60), Label1_->geometry().right() + 1 + Px(60));
    // If the label is the narrower one, the width is 5955 twips or 397 pixels; the height is 4815
    // twips or 321 pixels. The + 1 above is there because QRect's right() is left + width - 1.
    setFixedSize(width, Px(4320 + 375 + 120));

    // Filled before itemChanged is connected below, so building the rows does not look like
    // renaming.
    Fill();

    ConnectCommand(Command1_, &QPushButton::clicked, this, [this] { CheckAll(); });
    ConnectCommand(Command2_, &QPushButton::clicked, this, [this] { InvertSelection(); });
    // A row that could not be loaded: its context menu offers one more probe.
    rowMenu_ = new QMenu(this);
    rowMenu_->setObjectName(QStringLiteral("mnuRow"));
    probeAgain_ = rowMenu_->addAction(QStringLiteral("Try again at the next start"));
    probeAgain_->setObjectName(QStringLiteral("mnuProbeAgain"));
    ListView1_->setContextMenuPolicy(Qt::CustomContextMenu);
    ConnectCommand(ListView1_, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { RowMenuRequested(at); });
    ConnectCommand(probeAgain_, &QAction::triggered, this, [this] { ProbeAgain(); });
    ConnectCommand(OKButton_, &QPushButton::clicked, this, [this] { Ok(); });
    ConnectCommand(CancelButton_, &QPushButton::clicked, this, [this] { Cancel(); });
    ConnectCommand(ListView1_->header(), &QHeaderView::sectionClicked, this,
                   [this](int column) { SortListView(column); });
    ConnectCommand(ListView1_, &QTreeWidget::itemChanged, this,
                   [this](QTreeWidgetItem* item, int column) { RenameEnded(item, column); });
    // Escape reaches the dialog as "Cancel" (its reject), unless an open name
    // edit takes it to end the edit. Typing in that edit runs no hot key.
    new KeyPreview(this, nullptr, nullptr);
}

frmVSTListSetup::~frmVSTListSetup() = default;

void frmVSTListSetup::Fill() {
    // Makes RenameEnded ignore the changes made here, should Fill run with itemChanged connected.
    filling_ = true;
    for (const VSTListSetupRow& row : VSTListSetupLogic::Rows()) {
        auto* item = new QTreeWidgetItem(ListView1_, {QString::fromStdString(row.Name), QString::fromStdString(row.Type),
                                                      QString::fromStdString(row.Path)});
        // Sorting moves the items, so each carries its list index; Ok and RenameEnded identify the
        // plug-in by it and not by its position.
        item->setData(0, kTagRole, row.ListIndex);
        if (!row.Loadable) {
            // Greyed, but selectable: "Try again" acts on it.
            item->setData(0, kNotLoadableRole, true);
            item->setData(0, kProbeAgainRole, row.ProbeAgain);
            item->setFlags(item->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsEditable));
            const QBrush grey = palette().brush(QPalette::Disabled, QPalette::Text);
            for (int c = 0; c < 3; ++c) item->setForeground(c, grey);
            // For a row that could not be loaded the Type column holds the reason, which is why it
            // also serves as the tip.
            for (int c = 0; c < 3; ++c) item->setToolTip(c, RowTip(row.Type, row.ProbeAgain));
            continue;
        }
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        item->setCheckState(0, row.Checked ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = false;
    FitColumns();
}

// The path column is left out: as the last one it takes the remaining width.
void frmVSTListSetup::FitColumns() {
    ListView1_->resizeColumnToContents(0);
    ListView1_->resizeColumnToContents(1);
}

void frmVSTListSetup::CheckAll() {
    for (int i = 0; i < ListView1_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ListView1_->topLevelItem(i);
        // Each changed check raises itemChanged for column 0 and so runs RenameEnded, which then
        // finds a name in place and only fits the columns.
        if (Checkable(item)) item->setCheckState(0, Qt::Checked);
    }
}

void frmVSTListSetup::InvertSelection() {
    for (int i = 0; i < ListView1_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ListView1_->topLevelItem(i);
        if (Checkable(item)) item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

void frmVSTListSetup::RowMenuRequested(const QPoint& at) {
    QTreeWidgetItem* item = ListView1_->itemAt(at);
    // No menu on empty space, on a row that loaded, or on one already marked.
    if (item == nullptr || Checkable(item) || item->data(0, kProbeAgainRole).toBool()) return;
    // ProbeAgain works on the selected row, so the row under the mouse has to be selected before
    // the menu opens.
    ListView1_->setCurrentItem(item);
    rowMenu_->popup(ListView1_->viewport()->mapToGlobal(at));
}

void frmVSTListSetup::ProbeAgain() {
    const QList<QTreeWidgetItem*> selected = ListView1_->selectedItems();
    if (selected.isEmpty() || Checkable(selected.front())) return;
    QTreeWidgetItem* item = selected.front();
    // Only the item is marked here; the mark takes effect through Ok and is lost on Cancel.
    item->setData(0, kProbeAgainRole, true);
    const std::string text = VSTListSetupLogic::ProbeAgainText();
    item->setText(1, QString::fromStdString(text));
    for (int c = 0; c < 3; ++c) item->setToolTip(c, RowTip(text, true));
    FitColumns();
}

void frmVSTListSetup::SortListView(int Column) {
    // One direction is shared by the columns and flips before each sort: after an ascending sort
    // by Name, a click on Path sorts descending. Sorting happens only on a click, so a renamed row
    // stays where it is until the next one.
    order_ = order_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    ListView1_->sortItems(Column, order_);
}

bool frmVSTListSetup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListView1_ && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F2 && !key->isAutoRepeat()) {
            // Qt calls this filter directly and not through ConnectCommand, so the command is
            // guarded here.
            RunGuarded(QStringLiteral("a command of frmVSTListSetup"), [this] { StartRename(); });
            return true;
        }
    }
    return UnloadingDialog::eventFilter(watched, event);
}

void frmVSTListSetup::StartRename() {
    const QList<QTreeWidgetItem*> selected = ListView1_->selectedItems();
    if (selected.isEmpty() || !Checkable(selected.front())) return;
    ListView1_->editItem(selected.front(), 0);
}

void frmVSTListSetup::RenameEnded(QTreeWidgetItem* item, int column) {
    // itemChanged also reports check marks, tips and colours, not just names. Changes in the other
    // columns, such as the text ProbeAgain sets in column 1, end here.
    if (filling_ || item == nullptr || column != 0) return;
    if (item->text(0).isEmpty()) {
        // An emptied name: the plug-in's own name, shown at once.
        const std::string name = VSTListSetupLogic::NameWithoutAlias(item->data(0, kTagRole).toInt());
        // Keeps setText from raising itemChanged and entering this method again. The model's own
        // signals are not blocked, so the view still repaints.
        const QSignalBlocker quiet(ListView1_);
        item->setText(0, QString::fromStdString(name));
    }
    FitColumns();
}

void frmVSTListSetup::Ok() {
    // A second OK after the result was reported does nothing.
    if (raised_) return;
    std::vector<VSTListSetupChoice> choices;
    for (int i = 0; i < ListView1_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ListView1_->topLevelItem(i);
        // A row that could not be loaded never got a check state, so it goes in as unchecked.
        choices.push_back({item->data(0, kTagRole).toInt(), item->text(0).toStdString(),
                           item->checkState(0) == Qt::Checked, item->data(0, kProbeAgainRole).toBool()});
    }
    VSTListSetupLogic::Apply(choices);
    // After Apply, so that the menus are built from the new choices.
    if (rebuildListMenus_) rebuildListMenus_();
    // Set before the signal and close(), so that Closing does not add a 2 to the 1 reported here.
    raised_ = true;
    Q_EMIT Closed(1);
    close();
}

void frmVSTListSetup::Cancel() { close(); }

void frmVSTListSetup::Closing() {
    // A close that did not come from Ok, such as Cancel or Escape, is reported as 2.
    if (!raised_) {
        raised_ = true;
        Q_EMIT Closed(2);
    }
    ReturnToMainWindows();
}

// Without an owner the main window takes its place; if there is none either, the dialog is not
// centred. The outcome arrives through Closed.
frmVSTListSetup* ShowVSTListSetup(QWidget* Owner, std::function<void()> RebuildListMenus) {
    QWidget* owner = Owner != nullptr ? Owner : MainWindowWidget();
    auto* window = new frmVSTListSetup(owner, std::move(RebuildListMenus));
    if (owner != nullptr) {
        const QRect frame = owner->frameGeometry();
        // The size is already fixed by the constructor, so it can be centred before it is shown.
        // Over a 1000 x 800 frame at 0,0 a dialog of 397 x 321 goes to 499 - 198 = 301 and 399 -
        // 160 = 239.
        window->move(frame.center() - window->rect().center());
    }
    window->ShowApplicationModal();
    return window;
}

}  // namespace mvr
