/*
 * Shows the tutorial list and keeps the chosen tutorial's name for the play button. A new list is
 * stored first, then mirrored in the combo box, whose items carry entry numbers; selecting an item
 * looks its entry up and sets both the description and the name. Playing builds a command line
 * from that name, and closing the panel clears the setting that shows it before the owner's layout
 * callback runs.
 */
#include "ui/main/VideoListPane.h"

#include "ui/program/WindowRoutines.h"

#include <QMouseEvent>
#include <QSignalBlocker>
#include <QUrl>

#include "base/Settings.h"
#include "platform/files/PathUtil.h"
#include "platform/ui/Ui.h"
#include "ui/controls/wbButton.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

namespace {

// A label that runs a command when clicked, under the hand cursor.
class LinkLabel : public QLabel {
public:
    LinkLabel(const QString& text, QWidget* parent, std::function<void()> command)
        : QLabel(text, parent), command_(std::move(command)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release outside the label cancels the click: on a label 154 wide, letting go at x =
        // 200 runs nothing. The object name is read at click time, since it is set only after
        // construction.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            RunGuarded(QStringLiteral("a command of %1").arg(objectName()), command_);
    }

private:
    std::function<void()> command_;
};

controls::wbButton* NewButton(QWidget* parent, const char* name, const char* caption, QRect place) {
    auto* b = new controls::wbButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->SetCaption(QString::fromLatin1(caption));
    b->setGeometry(place);
    return b;
}

}  // namespace

VideoListPane::VideoListPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Picture_VideoList"));
    setFixedSize(230, 113);
    auto* caption = new QLabel(QStringLiteral("Video tutorials"), this);
    caption->setObjectName(QStringLiteral("LabelVideoTutorials"));
    caption->setGeometry(4, 3, 180, 16);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    wbButton3_ = NewButton(this, "wbButton3", "X", QRect(208, 2, 18, 18));
    combo3_ = new QComboBox(this);
    combo3_->setObjectName(QStringLiteral("Combo3"));
    combo3_->setGeometry(4, 22, 222, 22);
    label20_ = new QLabel(QStringLiteral("..."), this);
    label20_->setObjectName(QStringLiteral("Label20"));
    label20_->setGeometry(4, 46, 222, 40);
    label20_->setWordWrap(true);
    label20_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    wbButton4_ = NewButton(this, "wbButton4", "Play", QRect(4, 89, 60, 20));
    label16_ = new LinkLabel(QStringLiteral("Download more videos"), this, [this] { Label16_Click(); });
    label16_->setObjectName(QStringLiteral("Label16"));
    label16_->setGeometry(72, 91, 154, 16);
    QFont underlined = label16_->font();
    underlined.setUnderline(true);
    label16_->setFont(underlined);

    ConnectCommand(combo3_, &QComboBox::currentIndexChanged, this, [this] { Combo3_Click(); });
    ConnectCommand(wbButton4_, &controls::wbButton::Click, this, [this] { wbButton4_Click(); });
    ConnectCommand(wbButton3_, &controls::wbButton::Click, this, [this] { wbButton3_Click(); });
}

void VideoListPane::SetVideoList(VideoList List) {
    // The list must be in place before any selection, because Combo3_Click reads its entries
    // through list_.
    list_ = std::move(List);
    {
        // A list made non-empty would select its first item by itself.
        const QSignalBlocker quiet(combo3_);
        combo3_->clear();
        for (const VideoListItem& item : list_.Items)
            combo3_->addItem(QString::fromStdString(item.Title), item.EntryN);
        // With no item current, selecting item 0 below still counts as a change and runs
        // Combo3_Click.
        combo3_->setCurrentIndex(-1);
    }
    if (list_.SelectedItem >= 0) combo3_->setCurrentIndex(list_.SelectedItem);  // runs Combo3_Click
}

void VideoListPane::Combo3_Click() {
    if (combo3_->currentIndex() < 0) return;
    bool ok = false;
    const int n = combo3_->currentData().toInt(&ok);
    // Entry numbers start at 1: with four elements in Entries, 1 to 3 are accepted and element 0
    // is never shown. A number out of range leaves the former description and name in place.
    if (!ok || n < 1 || static_cast<std::size_t>(n) >= list_.Entries.size()) return;
    const VideoListEntry& e = list_.Entries[static_cast<std::size_t>(n)];
    label20_->setText(QString::fromStdString(e.Description));
    label20Tag_ = e.Name;
}

void VideoListPane::wbButton4_Click() {
    const std::string folder = fs::ProgramFolder();
    const std::string player = fs::Join(folder, "Lumetra");
    // A chosen name of "intro" gives videos/intro.videodemo under the program folder.
    const std::string script = fs::Join(fs::Join(folder, "videos"), label20Tag_ + ".videodemo");
    // Both quoted: the script's path is one argument whatever blanks it holds.
    StartDetached("\"" + player + "\" \"" + script + "\"");
}

void VideoListPane::wbButton3_Click() {
    hide();
    Global_ShowVideoList = 0;
    // Runs after hide(), so a layout that asks which panels are visible finds this one gone. The
    // callback may be unset, and calling an empty std::function would throw.
    if (Picture1_Resize) Picture1_Resize();
}

void VideoListPane::Label16_Click() {
    const std::string page = fs::Resolve(fs::Join(fs::ProgramFolder(), kMoreVideosPage));
    // The local path is turned into a file URL, which also takes care of blanks and drive letters
    // in it.
    ui::Ui().OpenExternal(QUrl::fromLocalFile(QString::fromStdString(page)).toString().toStdString());
}

}  // namespace mvr
