/*
 * Keeps the popup menus that several callers share on one form that is never shown, and times the
 * sound preview. Popup stores the caller's continuation and opens a menu; the chosen item's
 * handler puts the choice into the shared globals or sends it on as a message, and the
 * continuation runs last. What a handler reads, such as mnuTempoWorkID, has to be set before the
 * choice is made. The form is made on first use and lasts until Unload; the two menu classes at
 * the end reach their menus through it on each call.
 */
#include "ui/support/frmContainer.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "base/TextRoutines.h"
#include "output/AudioLibraryCalls.h"
#include "output/OutputFX.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "program/MsgManager.h"
#include "ui/support/MainBarPictures.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/WindowRoutines.h"
#include "vst/VSTInstrumentServices.h"

namespace mvr {

EventRaiserClass* mnuFunctionSelect_MsgClass = nullptr;
std::int32_t mnuTempoWorkID = 0;
// The last choice from the menus that report by number. Popup does not reset it, so after a
// dismissed menu it still holds the earlier choice; the continuation is what tells that something
// was chosen.
std::int32_t Shared_mnuEventClick_ClickedI = 0;
// Tells the two setup submenus apart, 0 for the grid and 1 for the event size, as both count their
// items from 0.
std::int32_t Shared_mnuEventClick_SubMenu1I = 0;
std::uint32_t WavPreviewStream = 0;

namespace {

frmContainer* gInstance = nullptr;

constexpr std::uint32_t kWhite = 0xFFFFFF;
// The note-value pictures stand beside their captions in the menus, at the
// size a menu draws its pictures, so that no scaling thins them.
constexpr int kNotePictureSize = 16;

// The note-value pictures: how the note is drawn.
struct NoteValue {
    bool Hollow;  // whole and half notes
    bool Stem;
    int Flags;
};
// The row order is tied to the aImg indexes below. A beat is drawn as a quarter note, so the 1/2
// beat picture, aImg12 = 3, is the row with one flag.
constexpr std::array<NoteValue, 7> kNoteValues = {{{true, false, 0},
                                                  {true, true, 0},
                                                  {false, true, 0},
                                                  {false, true, 1},
                                                  {false, true, 2},
                                                  {false, true, 3},
                                                  {false, true, 4}}};
// Note pictures indexes.
constexpr int aImg4 = 0, aImg2 = 1, aImg1 = 2, aImg12 = 3, aImg14 = 4, aImg18 = 5, aImg116 = 6;

QImage DrawNotePicture(const NoteValue& v) {
    QImage img(kNotePictureSize, kNotePictureSize, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.2));
    // The head low on the left, the stem up from its right side, the flags down from its top.
    const QRectF head(3.0, 10.5, 6.5, 4.5);
    p.setBrush(v.Hollow ? Qt::NoBrush : QBrush(Qt::black));
    p.drawEllipse(head);
    if (v.Stem) {
        p.drawLine(QPointF(head.right(), head.center().y()), QPointF(head.right(), 1.0));
        for (int f = 0; f < v.Flags; ++f) {
            // Flags start 2.2 apart down the stem: four of them start at 1.0, 3.2, 5.4 and 7.6,
            // and the last ends at x 13.5, y 10.6, still above the head's middle and inside the 16
            // pixels.
            const double y = 1.0 + f * 2.2;
            p.drawLine(QPointF(head.right(), y), QPointF(head.right() + 4.0, y + 3.0));
        }
    }
    return img;
}

}  // namespace

// Gives nothing for an empty answer, otherwise a whole number from 30 to 250: "300" gives 250 and
// "12" gives 30.
std::optional<std::int32_t> SetBpmFromAnswer(const std::string& Answer) {
    if (Answer.empty()) return std::nullopt;
    double bpm = std::nearbyint(LeadingNumber(text::TrimBlanks(Answer)));
    // Written as a negated comparison so that NaN, which fails the test as well, enters here too
    // and becomes 30. Both limits are applied before the cast, as converting NaN or a double too
    // big for the integer is undefined.
    if (!(bpm <= 250.0)) bpm = std::isnan(bpm) ? 30.0 : 250.0;
    if (bpm < 30.0) bpm = 30.0;
    return static_cast<std::int32_t>(bpm);
}

// gInstance is set only once the constructor has returned, so code run from Form_Load must use
// this; a call to Instance there would start building a second form.
frmContainer& frmContainer::Instance() {
    // Loaded on first use, as a form is; it has no parent and lives until Unload.
    if (!gInstance) gInstance = new frmContainer();
    return *gInstance;
}

bool frmContainer::Loaded() { return gInstance != nullptr; }

void frmContainer::Unload() {
    if (!gInstance) return;
    // The stream handle is a global and would outlive the form, while the timer that frees it goes
    // with the form.
    gInstance->AudPlayWav_Timer_Timer();
    delete gInstance;
}

frmContainer::frmContainer() : QMainWindow(nullptr, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmContainer"));
    setWindowTitle(QStringLiteral("Container form"));
    setAttribute(Qt::WA_DontShowOnScreen);
    Form_Load();
}

void frmContainer::closeEvent(QCloseEvent* event) {
    // Never shown, never closed by the user: only Unload ends it.
    event->ignore();
}

frmContainer::~frmContainer() {
    if (gInstance == this) gInstance = nullptr;
    // The menus are popups of their own, parented to this form: they go with it.
}

QMenu* frmContainer::AddMenu(SharedMenu Which, const char* Name) {
    QMenu* menu = menuBar()->addMenu(QString::fromLatin1(Name));
    menu->setObjectName(QString::fromLatin1(Name));
    menus_[static_cast<std::size_t>(Which)] = menu;
    return menu;
}

// A caption of "-" makes a separator, which gets a name but no handler. The object name is built
// from Array and Index, for example mnuEventClick_12, and Item finds the action by it, so the pair
// must be unique on the form.
QAction* frmContainer::AddItem(QMenu* Menu, const char* Array, std::int32_t Index, const char* Caption,
                               void (frmContainer::*Handler)(std::int32_t)) {
    const bool separator = std::string_view(Caption) == "-";
    QAction* item = separator ? Menu->addSeparator() : Menu->addAction(QString::fromLatin1(Caption));
    item->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(Array)).arg(Index));
    if (!separator && Handler) {
        ConnectCommand(item, &QAction::triggered, this, [this, Handler, Index] {
            (this->*Handler)(Index);
            Chosen();
        });
    }
    return item;
}

void frmContainer::Chosen() {
    // The caller's continuation runs once, after the item's handler.
    std::function<void()> chosen = std::move(chosen_);
    // A moved-from std::function holds an unspecified value, so it is emptied by hand. Both steps
    // come before the call because the continuation may open another menu, and Popup then stores a
    // new continuation that must not be wiped.
    chosen_ = nullptr;
    if (chosen) chosen();
}

void frmContainer::Form_Load() {
    struct ItemDef {
        std::int32_t Index;
        const char* Caption;
    };
    const auto addItems = [this](QMenu* menu, const char* array, std::initializer_list<ItemDef> items,
                                 void (frmContainer::*handler)(std::int32_t)) {
        for (const ItemDef& i : items) AddItem(menu, array, i.Index, i.Caption, handler);
    };

    QMenu* vst = AddMenu(SharedMenu::VstListTOP, "mnuVstListTOP");
    addItems(vst, "mnuVstList", {{0, "1"}}, &frmContainer::mnuVstList_Click);

    QMenu* align = AddMenu(SharedMenu::AlignTop, "mnuAlignTop");
    addItems(align, "mnuAlign", {{0, "None"}, {1, "-"}, {2, "1/1"}}, &frmContainer::mnuAlign_Click);

    // Index 6 is not used, so from there on an item's Index and its place in the menu differ: Cut
    // is index 8 but stands at place 7. Handlers get the Index, not the place.
    QMenu* eventClick = AddMenu(SharedMenu::EventClick_Top, "mnuEventClick_Top");
    addItems(eventClick, "mnuEventClick",
             {{0, "Play"}, {1, "-"}, {2, "Set Fade in"}, {3, "Set Fade out"}, {4, "-"}, {5, "Change volume..."},
              {7, "-"}, {8, "Cut"}, {9, "Copy"}, {10, "-"}, {11, "Split"}, {12, "Mix"}, {13, "-"}, {14, "Delete"}},
             &frmContainer::mnuEventClick_Click);
    // Item returns null for an unknown name, so this has to come after the items are added.
    Item(QStringLiteral("mnuEventClick_12"))->setVisible(false);

    QMenu* wav = AddMenu(SharedMenu::Wav_PictureClick_Top, "mnuWav_PictureClick_Top");
    addItems(wav, "mnuWav_PictureClick",
             {{0, "Play"}, {1, "-"}, {2, "Use Take X on playback"}, {3, "-"}, {4, "Set start of rec. area"},
              {5, "Set end of rec. area"}, {6, "-"}, {7, "Import audio file..."}, {8, "-"}, {9, "Paste"}},
             &frmContainer::mnuWav_PictureClick_Click);

    QMenu* function = AddMenu(SharedMenu::FunctionSelect_Top, "mnuFunctionSelect_Top");
    addItems(function, "mnuFunctionSelect", {{0, "Note"}, {1, "QChord"}, {2, "Style based event"}, {3, "-"}, {4, "None"}},
             &frmContainer::mnuFunctionSelect_Click);

    QMenu* tempo = AddMenu(SharedMenu::TempoProperties_Top, "mnuTempoProperties_Top");
    addItems(tempo, "mnuTempoProperties", {{0, "Set BPM"}, {1, "-"}, {2, "Delete"}},
             &frmContainer::mnuTempoProperties_Click);

    QMenu* key = AddMenu(SharedMenu::SelectKeyTop, "mnuSelectKeyTop");
    selectKeyMajor_ = key->addMenu(QStringLiteral("Major"));
    selectKeyMajor_->setObjectName(QStringLiteral("mnuSelectKey_0"));
    selectKeyMinor_ = key->addMenu(QStringLiteral("Minor"));
    selectKeyMinor_->setObjectName(QStringLiteral("mnuSelectKey_1"));
    AddItem(selectKeyMajor_, "mnuSelectKeyMajor", 0, "C", &frmContainer::mnuSelectKeyMajor_Click);
    AddItem(selectKeyMinor_, "mnuSelectKeyMinor", 0, "C", &frmContainer::mnuSelectKeyMinor_Click);

    QMenu* setup = AddMenu(SharedMenu::SetupTop, "mnu_SetupTop");
    QMenu* alignToGrid = setup->addMenu(QStringLiteral("Align to grid"));
    alignToGrid->setObjectName(QStringLiteral("mnu_Setup_0"));
    addItems(alignToGrid, "mnu_AlignToGrid",
             {{0, "1/1 beats"}, {1, "1/2 beats"}, {2, "1/4 beats"}, {3, "1/8 beats"}, {4, "1/16 beats"}},
             &frmContainer::mnu_AlignToGrid_Click);
    QMenu* newSize = setup->addMenu(QStringLiteral("New events size"));
    newSize->setObjectName(QStringLiteral("mnu_Setup_1"));
    addItems(newSize, "mnu_NewEventsSize", {{0, "4 beats"}, {1, "2 beats"}, {2, "1/1 beats"}, {3, "1/2 beats"}},
             &frmContainer::mnu_NewEventsSize_Click);

    QMenu* noteLength = AddMenu(SharedMenu::SetUpAddNoteLength, "Popmnu_SetUpAddNoteLength");
    addItems(noteLength, "mnu_SetUpAddNoteLength",
             {{0, "4 beats"}, {1, "2 beats"}, {2, "1/1 beats"}, {3, "1/2 beats"}, {4, "1/4 beats"}, {5, "1/8 beats"},
              {6, "1/16 beats"}},
             &frmContainer::mnu_SetUpAddNoteLength_Click);

    QMenu* gridEvEd = AddMenu(SharedMenu::AlignToGrid, "PopMnu_AlignToGrid");
    addItems(gridEvEd, "Mnu_AlignToGridEvEd",
             {{0, "None"}, {1, "-"}, {2, "1/1 beats"}, {3, "1/2 beats"}, {4, "1/4 beats"}, {5, "1/8 beats"},
              {6, "1/16 beats"}},
             &frmContainer::Mnu_AlignToGridEvEd_Click);

    // The note-length items show a note's picture beside their caption, on
    // white submenus. An item the path does not reach is skipped, and its
    // submenu keeps its background.
    struct PictureItems {
        SharedMenu Top;
        int Submenu;  // -1: the items stand in the top menu itself
        int FirstItem;
        std::vector<int> Pictures;
    };
    const std::vector<PictureItems> pictures = {
        {SharedMenu::AlignTop, -1, 2, {aImg1}},
        {SharedMenu::SetupTop, 0, 0, {aImg1, aImg12, aImg14, aImg18, aImg116}},
        {SharedMenu::SetupTop, 1, 0, {aImg4, aImg2, aImg1, aImg12}},
        {SharedMenu::SetUpAddNoteLength, -1, 0, {aImg4, aImg2, aImg1, aImg12, aImg14, aImg18, aImg116}},
        {SharedMenu::AlignToGrid, -1, 2, {aImg1, aImg12, aImg14, aImg18, aImg116}},
    };
    for (const PictureItems& group : pictures) {
        for (std::size_t k = 0; k < group.Pictures.size(); ++k) {
            // The path goes from the top menu through the submenu, if there is one, to the item's
            // place, separators counted. For AlignToGrid with k = 1 it ends in 2 + 1 = 3, which is
            // "1/2 beats", and the picture is aImg12.
            std::vector<int> path{static_cast<int>(group.Top)};
            if (group.Submenu >= 0) path.push_back(group.Submenu);
            path.push_back(group.FirstItem + static_cast<int>(k));
            SetMenuItemBitmap(this, path, QPixmap::fromImage(NotePicture(group.Pictures[k])), kWhite);
        }
    }

    audPlayWavTimer_.setSingleShot(false);
    ConnectCommand(&audPlayWavTimer_, &QTimer::timeout, this, [this] { AudPlayWav_Timer_Timer(); });
}

// Searches the whole child tree, so items of submenus are found as well; null if no item has the
// name.
QAction* frmContainer::Item(const QString& ObjectName) const { return findChild<QAction*>(ObjectName); }

// Returns at once, before a choice is made, so the result has to be picked up in Chosen. A
// continuation left by a dismissed menu is replaced here, even by an empty one.
void frmContainer::Popup(SharedMenu Which, const QPoint& At, std::function<void()> Chosen) {
    chosen_ = std::move(Chosen);
    if (Which == SharedMenu::VstListTOP) FillVstList();
    Menu(Which)->popup(At);
}

void frmContainer::mnuVstList_Click(std::int32_t Index) { Shared_mnuEventClick_ClickedI = Index; }
void frmContainer::mnuAlign_Click(std::int32_t Index) { Shared_mnuEventClick_ClickedI = Index; }
void frmContainer::mnuEventClick_Click(std::int32_t Index) { Shared_mnuEventClick_ClickedI = Index; }
void frmContainer::mnuWav_PictureClick_Click(std::int32_t Index) { Shared_mnuEventClick_ClickedI = Index; }
void frmContainer::mnu_SetUpAddNoteLength_Click(std::int32_t Index) { Shared_mnuEventClick_ClickedI = Index; }
void frmContainer::Mnu_AlignToGridEvEd_Click(std::int32_t Index) { Shared_mnuEventClick_ClickedI = Index; }

void frmContainer::mnuFunctionSelect_Click(std::int32_t Index) {
    if (mnuFunctionSelect_MsgClass) mnuFunctionSelect_MsgClass->PassMsg(Index, -1, std::string());
}

void frmContainer::mnuTempoProperties_Click(std::int32_t Index) {
    if (Index == 0) {
        const std::optional<std::string> answer = ui::InputBox("New BPM:", ui::kProgramTitle, "100");
        // The Enter that closed the box runs no hot key.
        MarkDialogClosed();
        // A cancelled box counts as an empty answer, for which SetBpmFromAnswer gives nothing, so
        // no message is sent.
        const std::optional<std::int32_t> bpm = SetBpmFromAnswer(answer.value_or(std::string()));
        if (!bpm) return;
        SendMsg(Msg_SetTempoChangeBPM, mnuTempoWorkID, *bpm);
    } else if (Index == 2) {
        SendMsg(Msg_DeleteTempoChange, mnuTempoWorkID);
    }
}

// The offsets put the mode into the same number: item 0 is 100 in major and 200 in minor, item 11
// is 111 and 211, so the remainder by 100 is the item.
void frmContainer::mnuSelectKeyMajor_Click(std::int32_t Index) { Shared_mnuEventClick_ClickedI = Index + 100; }
void frmContainer::mnuSelectKeyMinor_Click(std::int32_t Index) { Shared_mnuEventClick_ClickedI = Index + 200; }

void frmContainer::mnu_AlignToGrid_Click(std::int32_t Index) {
    Shared_mnuEventClick_SubMenu1I = 0;
    Shared_mnuEventClick_ClickedI = Index;
}

void frmContainer::mnu_NewEventsSize_Click(std::int32_t Index) {
    Shared_mnuEventClick_SubMenu1I = 1;
    Shared_mnuEventClick_ClickedI = Index;
}

// Items are reused and never removed: with five items and two in the model, the first two are
// rewritten and the other three hidden. Without a menu provider the model stays empty and the
// whole list is hidden.
void frmContainer::FillVstList() {
    std::vector<VSTMenuItem> model;
    if (VSTMenuModels* menus = VSTInstrumentHooks().Menus) model = menus->mnuVstList();
    QMenu* menu = Menu(SharedMenu::VstListTOP);
    const QList<QAction*> items = menu->actions();
    for (std::size_t i = 0; i < model.size(); ++i) {
        const auto index = static_cast<std::int32_t>(i);
        // A new item is added at the end, so its Index equals its place in the menu, which
        // VstListTag relies on.
        QAction* item = index < items.size() ? items[index] : AddItem(menu, "mnuVstList", index, "", &frmContainer::mnuVstList_Click);
        item->setText(QString::fromStdString(model[i].Caption));
        item->setData(QString::fromStdString(model[i].Tag));
        item->setVisible(model[i].Visible);
        item->setEnabled(model[i].Enabled);
    }
    for (qsizetype i = static_cast<qsizetype>(model.size()); i < items.size(); ++i) items[i]->setVisible(false);
}

// Index is the number mnuVstList_Click stored. The tags are those of the last opening; before the
// first one, or for an index out of range, the result is empty.
std::string frmContainer::VstListTag(std::int32_t Index) const {
    const QList<QAction*> items = Menu(SharedMenu::VstListTOP)->actions();
    if (Index < 0 || Index >= items.size()) return {};
    return items[Index]->data().toString().toStdString();
}

void frmContainer::SetSelectKeyCaptions(const std::array<std::string, 12>& Captions) {
    for (QMenu* sub : {selectKeyMajor_, selectKeyMinor_}) {
        const bool major = sub == selectKeyMajor_;
        for (int i = 1; i < 12; ++i)
            if (sub->actions().size() <= i)
                AddItem(sub, major ? "mnuSelectKeyMajor" : "mnuSelectKeyMinor", i, "",
                        major ? &frmContainer::mnuSelectKeyMajor_Click : &frmContainer::mnuSelectKeyMinor_Click);
        // Fetched again after the adding, as actions() returns a copy of the list, and an earlier
        // one would lack the new items.
        const QList<QAction*> items = sub->actions();
        for (int i = 0; i < 12; ++i) items[i]->setText(QString::fromStdString(Captions[static_cast<std::size_t>(i)]));
    }
}

// The top bar draws the record options' pictures; this form holds them.
QImage frmContainer::Image1(std::int32_t Index) const { return RecordOptionPicture(Index, false); }
QImage frmContainer::Image2(std::int32_t Index) const { return RecordOptionPicture(Index, true); }

QImage frmContainer::NotePicture(std::int32_t Index) const {
    // Seven pictures, asked for by many menus and bars: each is drawn once.
    static std::array<QImage, 7> drawn;
    // An index out of range gets the nearest picture: -1 the whole note, 9 the one with four
    // flags.
    const auto value = static_cast<std::size_t>(std::clamp(Index, 0, 6));
    if (drawn[value].isNull()) drawn[value] = DrawNotePicture(kNoteValues[value]);
    return drawn[value];
}

// Also called directly, from Unload and StartWavPreview, to cut a preview short. With the handle
// at 0 it does nothing, so a second call does not free the stream twice.
void frmContainer::AudPlayWav_Timer_Timer() {
    if (WavPreviewStream == 0) return;
    AudioLib::StreamFree(WavPreviewStream);
    FreeStreamFXSlot(WavPreviewStream);
    audPlayWavTimer_.stop();
    WavPreviewStream = 0;
}

void frmContainer::StartWavPreview(std::uint32_t Stream, std::int32_t LengthMs) {
    // The former preview has to end before the handle is overwritten, or its stream could no
    // longer be freed.
    AudPlayWav_Timer_Timer();
    WavPreviewStream = Stream;
    // A clip of no length has nothing to play: its preview ends at once.
    if (LengthMs <= 0) {
        AudPlayWav_Timer_Timer();
        return;
    }
    audPlayWavTimer_.setInterval(LengthMs);
    audPlayWavTimer_.start();
}

// --- The shared menus as their callers open them ---------------------------------------------

FunctionSelectMenu::FunctionSelectMenu() : mnuFunctionSelect_MsgClass(mvr::mnuFunctionSelect_MsgClass) {}

FunctionSelectMenu& FunctionSelectMenu::Instance() {
    static FunctionSelectMenu instance;
    return instance;
}

QMenu* FunctionSelectMenu::Menu() const {
    return frmContainer::Instance().Menu(frmContainer::SharedMenu::FunctionSelect_Top);
}

QAction* FunctionSelectMenu::Item(std::int32_t Index) const {
    return frmContainer::Instance().Item(QStringLiteral("mnuFunctionSelect_%1").arg(Index));
}

void FunctionSelectMenu::Popup(const QPoint& At) {
    frmContainer::Instance().Popup(frmContainer::SharedMenu::FunctionSelect_Top, At);
}

VstListMenu& VstListMenu::Instance() {
    static VstListMenu instance;
    return instance;
}

QMenu* VstListMenu::Menu() const { return frmContainer::Instance().Menu(frmContainer::SharedMenu::VstListTOP); }

std::string VstListMenu::Tag(std::int32_t Index) const { return frmContainer::Instance().VstListTag(Index); }

// By the time Chosen runs, Shared_mnuEventClick_ClickedI holds the item's number, which Tag turns
// into the model's tag.
void VstListMenu::Popup(const QPoint& At, std::function<void()> Chosen) {
    frmContainer::Instance().Popup(frmContainer::SharedMenu::VstListTOP, At, std::move(Chosen));
}

}  // namespace mvr
