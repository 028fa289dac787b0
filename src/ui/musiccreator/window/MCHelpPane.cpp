/*
 * Builds a pane with a topic list and a page browser and keeps the two in step. A chosen row
 * becomes a file name through helpFiles_, whose entries match the list's rows by index, and goes
 * to the browser. When the browser's source changes, DocumentComplete records the address in
 * shown_ and selects the matching row. Later requests are compared with shown_, so the page on
 * display is not sent again.
 */
#include "ui/musiccreator/window/MCHelpPane.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "base/Settings.h"
#include "musiccreator/window/MCHelpIndex.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "ui/controls/wbButton.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

namespace {

// The address as a path for a local page, else as written.
std::string AddressText(const QUrl& Address) {
    return (Address.isLocalFile() ? Address.toLocalFile() : Address.toString()).toStdString();
}

}  // namespace

MCHelpPane::MCHelpPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MCHelpPane"));
    caption_ = new QLabel(QStringLiteral("Help"), this);
    caption_->setObjectName(QStringLiteral("Label13"));
    QFont bold = caption_->font();
    bold.setBold(true);
    caption_->setFont(bold);
    Combo5_ = new QComboBox(this);
    Combo5_->setObjectName(QStringLiteral("Combo5"));
    Combo5_->setPlaceholderText(QStringLiteral("Topics"));
    Combo5_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Combo5_->setMinimumContentsLength(12);
    wbButton5_ = new controls::wbButton(this);
    wbButton5_->setObjectName(QStringLiteral("wbButton5"));
    wbButton5_->SetCaption(QStringLiteral("X"));
    wbButton5_->setFixedSize(17, 17);
    WebBrowser1_ = new QTextBrowser(this);
    WebBrowser1_->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1_->setOpenExternalLinks(true);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(caption_);
    top->addStretch(1);
    top->addWidget(Combo5_);
    top->addWidget(wbButton5_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addWidget(WebBrowser1_, 1);

    // The activated signal comes from a user's choice only, so setCurrentIndex elsewhere in this
    // class does not call TopicChosen.
    ConnectCommand(Combo5_, &QComboBox::activated, this, [this](int row) { TopicChosen(row); });
    // Links followed inside a page change the source too, so the topic list also follows those.
    ConnectCommand(WebBrowser1_, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) { DocumentComplete(url); });
    ConnectCommand(wbButton5_, &controls::wbButton::Click, this, [this] {
        // The flag and the hiding come before the signal, so a receiver that lays itself out finds
        // the pane already gone.
        Global_MC_ShowHelp = 0;
        hide();
        Q_EMIT CloseClicked();
    });
}

void MCHelpPane::LoadHelpIndex() {
    // The empty page first.
    WebBrowser1_->clear();
    // Without this reset SetHelpFile would take the earlier page as still shown and return early.
    shown_ = QUrl();
    Combo5_->clear();
    helpFiles_.clear();
    // The loop counts titles and reads HelpFiles at the same index, so the index must hold a file
    // for each title.
    const HelpIndex index = ReadHelpIndex(fs::Join(MCHelpFolder(), kHelpIndexFile));
    for (std::size_t i = 0; i < index.Titles.size(); ++i) {
        Combo5_->addItem(QString::fromStdString(index.Titles[i]));
        helpFiles_.push_back(index.HelpFiles[i]);
    }
    // With no row selected the box displays its placeholder text.
    Combo5_->setCurrentIndex(-1);
    if (index.Failed) ui::MsgBox(kHelpIndexError, ui::Buttons::OK, ui::Icon::Error);
}

QString MCHelpPane::CurrentPage() const {
    if (shown_.isEmpty()) return {};
    return QString::fromStdString(Help_FileNameOfURL(AddressText(shown_)));
}

void MCHelpPane::SetHelpFile(const QString& HtmlFile) {
    if (text::EqualsNoCase(CurrentPage().toStdString(), HtmlFile.toStdString())) return;
    ++navigations_;
    WebBrowser1_->setSource(QUrl::fromLocalFile(QString::fromStdString(MCHelpPagePath(HtmlFile.toStdString()))));
}

void MCHelpPane::TopicChosen(int Row) {
    if (Row < 0 || Row >= static_cast<int>(helpFiles_.size())) return;
    SetHelpFile(QString::fromStdString(helpFiles_[static_cast<std::size_t>(Row)]));
}

void MCHelpPane::DocumentComplete(const QUrl& Address) {
    // This must precede the TopicChosen call below: SetHelpFile compares against shown_, and an
    // old address there would navigate again.
    shown_ = Address;
    const std::int32_t topic = HelpTopicOfAddress(helpFiles_, AddressText(Address));
    // A negative topic means the page is not in the list; the selected row then stays as it was.
    if (topic >= 0 && Combo5_->currentIndex() != topic) {
        Combo5_->setCurrentIndex(topic);
        // The choice of that row finds its page shown already.
        TopicChosen(topic);
    }
    Q_EMIT PageLoaded(Address);
}

}  // namespace mvr
