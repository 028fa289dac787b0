/*
 * Lets the user pick a drum pattern by group, listen to it and take its file name. Choosing a
 * group fills the pattern list and selects its first row; that selection hands the pattern's file
 * to listening_, which PlayTimer_ then drives tick by tick during playback. Ok stores the result
 * and closes, and Closing stops the sound and emits Closed. The signal connections must exist
 * before Load runs, because its first selection sets off this chain.
 */
#include "ui/musiccreator/window/frmMC_DrumsPatBrowser.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "model/ModelGlobals.h"
#include "model/MsgTypes.h"
#include "platform/ui/Ui.h"
#include "program/MsgManager.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/KeyPreview.h"
#include "ui/program/TypedBoxes.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {

namespace {

// In milliseconds, so playback is advanced about 100 times a second.
constexpr int kListenTickMs = 10;

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

frmMC_DrumsPatBrowser::frmMC_DrumsPatBrowser(QWidget* owner, DrumPatternListening::Clock Now)
    : UnloadingDialog(owner), listening_(std::move(Now)) {
    setObjectName(QStringLiteral("frmMC_DrumsPatBrowser"));
    setWindowTitle(QStringLiteral("Pattern Selection"));
    setFixedSize(445, 262);

    const auto label = [this](const QString& caption, int x, int y) {
        auto* l = new QLabel(caption, this);
        l->move(x, y);
        l->adjustSize();
    };
    const auto button = [this](const QString& caption, const char* name, const QRect& at) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(at);
        b->setAutoDefault(false);
        return b;
    };
    label(QStringLiteral("Group:"), 8, 4);
    List1_ = new QListWidget(this);
    List1_->setObjectName(QStringLiteral("List1"));
    List1_->setGeometry(8, 20, 121, 234);
    label(QStringLiteral("Pattern:"), 136, 4);
    List2_ = new QListWidget(this);
    List2_->setObjectName(QStringLiteral("List2"));
    List2_->setGeometry(136, 20, 161, 234);

    QPushButton* ok = button(QStringLiteral("Ok"), "Command1", QRect(304, 20, 133, 25));
    QPushButton* cancel = button(QStringLiteral("Cancel"), "Command2", QRect(304, 48, 133, 25));
    Command3_ = button(QStringLiteral("Play"), "Command3", QRect(304, 84, 65, 25));
    Check1_ = new QCheckBox(QStringLiteral("Repeat"), this);
    Check1_->setObjectName(QStringLiteral("Check1"));
    Check1_->setGeometry(374, 86, 63, 21);
    Check1_->setChecked(true);

    label(QStringLiteral("BPM:"), 304, 118);
    QPushButton* minus = button(QStringLiteral("-"), "Command4_1", QRect(336, 114, 21, 23));
    Text1_ = new QLineEdit(this);
    Text1_->setObjectName(QStringLiteral("Text1"));
    Text1_->setGeometry(360, 114, 53, 23);
    Text1_->setAlignment(Qt::AlignCenter);
    TakeDigitsOnly(Text1_);
    QPushButton* plus = button(QStringLiteral("+"), "Command4_0", QRect(416, 114, 21, 23));

    auto* frame = new QGroupBox(QStringLiteral("Optional hits"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(304, 142, 133, 112);
    for (std::int32_t i = 0; i < kBrowserOptionalHits; ++i) {
        auto* box = new QCheckBox(QStringLiteral("-"), frame);
        box->setObjectName(QStringLiteral("Check2_%1").arg(i));
        // Boxes are 18 pixels apart: the first at 16, the second at 34.
        box->setGeometry(8, 16 + 18 * i, 121, 18);
        Check2_[static_cast<std::size_t>(i)] = box;
        // clicked comes only from the user's clicks, not from setChecked, so clearing the ticks in
        // PatternChosen does not call SetOptional.
        ConnectCommand(box, &QCheckBox::clicked, this,
                       [this, i](bool ticked) { listening_.SetOptional(i, ticked); });
    }

    PlayTimer_ = new QTimer(this);
    PlayTimer_->setObjectName(QStringLiteral("PlayTimer"));
    PlayTimer_->setInterval(kListenTickMs);

    ConnectCommand(List1_, &QListWidget::currentRowChanged, this, [this](int row) { GroupChosen(row); });
    ConnectCommand(List2_, &QListWidget::currentRowChanged, this, [this](int row) { PatternChosen(row); });
    ConnectCommand(List2_, &QListWidget::itemDoubleClicked, this, [this] {
        // Choosing the row again stops any playback first, so the PlayClicked that follows starts
        // the pattern from its beginning. Without this, a double click on a playing pattern would
        // merely stop it.
        PatternChosen(List2_->currentRow());
        PlayClicked();
    });
    ConnectCommand(ok, &QPushButton::clicked, this, [this] { Ok(); });
    ConnectCommand(cancel, &QPushButton::clicked, this, [this] { close(); });
    ConnectCommand(Command3_, &QPushButton::clicked, this, [this] { PlayClicked(); });
    ConnectCommand(plus, &QPushButton::clicked, this, [this] { TakeTempo(kBrowserBPMStep); });
    ConnectCommand(minus, &QPushButton::clicked, this, [this] { TakeTempo(-kBrowserBPMStep); });
    ConnectCommand(PlayTimer_, &QTimer::timeout, this, [this] { PlayTimer_Timer(); });
    // Enter in the tempo box takes the tempo as typed, elsewhere it is "Ok";
    // Esc is "Cancel".
    preview_ = new KeyPreview(
        this,
        [this] {
            // A step of 0 applies the typed number without changing it. The lambda reads preview_
            // only when a key arrives, by which time the member has been assigned.
            if (preview_->Target() == Text1_)
                TakeTempo(0);
            else
                Ok();
        },
        [this] { close(); });

    // Last in the constructor, since it uses the lists, the tempo box and the check boxes created
    // above.
    Load();
}

frmMC_DrumsPatBrowser::~frmMC_DrumsPatBrowser() = default;

frmMC_DrumsPatBrowser* frmMC_DrumsPatBrowser::Open(QWidget* Owner, DrumPatternListening::Clock Now) {
    auto* b = new frmMC_DrumsPatBrowser(Owner, std::move(Now));
    // A disabled owner would disable the browser too.
    b->setWindowModality(Qt::WindowModal);
    // The modality set above has to be in place before this shows the window.
    ShowCentredOver(b, Owner);
    return b;
}

void frmMC_DrumsPatBrowser::Load() {
    // The list of names is filled first, because the group rows below are derived from it.
    names_.FillPatternList(DrumPatternFileNames());
    Text1_->setText(QString::number(listening_.PreviewBPM()));
    for (QCheckBox* box : Check2_) box->setText(QStringLiteral("-"));
    // This and the cleared FileName are what Closed reports unless Ok gets as far as storing a
    // choice.
    PatSelected = false;
    FileName.clear();
    for (const std::string& row : names_.GroupRows()) List1_->addItem(Q(row));
    // Setting the current row triggers GroupChosen, which in turn selects and prepares the first
    // pattern.
    List1_->setCurrentRow(0);
    DrumPatternListening::PrepareChannel();
}

void frmMC_DrumsPatBrowser::GroupChosen(int Row) {
    // Qt reports row -1 when the list has no current row.
    if (Row < 0) return;
    // Signals are held back while the list is emptied, so no row change can reach PatternChosen
    // while rowMap_ still describes the previous group.
    List2_->blockSignals(true);
    List2_->clear();
    List2_->blockSignals(false);
    // Must be replaced before setCurrentRow below, because PatternChosen looks the row up in it.
    rowMap_ = names_.RowMap(Row);
    for (const std::string& name : names_.PatternRows(Row)) List2_->addItem(Q(name));
    if (List2_->count() > 0) List2_->setCurrentRow(0);
}

// A row counts only within its group, so rowMap_ turns it into an index into PatternList: with
// rowMap_ {4, 9}, row 1 means entry 9.
void frmMC_DrumsPatBrowser::PatternChosen(int Row) {
    if (Row < 0 || Row >= static_cast<int>(rowMap_.size())) return;
    // The old pattern is stopped before Choose replaces it, which also sets the button back to
    // "Play".
    StopListening();
    chosenEntry_ = rowMap_[static_cast<std::size_t>(Row)];
    listening_.Choose(names_.PatternList[static_cast<std::size_t>(chosenEntry_)].FileName);
    for (std::int32_t i = 0; i < kBrowserOptionalHits; ++i) {
        QCheckBox* box = Check2_[static_cast<std::size_t>(i)];
        box->setText(Q(listening_.OptionalCaption(i)));
        box->setChecked(false);
    }
}

// Also called when nothing is playing, on each choice of a pattern and on closing. Timer, player
// and button caption change together here, so they cannot drift apart.
void frmMC_DrumsPatBrowser::StopListening() {
    PlayTimer_->stop();
    listening_.Stop();
    Command3_->setText(QStringLiteral("Play"));
}

// The same button starts and stops, going by listening_ and not by its caption. If Start fails,
// the timer stays off and the caption remains "Play".
void frmMC_DrumsPatBrowser::PlayClicked() {
    if (listening_.Listening()) {
        StopListening();
        return;
    }
    if (!listening_.Start()) {
        ui::ShowWarning(kSelectPatternMessage);
        return;
    }
    PlayTimer_->start();
    Command3_->setText(QStringLiteral("Stop"));
}

void frmMC_DrumsPatBrowser::PlayTimer_Timer() {
    // "Repeat" is read on every tick, so a change during playback takes effect without a restart.
    // A false result from Tick means the pattern has ended.
    if (!listening_.Tick(Check1_->isChecked())) StopListening();
}

std::array<bool, kBrowserOptionalHits> frmMC_DrumsPatBrowser::OptionalStates() const {
    std::array<bool, kBrowserOptionalHits> states{};
    for (std::size_t i = 0; i < states.size(); ++i) states[i] = Check2_[i]->isChecked();
    return states;
}

bool frmMC_DrumsPatBrowser::OptionalChecked(std::int32_t i) const {
    // The range test comes first, so an index outside the array gives false and the array is not
    // read.
    return i >= 0 && i < kBrowserOptionalHits && Check2_[static_cast<std::size_t>(i)]->isChecked();
}

// Delta is 0 for a typed tempo and plus or minus the step for the buttons. The box is rewritten
// from the result, so it shows the tempo handed to listening_.
void frmMC_DrumsPatBrowser::TakeTempo(std::int32_t Delta) {
    const std::int32_t bpm = PreviewBPMFromText(Text1_->text().toStdString(), listening_.PreviewBPM(), Delta);
    Text1_->setText(QString::number(bpm));
    listening_.SetPreviewBPM(bpm, OptionalStates());
}

void frmMC_DrumsPatBrowser::Ok() {
    if (chosenEntry_ < 0) {
        ui::ShowWarning(kSelectPatternMessage);
        return;
    }
    // Stored before the question and the close, because Closing reads both fields.
    PatSelected = true;
    FileName = Q(names_.PatternList[static_cast<std::size_t>(chosenEntry_)].FileName);
    const std::int32_t bpm = listening_.PreviewBPM();
    // With a preview at 120 and the song at 100 the user is asked, and only Yes sends Msg_SetTempo
    // with 120. Equal tempos skip the question. The pattern is taken whatever the answer.
    if (bpm != SongBPM &&
        ui::MsgBox("Change project BPM to " + std::to_string(bpm) + " ?", ui::Buttons::YesNo) == ui::Answer::Yes)
        SendMsg(Msg_SetTempo, bpm);
    close();
}

void frmMC_DrumsPatBrowser::Closing() {
    // Playback ends before Closed is emitted, so the receiver runs with the preview timer already
    // stopped.
    StopListening();
    Q_EMIT Closed(PatSelected, FileName);
}

}  // namespace mvr
