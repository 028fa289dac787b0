/*
 * Builds four popup menus, each a single instance made at first use, and reports what the user
 * picks through public result fields. Popup stores the caller's handler and returns at once; a
 * later click writes its result fields first and then runs the handler, which can therefore read
 * them. The chord and note popups write to one shared pair of results. Note names are taken from
 * the current notation when the items are captioned, so a change of notation needs SetRootCaptions
 * and SetNoteCaptions to reach items already made.
 */
#include "ui/input/SharedPopupMenus.h"

#include "base/NoteNames.h"
#include "input/FingerpickCatalogue.h"
#include "musiccreator/engine/PickingPatterns.h"
#include "platform/text/Encoding.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

ChordSelectionMenu& ChordSelectionMenu::Instance() {
    // The menu has no parent and lives as long as the program.
    static ChordSelectionMenu instance;
    return instance;
}

ChordSelectionMenu::ChordSelectionMenu() {
    menu_ = new QMenu();
    menu_->setObjectName(QStringLiteral("mnuChordSelectionTop"));
    for (int i = 0; i < 7; ++i) {
        QAction* item = menu_->addAction(QString());
        item->setObjectName(QStringLiteral("mnuChordSelection_%1").arg(i));
        items_[static_cast<std::size_t>(i)] = item;
        // Only the note is written. The chord type keeps the value of an earlier choice, so a
        // handler that accepts these seven items can't take it as part of this click.
        ConnectCommand(item, &QAction::triggered, menu_, [this, i] {
            mnu_SelectedNote = i;
            if (chosen_) chosen_();
        });
    }
    menu_->addSeparator();
    const char* names[12] = {"Major", "Minor",   "Diminished", "Seventh", "Minor Seventh", "Major Seventh",
                             "Suspended 2", "Suspended 4", "Fifth", "Sixth", "Ninth", "Augmented"};
    // A hundred and forty-four roots in all: each submenu gets its twelve when it
    // first opens (the program makes this menu as it starts).
    for (int t = 0; t < 12; ++t) {
        QMenu* sub = menu_->addMenu(QString::fromLatin1(names[t]));
        sub->setObjectName(QStringLiteral("mnuChords%1").arg(t));
        types_[static_cast<std::size_t>(t)] = sub;
        // aboutToShow comes before the submenu is drawn, so the roots are in place when it opens.
        ConnectCommand(sub, &QMenu::aboutToShow, sub, [this, t] { AddRoots(t); });
    }
}

// Fills the submenu first, so a caller that never opened it still finds its roots. ChordType must
// be 0 to 11, as nothing here checks it.
QMenu* ChordSelectionMenu::TypeMenu(std::int32_t ChordType) {
    AddRoots(ChordType);
    return types_[static_cast<std::size_t>(ChordType)];
}

void ChordSelectionMenu::AddRoots(std::int32_t ChordType) {
    const auto t = static_cast<std::size_t>(ChordType);
    // aboutToShow fires at every opening; without this flag each opening would add another twelve
    // roots.
    if (rootsAdded_[t]) return;
    rootsAdded_[t] = true;
    QMenu* sub = types_[t];
    for (int r = 0; r < 12; ++r) {
        QAction* root = sub->addAction(Q(NoteNameTable[CurrentNotation()][static_cast<std::size_t>(r)]));
        root->setObjectName(QStringLiteral("mnuChords%1_%2").arg(ChordType).arg(r));
        // For example, root 3 of submenu 1 ("Minor") is named mnuChords1_3, and a click on it sets
        // the type to 1 and the note to 3.
        ConnectCommand(root, &QAction::triggered, menu_, [this, ChordType, r] {
            mnu_SelectedChordType = ChordType;
            mnu_SelectedNote = r;
            if (chosen_) chosen_();
        });
    }
}

void ChordSelectionMenu::SetRootCaptions() {
    for (std::size_t t = 0; t < types_.size(); ++t) {
        if (!rootsAdded_[t]) continue;  // named as they are made
        const QList<QAction*> roots = types_[t]->actions();
        for (int r = 0; r < roots.size() && r < 12; ++r)
            roots[r]->setText(Q(NoteNameTable[CurrentNotation()][static_cast<std::size_t>(r)]));
    }
}

void ChordSelectionMenu::Popup(const QPoint& At, std::function<void()> Chosen) {
    // The handler stays stored after a choice or a dismissed popup until the next call replaces
    // it, so whatever it captures has to stay valid that long.
    chosen_ = std::move(Chosen);
    menu_->popup(At);
}

NoteSelectionMenu& NoteSelectionMenu::Instance() {
    // The menu has no parent and lives as long as the program.
    static NoteSelectionMenu instance;
    return instance;
}

// Binding the two references creates the chord popup first if need be. Being completed earlier,
// that static is also destroyed later, so the references hold for this object's whole life.
NoteSelectionMenu::NoteSelectionMenu()
    : mnu_SelectedNote(ChordSelectionMenu::Instance().mnu_SelectedNote),
      mnu_SelectedChordType(ChordSelectionMenu::Instance().mnu_SelectedChordType) {
    menu_ = new QMenu();
    menu_->setObjectName(QStringLiteral("mnuNoteSelectionTop"));
    // Starting captions only; the caller puts its own on these items.
    const char* design[7] = {"C", "D", "E", "F", "G", "A", "B"};
    for (int i = 0; i < 7; ++i) {
        QAction* item = menu_->addAction(QString::fromLatin1(design[i]));
        item->setObjectName(QStringLiteral("mnuNoteSelection_%1").arg(i));
        items_[static_cast<std::size_t>(i)] = item;
        ConnectCommand(item, &QAction::triggered, menu_, [this, i] {
            mnu_SelectedNote = i;
            if (chosen_) chosen_();
        });
    }
    menu_->addSeparator();
    allNotes_ = menu_->addMenu(QStringLiteral("..."));
    allNotes_->setObjectName(QStringLiteral("mnuAllNotesSelectionTop"));
    for (int n = 0; n < 12; ++n) {
        QAction* note = allNotes_->addAction(QString());
        note->setObjectName(QStringLiteral("mnuAllNotesSelection_%1").arg(n));
        ConnectCommand(note, &QAction::triggered, menu_, [this, n] {
            mnu_SelectedNote = n;
            // 0 is the index of "Major" in the chord popup, so a plain note replaces whatever type
            // an earlier chord choice left in the shared field.
            mnu_SelectedChordType = 0;
            if (chosen_) chosen_();
        });
    }
    // Has to follow the loop above, because it captions the items already in the submenu.
    SetNoteCaptions();
}

void NoteSelectionMenu::SetNoteCaptions() {
    const QList<QAction*> notes = allNotes_->actions();
    for (int n = 0; n < notes.size() && n < 12; ++n)
        notes[n]->setText(Q(NoteNameTable[CurrentNotation()][static_cast<std::size_t>(n)]));
}

void NoteSelectionMenu::Popup(const QPoint& At, std::function<void()> Chosen) {
    chosen_ = std::move(Chosen);
    menu_->popup(At);
}

SharedListMenu& SharedListMenu::Instance() {
    // The menu has no parent and lives as long as the program.
    static SharedListMenu instance;
    return instance;
}

SharedListMenu::SharedListMenu() {
    menu_ = new QMenu();
    menu_->setObjectName(QStringLiteral("mnu_SharedTop"));
    // Resetting the still empty list is what creates item 0.
    ResetSharedListMenu();
}

void SharedListMenu::ResetSharedListMenu() {
    // Deleting a QAction also takes it out of the menu. Removal runs from the back, so the index
    // each remaining item captured still equals its place in items_.
    while (items_.size() > 1) {
        delete items_.back();
        items_.pop_back();
    }
    Item(0)->setText(QStringLiteral("Shared1"));
    items_[0]->setSeparator(false);
    items_[0]->setVisible(true);
    mnu_SharedClickedI = -1;
    chosen_ = nullptr;
}

// Grows the list one item at a time, so menu order and index order stay the same. With only item 0
// loaded, Item(3) makes items 1, 2 and 3 and returns the last.
QAction* SharedListMenu::Item(std::int32_t Index) {
    while (static_cast<std::int32_t>(items_.size()) <= Index) {
        const auto i = static_cast<std::int32_t>(items_.size());
        QAction* item = menu_->addAction(QString());
        item->setObjectName(QStringLiteral("mnu_Shared_%1").arg(i));
        item->setVisible(false);
        ConnectCommand(item, &QAction::triggered, menu_, [this, i] {
            mnu_SharedClickedI = i;
            if (chosen_) chosen_();
        });
        items_.push_back(item);
    }
    return items_[static_cast<std::size_t>(Index)];
}

// Reuses loaded items and adds what is lacking. With five items loaded, the captions "A", "-", "B"
// show items 0 to 2, make item 1 a separator and hide items 3 and 4; an empty list hides them all.
void SharedListMenu::ShowItems(const std::vector<std::string>& Captions) {
    for (std::size_t i = 0; i < Captions.size(); ++i) {
        QAction* item = Item(static_cast<std::int32_t>(i));
        item->setText(Q(Captions[i]));
        // Set both ways, since a reused item may have been a separator in the previous list.
        item->setSeparator(Captions[i] == "-");
        item->setVisible(true);
    }
    for (std::size_t i = Captions.size(); i < items_.size(); ++i) items_[i]->setVisible(false);
}

void SharedListMenu::Popup(const QPoint& At, std::function<void()> Chosen) {
    // mnu_SharedClickedI is not cleared here, so after a dismissed popup it still holds the
    // previous choice; only the handler's call tells of a new one.
    chosen_ = std::move(Chosen);
    menu_->popup(At);
}

SharedPatternMenu& SharedPatternMenu::Instance() {
    // The menu has no parent and lives as long as the program.
    static SharedPatternMenu instance;
    return instance;
}

// The menu starts empty; BuildPickingPatternMenu has to fill it before Popup has anything to show.
SharedPatternMenu::SharedPatternMenu() {
    menu_ = new QMenu();
    menu_->setObjectName(QStringLiteral("mnu_Shared_SubGrp_Top"));
}

void SharedPatternMenu::Clicked(std::int32_t Index, std::int32_t Group, const QString& Caption, std::int32_t Tag,
                                bool HasTag) {
    // The tag is written for finger-pick items only. After any other click it still holds an older
    // pattern number, so read it only when the group is 10.
    if (HasTag) mnu_SharedSubGrp_ClickedTAG = Tag;
    mnu_SharedSubGrp_ClickedI = Index;
    mnu_SharedSubGrp_ClickedGroup = Group;
    mnu_SharedSubGrp_ClickedCaption = Caption.toStdString();
    if (chosen_) chosen_();
}

void SharedPatternMenu::BuildPickingPatternMenu(const std::string& CurrentPattern, std::int32_t ChordType) {
    const std::string current = text::TrimBlanks(CurrentPattern);
    // The last build's submenus go with its items.
    const QList<QMenu*> old = menu_->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    // clear() removes the actions but leaves the submenus alive as child widgets, so without the
    // deletion below they would pile up with each build.
    menu_->clear();
    qDeleteAll(old);
    const std::vector<PickingPatternGroup> groups = LoadPickingPatternGroups();
    for (std::size_t g = 0; g < groups.size() && g < static_cast<std::size_t>(kPickingGroupsShown); ++g) {
        // A skipped group still uses up its number: if group 1 is empty, the next submenu is
        // mnu_Shared_SubGrp2 and its clicks report group 2.
        if (groups[g].Patterns.empty()) continue;
        QMenu* sub = menu_->addMenu(Q(groups[g].Name));
        sub->setObjectName(QStringLiteral("mnu_Shared_SubGrp%1").arg(g));
        for (std::size_t k = 0; k < groups[g].Patterns.size(); ++k) {
            const QString caption = Q(groups[g].Patterns[k]);
            QAction* item = sub->addAction(caption);
            item->setCheckable(true);
            // The text alone is compared, so a pattern listed in two groups is ticked in both.
            item->setChecked(groups[g].Patterns[k] == current);
            const auto index = static_cast<std::int32_t>(k);
            const auto group = static_cast<std::int32_t>(g);
            ConnectCommand(item, &QAction::triggered, menu_,
                             [this, index, group, caption] { Clicked(index, group, caption, 0, false); });
        }
    }
    QMenu* finger = nullptr;
    std::int32_t listed = 0;
    for (std::int32_t i = 0; i <= FingerpickLast && i < static_cast<std::int32_t>(FingerpickPatterns.size()); ++i) {
        const FingerpickPatternInfo& e = FingerpickPatterns[static_cast<std::size_t>(i)];
        if (e.ChordType != ChordType) continue;
        // Made at the first match, so a chord type without fingerpick patterns gets no empty
        // submenu.
        if (!finger) {
            finger = menu_->addMenu(QStringLiteral("Finger pick"));
            finger->setObjectName(QStringLiteral("mnu_Shared_SubGrp10"));
        }
        const QString caption = Q(e.Name);
        QAction* item = finger->addAction(caption);
        // Counts listed items, not catalogue positions: if entries 4 and 9 match, they get 0 and
        // 1. The pattern number passed as the tag is what identifies the pattern.
        const std::int32_t index = listed++;
        const std::int32_t number = e.PatternNumber;
        ConnectCommand(item, &QAction::triggered, menu_,
                         [this, index, caption, number] { Clicked(index, 10, caption, number, true); });
    }
    menu_->addSeparator();
    QAction* none = menu_->addAction(QStringLiteral("--"));
    none->setObjectName(QStringLiteral("mnu_Shared_SubGrp_12"));
    ConnectCommand(none, &QAction::triggered, menu_, [this] { Clicked(12, -1, QStringLiteral("--"), 0, false); });
}

void SharedPatternMenu::Popup(const QPoint& At, std::function<void()> Chosen) {
    chosen_ = std::move(Chosen);
    menu_->popup(At);
}

}  // namespace mvr
