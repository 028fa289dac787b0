/*
 * Builds and runs the tool panel that shows one channel's settings on four tabbed pages.
 * CurrentChannelID is the state they share: UpdateChannelProperties fills the controls from it,
 * and the control handlers pass it to logic_, which carries out the change. Changes come back
 * through the notification methods, which update single controls when their channel is the one on
 * show. While no channel is selected, an opaque cover lies over the pages and the ID is
 * Const_NoValue. The caller must set the ID before it calls UpdateChannelProperties. The panel is
 * created hidden inside the main window's frame, and a user's close only hides it again.
 */
#include "ui/channels/frmChannelProperties.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QTreeWidget>
#include <algorithm>

#include "base/Settings.h"
#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "output/midiapi.h"
#include "platform/ui/Ui.h"
#include "ui/controls/CoolCheckBut.h"
#include "ui/controls/CoolHBar.h"
#include "ui/controls/CoolTab.h"
#include "ui/controls/NHScrollbar.h"
#include "ui/controls/wbButton.h"
#include "ui/channels/frmMidiOutChannelSelect.h"
#include "ui/channels/frmPatchSelectionWin.h"
#include "ui/support/frmContainer.h"
#include "ui/output/frmFX_Config.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/KeyPreview.h"
#include "ui/program/WindowRoutines.h"
#include "ui/support/SubWindowTitle.h"
#include "ui/transport/SongWindowSupport.h"

namespace mvr {
namespace {

constexpr int kContentWidth = 262;
constexpr int kContentHeight = 214;
constexpr int kPageTop = 20;
constexpr int kPageLeft = 4;
// The sizes build on each other: a page is 262 - 8 = 254 wide and 214 - 20 - 4 = 190 high, which
// leaves 254 - 62 - 4 = 188 pixels for a field beside its label.
constexpr int kPageWidth = kContentWidth - 8;
constexpr int kPageHeight = kContentHeight - kPageTop - 4;
constexpr int kLabelWidth = 56;
constexpr int kFieldLeft = 62;
constexpr int kFieldWidth = kPageWidth - kFieldLeft - 4;
// Gaps of the start-up's placing, in pixels.
constexpr int kLeftGap = 10;
constexpr int kBottomGap = 6;

// The position of a caption is the effect index passed to FxCheckClicked and ShowChannelFXEditor
// and used to read FxSwitches, so reordering the captions alone would put the wrong names on the
// boxes.
const char* const kEffectCaptions[5] = {"Reverb", "Chorus", "Flanger", "Echo", "Distortion"};

// The parent owns the label, as with any Qt child widget, so callers may drop the returned
// pointer. Texts go through fromLatin1 and must stay within Latin-1.
QLabel* NewLabel(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h = 17) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(x, y, w, h);
    return label;
}

controls::wbButton* NewButton(QWidget* parent, const QString& name, const char* caption, int x, int y, int w, int h = 20) {
    auto* b = new controls::wbButton(parent);
    b->setObjectName(name);
    b->SetCaption(QString::fromLatin1(caption));
    b->setGeometry(x, y, w, h);
    return b;
}

// A drawn bar of 0..100, 16 pixels high.
controls::CoolHBar* NewPercentBar(QWidget* parent, const QString& name, int x, int y, int w) {
    auto* b = new controls::CoolHBar(parent);
    b->setObjectName(name);
    b->SetMaxValue(100);
    b->setGeometry(x, y, w, 16);
    return b;
}

controls::CoolCheckBut* NewCheck(QWidget* parent, const QString& name, const char* caption, int x, int y, int w) {
    auto* c = new controls::CoolCheckBut(parent);
    c->setObjectName(name);
    c->SetCaption(QString::fromLatin1(caption));
    c->setGeometry(x, y, w, 18);
    return c;
}

}  // namespace

frmChannelProperties::frmChannelProperties(QWidget* parent) : QMdiSubWindow(parent) {
    setObjectName(QStringLiteral("frmChannelProperties"));
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QString::fromLatin1(kNoChannelCaption));
    // Created without a parent because setWidget below makes the sub-window its owner.
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("ChannelPropertiesContent"));
    content_->setFixedSize(kContentWidth, kContentHeight);
    setWidget(content_);

    tab_ = new controls::CoolTab(content_);
    tab_->setObjectName(QStringLiteral("CoolTab1"));
    // The four captions stand in the order of pages_, because TabSelected shows the page whose
    // position equals the tab index.
    tab_->SetTabs(QStringLiteral("-1;Properties;-1; Fx ;-1;Fx (VST);-1;Tools"));
    tab_->setGeometry(0, 0, kContentWidth - 24, kPageTop);
    help_ = NewButton(content_, QStringLiteral("wbButton10"), "?", kContentWidth - 22, 1, 20, 18);
    help_->SetToolTipTextLabel(QStringLiteral("Help"));
    ConnectCommand(help_, &controls::wbButton::Click, this, [] { ShowHelpPage("window-channel properties"); });
    ConnectCommand(tab_, &controls::CoolTab::TabSelected, this, [this](std::int32_t i) { TabSelected(i); });

    for (std::size_t i = 0; i < pages_.size(); ++i) {
        auto* page = new QWidget(content_);
        page->setObjectName(QStringLiteral("Picture1_%1").arg(i));
        page->setGeometry(kPageLeft, kPageTop, kPageWidth, kPageHeight);
        // An explicitly hidden child stays hidden when its parent is shown, so no page appears
        // until TabSelected asks for it.
        page->hide();
        pages_[i] = page;
    }
    BuildPropertiesPage(pages_[0]);
    BuildFxPage(pages_[1]);
    BuildVstPage(pages_[2]);
    BuildToolsPage(pages_[3]);

    cover_ = new QLabel(QStringLiteral("No channel selected."), content_);
    cover_->setObjectName(QStringLiteral("Picture2"));
    cover_->setAlignment(Qt::AlignCenter);
    cover_->setAutoFillBackground(true);
    // The same rectangle as the pages, with a filled background, so that the cover hides whichever
    // page lies beneath it.
    cover_->setGeometry(kPageLeft, kPageTop, kPageWidth, kPageHeight);
    cover_->raise();
    cover_->show();

    CurrentChannelID = Const_NoValue;
    // Hot keys work while the panel has the focus; typing a name runs none.
    new KeyPreview(this);
    // At least 262 + 8 = 270 by 214 + 30 = 244 pixels, which leaves room around the fixed content
    // for the window's frame and title; a larger size hint wins.
    resize(sizeHint().expandedTo(QSize(kContentWidth + 8, kContentHeight + 30)));
}

frmChannelProperties::~frmChannelProperties() {
    // Cleared only while it still names this panel, so that destroying an old panel cannot wipe
    // out the entry of a newer one.
    if (Views().ChannelProperties == this) Views().ChannelProperties = nullptr;
}

// The page is built once and serves whichever channel is on show. For that reason the handlers
// read CurrentChannelID when they run instead of capturing an ID here.
void frmChannelProperties::BuildPropertiesPage(QWidget* page) {
    NewLabel(page, "Label1", "Name:", 2, 6, kLabelWidth);
    name_ = new QLineEdit(page);
    name_->setObjectName(QStringLiteral("Text1"));
    name_->setAlignment(Qt::AlignCenter);
    QFont bold = name_->font();
    bold.setBold(true);
    name_->setFont(bold);
    name_->setGeometry(kFieldLeft, 4, kFieldWidth, 21);
    // Lets eventFilter see the box lose the focus, which returnPressed does not report. Pressing
    // Enter leaves the focus in the box, so the same text can reach NameEntered a second time when
    // the user moves on.
    name_->installEventFilter(this);
    ConnectCommand(name_, &QLineEdit::returnPressed, this,
                   [this] { logic_.NameEntered(CurrentChannelID, name_->text().toStdString()); });

    NewLabel(page, "Label2", "Patch:", 2, 31, kLabelWidth);
    patch_ = NewButton(page, QStringLiteral("wbButton3"), "", kFieldLeft, 29, kFieldWidth);
    patch_->SetToolTipTextLabel(QStringLiteral("Click here to change the patch"));
    // A long patch name whole inside the button's outline.
    patch_->SetWholeCaption(true);
    ConnectCommand(patch_, &controls::wbButton::Click, this, [this] { wbButton3_Click(); });

    NewLabel(page, "Label3", "Intensity:", 2, 53, kLabelWidth);
    intensity_ = NewPercentBar(page, QStringLiteral("CoolHBar1"), kFieldLeft, 52, kFieldWidth);
    ConnectCommand(intensity_, &controls::CoolHBar::ChangedMouseUp, this,
                   [this](std::int32_t v) { logic_.IntensityReleased(CurrentChannelID, v); });

    NewLabel(page, "Label4", "Pan:", 2, 74, kLabelWidth);
    pan_ = new controls::NHScrollbar(page);
    pan_->setObjectName(QStringLiteral("NHScrollbar1"));
    // Pan runs up to 127 and is passed on unscaled, unlike the two percent bars, which end at 100.
    pan_->SetMaxValue(127);
    pan_->SetShowCurValue(true);
    pan_->setGeometry(kFieldLeft, 72, kFieldWidth, 18);
    // The press is passed on separately from the movement, so the logic hears of it through
    // PanPressed as well as of the new values through PanMoved.
    ConnectCommand(pan_, &controls::NHScrollbar::LeftMouseDown, this, [this] { logic_.PanPressed(CurrentChannelID); });
    ConnectCommand(pan_, &controls::NHScrollbar::ValueChanged, this,
                   [this](std::int32_t& v) { logic_.PanMoved(CurrentChannelID, v); });
    ConnectCommand(pan_, &controls::NHScrollbar::RightClick, this, [this] { logic_.PanRightClick(CurrentChannelID); });

    NewLabel(page, "Label5", "Output:", 2, 94, kLabelWidth);
    output_ = NewButton(page, QStringLiteral("wbButton1"), "", kFieldLeft, 92, kFieldWidth);
    ConnectCommand(output_, &controls::wbButton::Click, this, [this] { wbButton1_Click(); });

    NewLabel(page, "Label6", "Volume:", 2, 117, kLabelWidth);
    volume_ = NewPercentBar(page, QStringLiteral("CoolHBar2"), kFieldLeft, 116, kFieldWidth);
    ConnectCommand(volume_, &controls::CoolHBar::ChangedMouseUp, this,
                   [this](std::int32_t v) { logic_.VolumeReleased(CurrentChannelID, v); });

    solo_ = NewCheck(page, QStringLiteral("SoloCheck"), "Solo", kFieldLeft, 138, 70);
    mute_ = NewCheck(page, QStringLiteral("MuteCheck"), "Muted", kFieldLeft + 80, 138, 80);
    ConnectCommand(solo_, &controls::CoolCheckBut::Clicked, this, [this] { logic_.SoloClicked(CurrentChannelID); });
    ConnectCommand(mute_, &controls::CoolCheckBut::Clicked, this, [this] { logic_.MuteClicked(CurrentChannelID); });

    template_ = NewButton(page, QStringLiteral("wbButton5"), "Set template...", kFieldLeft, 162, 110);
    ConnectCommand(template_, &controls::wbButton::Click, this, [this] {
        // The wizard is an optional hook: while it is unset, or no channel is shown, the click
        // does nothing.
        if (OpenTemplateWizard && CurrentChannelID != Const_NoValue) OpenTemplateWizard(CurrentChannelID);
    });
}

// Builds five rows, each with a check box and a set-up button, 24 pixels apart. The last row
// starts at 4 + 4 * 24 = 100 and its button ends at 120, just above the note at 126. The lambdas
// capture i by value because they run long after the loop has ended.
void frmChannelProperties::BuildFxPage(QWidget* page) {
    for (int i = 0; i < 5; ++i) {
        const int y = 4 + i * 24;
        fx_[static_cast<std::size_t>(i)] =
            NewCheck(page, QStringLiteral("CoolCheckBut3_%1").arg(i), kEffectCaptions[i], 4, y + 1, 110);
        fxSetup_[static_cast<std::size_t>(i)] = NewButton(page, QStringLiteral("wbButton6_%1").arg(i), "Set up", 130, y, 70);
        ConnectCommand(fx_[static_cast<std::size_t>(i)], &controls::CoolCheckBut::Clicked, this, [this, i] {
            logic_.FxCheckClicked(CurrentChannelID, i, fx_[static_cast<std::size_t>(i)]->Checked());
        });
        ConnectCommand(fxSetup_[static_cast<std::size_t>(i)], &controls::wbButton::Click, this,
                       [this, i] { wbButton6_Click(i); });
    }
    QLabel* note = NewLabel(page, "Label7",
                            "These effects will be activated on all the channels that share the same output channel",
                            4, 126, kPageWidth - 8, 48);
    note->setWordWrap(true);
}

// Builds the list of the channel's VST effects with its add, remove and move buttons. An entry is
// identified by the key stored under Qt::UserRole, not by its text, and the handlers pass that key
// to the logic.
void frmChannelProperties::BuildVstPage(QWidget* page) {
    vstList_ = new QTreeWidget(page);
    vstList_->setObjectName(QStringLiteral("ListView1"));
    vstList_->setHeaderHidden(true);
    vstList_->setRootIsDecorated(false);
    vstList_->setColumnCount(1);
    vstList_->setGeometry(2, 2, kPageWidth - 34, 126);
    ConnectCommand(vstList_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        // The list's own filling is no user's bypass.
        if (fillingVst_ || !item) return;
        logic_.BypassChanged(item->data(0, Qt::UserRole).toString().toStdString(),
                             item->checkState(0) == Qt::Checked);
    });
    ConnectCommand(vstList_, &QTreeWidget::itemDoubleClicked, this, [this] {
        // The key comes from the selection, and an empty one means that nothing is selected, so
        // there is nothing to open.
        const std::string key = SelectedVstKey();
        if (!key.empty()) logic_.OpenVst(key);
    });

    auto* add = vstAdd_ = NewButton(page, QStringLiteral("wbAddVSTButton"), "Add", 2, 132, 60);
    auto* remove = vstRemove_ = NewButton(page, QStringLiteral("wbDeleteVst"), "Remove", 66, 132, 60);
    ConnectCommand(add, &controls::wbButton::Click, this, [this] {
        if (IsBusy()) return;
        // The shared popup of the VST effects; its choice comes back by index.
        Shared_mnuEventClick_ClickedI = -1;
        // The callback runs once the menu has dealt with the user's choice. The index was set to
        // -1 beforehand, so a menu closed without a choice is not mistaken for an earlier one.
        VstListMenu::Instance().Popup(QCursor::pos(), [this] {
            if (Shared_mnuEventClick_ClickedI == -1) return;
            bool number = false;
            // The entry's tag holds the plug-in's list index as text. A tag that is not a number
            // leaves number false, and nothing is added.
            const std::int32_t listIndex =
                QString::fromStdString(VstListMenu::Instance().Tag(Shared_mnuEventClick_ClickedI)).toInt(&number);
            if (number) logic_.AddVst(CurrentChannelID, listIndex);
        });
    });
    ConnectCommand(remove, &controls::wbButton::Click, this, [this] {
        const std::string key = SelectedVstKey();
        if (!key.empty()) logic_.RemoveVst(CurrentChannelID, key);
    });
    // Index 0 is the upper button, at y 20, and moves the effect up; index 1 is the lower one, at
    // y 48, and moves it down. MoveVst receives the same index as its direction.
    for (int i = 0; i < 2; ++i) {
        auto* move = NewButton(page, QStringLiteral("wbButtonMove_%1").arg(i), "",
                               kPageWidth - 28, 20 + i * 28, 24, 24);
        move->SetPicture(ButtonPicture(i == 0 ? ButtonGlyph::Up : ButtonGlyph::Down, 16));
        ConnectCommand(move, &controls::wbButton::Click, this, [this, i] {
            const std::string key = SelectedVstKey();
            if (key.empty()) return;
            logic_.MoveVst(CurrentChannelID, key, i);
            // A refill by UpdateVSTDsp clears the list and its selection. Selecting the copied key
            // again lets repeated clicks keep moving the same effect.
            SelectVstKey(key);
        });
    }
    vstNote_ = NewLabel(page, "labelfxwarning", "", 2, 156, kPageWidth - 4, 30);
    vstNote_->setWordWrap(true);
    // The template is kept apart from the label's text because UpdateVSTDsp overwrites that text
    // with the finished note and needs the untouched template for the next one.
    vstNote_->setProperty("Tag", QString::fromLatin1(kVstNoteTemplate));
    vstNote_->hide();
}

void frmChannelProperties::BuildToolsPage(QWidget* page) {
    NewLabel(page, "Label8", " Clone channel:", 2, 2, 200);
    cloneEvents_ = NewCheck(page, QStringLiteral("CoolCheckBut1"), "Clone Events", 10, 22, 110);
    cloneEvents_->SetChecked(true);
    auto* clone = NewButton(page, QStringLiteral("wbButton2"), "Clone channel", 130, 21, 110);
    ConnectCommand(clone, &controls::wbButton::Click, this,
                   [this] { logic_.Clone(CurrentChannelID, cloneEvents_->Checked()); });

    NewLabel(page, "Label9", " Align Events to beats:", 2, 54, 200);
    const char* grids[3] = {"1/1 beats", "1/2 beats", "1/4 beats"};
    for (int i = 0; i < 3; ++i) {
        grid_[static_cast<std::size_t>(i)] = NewCheck(page, QStringLiteral("CoolCheckBut2_%1").arg(i), grids[i], 10, 74 + i * 22, 100);
        // The boxes depend on one another: the states after the click and the clicked index go to
        // GridClicked, and its answer is written back to all three.
        ConnectCommand(grid_[static_cast<std::size_t>(i)], &controls::CoolCheckBut::Clicked, this, [this, i] {
            std::array<bool, 3> boxes{};
            for (std::size_t k = 0; k < 3; ++k) boxes[k] = grid_[k]->Checked();
            boxes = ChannelPropertiesLogic::GridClicked(boxes, i);
            for (std::size_t k = 0; k < 3; ++k) grid_[k]->SetChecked(boxes[k]);
        });
    }
    // Gives Align a grid to work with even when the user has not clicked any of the boxes.
    grid_[0]->SetChecked(true);
    auto* align = NewButton(page, QStringLiteral("wbButton4"), "Align Events", 130, 96, 110);
    ConnectCommand(align, &controls::wbButton::Click, this, [this] {
        std::array<bool, 3> boxes{};
        for (std::size_t k = 0; k < 3; ++k) boxes[k] = grid_[k]->Checked();
        logic_.Align(CurrentChannelID, ChannelPropertiesLogic::GridOf(boxes));
    });
}

// --- Showing a channel -------------------------------------------------------------------------

void frmChannelProperties::ShowPanel() {
    show();
    raise();
}

void frmChannelProperties::TabSelected(std::int32_t Index) {
    // While the cover is up, a tab click is only remembered. If the user picks tab 2 with no
    // channel selected, currentTab_ becomes 2, and the next UpdateChannelProperties brings up
    // pages_[2].
    if (!cover_->isVisible())
        for (std::size_t i = 0; i < pages_.size(); ++i) pages_[i]->setVisible(static_cast<std::int32_t>(i) == Index);
    currentTab_ = Index;
}

// Refreshes the whole panel from one reading of the channel. When Read gives no state, the method
// returns before touching anything, so the old contents and the cover stay as they were.
void frmChannelProperties::UpdateChannelProperties() {
    const std::optional<ChannelPanelState> s = ChannelPropertiesLogic::Read(CurrentChannelID);
    if (!s) return;
    name_->setText(QString::fromStdString(s->Name));
    setWindowTitle(QString::fromStdString(s->Caption));
    intensity_->SetValue(s->Intensity);
    pan_->WriteValue(s->Pan);
    volume_->SetValue(s->Volume);
    // For an audio channel the intensity, output and patch controls are switched off. The handlers
    // of the output and patch buttons check for an audio channel themselves as well.
    intensity_->SetEnabled(!s->IsAudio);
    output_->SetEnabled(!s->IsAudio);
    patch_->SetEnabled(!s->IsAudio);
    output_->SetCaption(QString::fromStdString(s->OutputCaption));
    patch_->SetCaption(QString::fromStdString(s->PatchCaption));
    solo_->SetChecked(s->Solo);
    mute_->SetChecked(s->Mute);
    UpdateFX(CurrentChannelID);
    UpdateVSTDsp(CurrentChannelID);
    // The cover has to go first, because TabSelected leaves the pages alone while it is visible.
    cover_->hide();
    TabSelected(currentTab_);
}

void frmChannelProperties::Unselect() {
    // The pages are not hidden here, so the cover must be raised above the one that is still
    // showing.
    cover_->raise();
    cover_->show();
    setWindowTitle(QString::fromLatin1(kNoChannelCaption));
    // From here on, leaving the name box renames nothing, because eventFilter tests for this
    // value.
    CurrentChannelID = Const_NoValue;
}

void frmChannelProperties::ChannelDeleted(std::int32_t ChannelID) {
    if (Shown(ChannelID)) Unselect();
}

void frmChannelProperties::UnselectChannel() { Unselect(); }

void frmChannelProperties::PatchChanged(std::int32_t ChannelID, std::int32_t) {
    // The new patch number is ignored; the caption is looked up afresh by channel ID, so name and
    // number come from the same source.
    if (Shown(ChannelID)) patch_->SetCaption(QString::fromStdString(GetPatchNameWithNumber(ChannelID)));
}

void frmChannelProperties::IntensityChanged(std::int32_t ChannelID, std::int32_t NewValue) {
    if (Shown(ChannelID)) intensity_->SetValue(NewValue);
}

void frmChannelProperties::VolumeChanged(std::int32_t ChannelID, std::int32_t NewVolume) {
    // The volume arrives in the channel's own scale and must become a percentage for the 0..100
    // bar, whereas IntensityChanged passes its value on directly.
    if (Shown(ChannelID)) volume_->SetValue(ChannelPropertiesLogic::VolumePercent(NewVolume));
}

void frmChannelProperties::PanChanged(std::int32_t ChannelID, std::int32_t NewPan) {
    if (Shown(ChannelID)) pan_->WriteValue(NewPan);
}

void frmChannelProperties::NameChanged(std::int32_t ChannelID, const std::string& NewName) {
    if (!Shown(ChannelID)) return;
    // Blanks at both ends are dropped for the box and the title alike, so "  Bass " gives "Bass"
    // and "Bass (Properties)".
    const QString trimmed = QString::fromStdString(NewName).trimmed();
    name_->setText(trimmed);
    setWindowTitle(trimmed + QStringLiteral(" (Properties)"));
}

void frmChannelProperties::SoloChanged(std::int32_t ChannelID, bool Solo) {
    if (Shown(ChannelID)) solo_->SetChecked(Solo);
}

void frmChannelProperties::MuteChanged(std::int32_t ChannelID, bool Muted) {
    if (Shown(ChannelID)) mute_->SetChecked(Muted);
}

void frmChannelProperties::OutputChannel_Changed(std::int32_t ChannelID, std::int32_t NewValue) {
    if (!Shown(ChannelID)) return;
    // An index outside the table leaves the old output caption in place, but the patch name and
    // both effect pages are still refreshed. The effects belong to the output channel, so a new
    // output can bring different ones.
    if (NewValue >= 0 && NewValue < kOutputChannelCount)
        output_->SetCaption(QString::fromStdString(OutputChannels[static_cast<std::size_t>(NewValue)].Name));
    patch_->SetCaption(QString::fromStdString(GetPatchNameWithNumber(ChannelID)));
    UpdateFX(ChannelID);
    UpdateVSTDsp(ChannelID);
}

// --- The effect pages ---------------------------------------------------------------------------

void frmChannelProperties::UpdateFX(std::int32_t ChannelID) {
    if (!Shown(ChannelID)) return;
    const auto on = ChannelPropertiesLogic::FxSwitches(ChannelID);
    // Without a reading the boxes keep their last states.
    if (!on) return;
    for (std::size_t i = 0; i < fx_.size(); ++i) fx_[i]->SetChecked((*on)[i]);
}

void frmChannelProperties::UpdateVSTDsp(std::int32_t ChannelID) {
    if (!Shown(ChannelID)) return;
    const VstPageState page =
        ChannelPropertiesLogic::ReadVstPage(ChannelID, vstNote_->property("Tag").toString().toStdString());
    // The items already belong to the list when their data, flags and check state are set, and
    // such changes emit itemChanged. Without this flag the filling would reach BypassChanged as if
    // the user had clicked.
    fillingVst_ = true;
    vstList_->clear();
    for (const VstPageRow& row : page.Rows) {
        auto* item = new QTreeWidgetItem(vstList_, QStringList{QString::fromStdString(row.Text)});
        item->setData(0, Qt::UserRole, QString::fromStdString(row.ItemKey));
        // A plug-in that stopped working shows its check off, and the user cannot turn it on.
        if (row.Faulted)
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        else
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A check state set in code ignores the checkable flag, so a faulted row still gets its
        // box and only the user's click has no effect.
        item->setCheckState(0, row.Checked ? Qt::Checked : Qt::Unchecked);
    }
    fillingVst_ = false;
    // NoteVisible is optional and has three outcomes: show the note, hide it, or, when empty,
    // leave its text and visibility as they are.
    if (page.NoteVisible) {
        vstNote_->setText(QString::fromStdString(page.NoteText));
        vstNote_->setVisible(*page.NoteVisible);
    }
}

// Returns the key of the first selected row, or an empty string when no row is selected; callers
// treat the empty string as nothing to do.
std::string frmChannelProperties::SelectedVstKey() const {
    const QList<QTreeWidgetItem*> selected = vstList_->selectedItems();
    if (selected.isEmpty()) return {};
    return selected.first()->data(0, Qt::UserRole).toString().toStdString();
}

// Selects the first row with this key. If the key is no longer in the list, the selection stays
// unchanged.
void frmChannelProperties::SelectVstKey(const std::string& ItemKey) {
    const QString key = QString::fromStdString(ItemKey);
    for (int i = 0; i < vstList_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = vstList_->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toString() != key) continue;
        vstList_->setCurrentItem(item);
        item->setSelected(true);
        return;
    }
}

void frmChannelProperties::wbButton6_Click(std::int32_t Index) {
    // Index later picks an element of fx_, so anything outside 0..4 is turned away here.
    if (IsBusy() || Index < 0 || Index > 4) return;
    // This test comes before the channel is looked at, so the warning also appears when no channel
    // is selected.
    if (ActiveOutDevice != DirectXDeviceID) {
        ui::ShowWarning(kFxDirectXOnlyMessage);
        return;
    }
    // Turns the channel's ID into its position in the channel table; a negative result means there
    // is no such channel.
    const std::int32_t slot = GetChannelIndexEx(CurrentChannelID, false);
    if (CurrentChannelID == Const_NoValue || slot < 0) return;
    const std::int32_t id = CurrentChannelID;
    // The editor may report back after the panel has moved to another channel or has been
    // destroyed. The copied ID keeps the result with the channel it was opened for, and the
    // QPointer turns null once the panel is gone.
    QPointer<frmChannelProperties> self(this);
    ShowChannelFXEditor(slot, Index, [self, id, Index](bool Enabled) {
        if (!self) return;
        self->logic_.FxSetupTaken(id, Index, Enabled);
        // The setting is stored for its channel in either case, but the box changes only if that
        // channel is still on show.
        if (self->Shown(id)) self->fx_[static_cast<std::size_t>(Index)]->SetChecked(Enabled);
    });
}

// --- The pickers -------------------------------------------------------------------------------

void frmChannelProperties::wbButton1_Click() {
    if (IsBusy() || CurrentChannelID == Const_NoValue) return;
    const std::int32_t slot = GetChannelIndexEx(CurrentChannelID, false);
    if (slot < 0) return;
    const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
    // An audio channel has no MIDI output to choose, so the picker stays closed even if the click
    // gets this far.
    if (IsAudioChannel(r)) return;
    frmMidiOutChannelSelectI_ = ShowMidiOutChannelSelect(CurrentChannelID, r.OutputIndex);
    ConnectCommand(frmMidiOutChannelSelectI_, &frmMidiOutChannelSelect::ChannelSelected, this,
                   [this](int Index) { OutputPicked(Index); });
}

void frmChannelProperties::wbButton3_Click() {
    if (IsBusy() || CurrentChannelID == Const_NoValue) return;
    const std::int32_t slot = GetChannelIndexEx(CurrentChannelID, false);
    if (slot < 0) return;
    const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
    if (IsAudioChannel(r)) return;
    // The shared picker sends the patch itself; PatchChanged shows it.
    ShowChannelPatchSelection(CurrentChannelID);
}

frmMidiOutChannelSelect* frmChannelProperties::OutputPicker() const { return frmMidiOutChannelSelectI_.data(); }

void frmChannelProperties::OutputPicked(std::int32_t Index) { logic_.OutputSelected(CurrentChannelID, Index); }

// Covers only adding and removing VST effects; the other controls keep their state.
void frmChannelProperties::SetRunControlsEnabled(bool Enabled) {
    vstAdd_->SetEnabled(Enabled);
    vstRemove_->SetEnabled(Enabled);
}

// --- Window ---------------------------------------------------------------------------------

void frmChannelProperties::closeEvent(QCloseEvent* event) {
    if (ProgramClosing()) {
        QMdiSubWindow::closeEvent(event);
        return;
    }
    // The user's close only hides the panel.
    event->ignore();
    // The object lives on, so the pointer in Views stays valid and ShowPanel can bring the panel
    // back with its state intact.
    hide();
}

// This call does not come through ConnectCommand, so it brings its own RunGuarded. Qt also sends
// FocusOut when the window loses activation or a popup opens, so a name typed halfway is taken
// then too.
bool frmChannelProperties::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the name box renames as Enter does.
    if (watched == name_ && event->type() == QEvent::FocusOut && CurrentChannelID != Const_NoValue)
        RunGuarded(QStringLiteral("the channel name box"),
                   [this] { logic_.NameEntered(CurrentChannelID, name_->text().toStdString()); });
    // The event is passed on, so the line edit still handles its own loss of focus.
    return QMdiSubWindow::eventFilter(watched, event);
}

frmChannelProperties* InstallChannelPropertiesWindow(QMdiArea* Frame) {
    auto* panel = new frmChannelProperties;
    {
        TitleGivenLast title(panel);
        // The frame becomes the panel's parent and deletes it, so the returned pointer is not the
        // caller's to free.
        Frame->addSubWindow(panel);
        panel->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        // The panel starts out hidden and waits for ShowPanel.
        panel->hide();
    }
    // Published only after the panel sits in the frame, so users of Views find it fully placed;
    // the destructor takes the entry back.
    Views().ChannelProperties = panel;
    return panel;
}

void ArrangeChannelPropertiesWindow(QMdiArea* Frame) {
    auto* panel = Frame->findChild<frmChannelProperties*>();
    if (!panel) return;
    const QSize area = Frame->viewport()->size();
    // Puts the panel in the lower left corner. With a viewport 700 high and a panel of 244, y is
    // 700 - 244 - 6 = 450; in a viewport of 200 the result would be -50, and the limit of 0 keeps
    // the title bar within reach.
    panel->move(kLeftGap, std::max(0, area.height() - panel->height() - kBottomGap));
}

}  // namespace mvr
