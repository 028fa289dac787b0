/*
 * Lets the user mark channels in a list and hands the marked IDs to the opener. logic_ supplies
 * the rows, and the list shows them in the same order, so an index means the same row in both. Ok
 * stores the marks in logic_ and then raises Closed, whose receiver reads the IDs from the window
 * before it closes. InstallEditorOverlayChooser makes this window the events editor's chooser.
 */
#include "ui/channels/frmSelChannelsView.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>

#include "ui/editors/events/EventsEditorCtrl.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/KeyPreview.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {

frmSelChannelsView::frmSelChannelsView(QWidget* owner, std::int32_t SkipChannelID_)
    : UnloadingDialog(owner), SkipChannelID(SkipChannelID_), logic_(SkipChannelID_) {
    setObjectName(QStringLiteral("frmSelChannelsView"));
    setWindowTitle(QStringLiteral("Visible Channels"));
    List1_ = new QListWidget(this);
    List1_->setObjectName(QStringLiteral("List1"));
    // Each click toggles a row.
    List1_->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const ChooserRow& row : logic_.Rows) List1_->addItem(QString::fromStdString(row.Name));

    const auto button = [this](const char* caption, const char* name) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* ok = button("Ok", "cmdOk");
    QPushButton* cancel = button("Cancel", "cmdCancel");
    QPushButton* all = button("Select all", "cmdSelectAll");
    QPushButton* none = button("Deselect All", "cmdDeselectAll");

    auto* grid = new QGridLayout(this);
    grid->addWidget(List1_, 0, 0, 3, 2);
    grid->addWidget(ok, 0, 2);
    grid->addWidget(cancel, 1, 2);
    grid->addWidget(all, 3, 0);
    grid->addWidget(none, 3, 1);
    grid->setRowStretch(2, 1);
    setFixedSize(304, 254);

    ConnectCommand(ok, &QPushButton::clicked, this, [this] { Ok(); });
    ConnectCommand(cancel, &QPushButton::clicked, this, [this] { close(); });
    ConnectCommand(all, &QPushButton::clicked, this, [this] { List1_->selectAll(); });
    ConnectCommand(none, &QPushButton::clicked, this, [this] { List1_->clearSelection(); });
    // No accept action is given to KeyPreview here, only the one that closes the window.
    new KeyPreview(this, nullptr, [this] { close(); });
}

frmSelChannelsView::~frmSelChannelsView() = default;

void frmSelChannelsView::SelectChannel(std::int32_t ID) {
    // An ID may stand for several rows or none. Rows already selected stay so, which lets callers
    // mark channels one by one.
    for (std::size_t row : logic_.RowsOf(ID)) List1_->item(static_cast<int>(row))->setSelected(true);
}

void frmSelChannelsView::Ok() {
    // One flag per row in list order: with the first and last of three rows marked, Confirm gets
    // true, false, true.
    std::vector<bool> selected;
    for (int i = 0; i < List1_->count(); ++i) selected.push_back(List1_->item(i)->isSelected());
    logic_.Confirm(selected);
    // Confirm has to come first, as receivers read its result from this window. Cancel closes
    // without raising Closed.
    Q_EMIT Closed(1);
    close();
}

void frmSelChannelsView::Closing() { ReturnToMainWindows(); }

frmSelChannelsView* ShowSelChannelsView(std::int32_t SkipChannelID) {
    auto* window = new frmSelChannelsView(MainWindowWidget(), SkipChannelID);
    window->ShowApplicationModal();
    return window;
}

void InstallEditorOverlayChooser() {
    EventsEditorCtrl::OverlayChooser() =
        [](std::int32_t SkipChannelID, const std::vector<std::int32_t>& Marked,
           std::function<void(std::int32_t, const std::vector<std::int32_t>&)> Closed) -> QWidget* {
        frmSelChannelsView* window = ShowSelChannelsView(SkipChannelID);
        for (std::int32_t id : Marked) window->SelectChannel(id);
        // The callback is captured by value, because this connection outlives the chooser call
        // that received it. After a cancel it is not called.
        ConnectCommand(window, &frmSelChannelsView::Closed, window, [window, Closed](int Exitvalue) {
            std::vector<std::int32_t> chosen;
            // TotalSelected serves as the last index and not as a count: 2 reads the IDs at 0, 1
            // and 2, and -1 reads none.
            for (std::int32_t i = 0; i <= window->TotalSelected(); ++i) chosen.push_back(window->GetSelectedID(i));
            if (Closed) Closed(Exitvalue, chosen);
        });
        return window;
    };
}

}  // namespace mvr
