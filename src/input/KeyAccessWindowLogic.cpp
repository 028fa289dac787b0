/*
 * Keeps the hot-key window's list and its key-assigning dialogue as plain state over
 * KeyAccessTable. Fill stores the table indexes a search finds in rows_, and the row functions
 * translate through that map until the next Fill. Assigning starts with StartAssign; KeyReleased
 * then judges each released key and either finishes through Assign or leaves the key pending with
 * its owner for AnswerReplace. Table changes happen only in Assign and AnswerReplace.
 */
#include "input/KeyAccessWindowLogic.h"

#include <array>

#include "base/TextRoutines.h"
#include "platform/text/Encoding.h"

namespace mvr {

std::string KeyAccessWindowLogic::ModifierText(std::int32_t Mask) {
    switch (Mask) {
        case 1: return "Shift+ ";
        case 2: return "Ctrl + ";
        case 4: return "Alt + ";
        default: return {};
    }
}

// A combined mask such as 3 has no modifier text, so the key's name then stands alone.
std::string KeyAccessWindowLogic::KeyText(const KeyAccessEntry& Entry) {
    return ModifierText(Entry.Shift) + KeyNames()[Entry.KeyCode];
}

// Steps by whole UTF-8 characters, so a multi-byte letter changes case in one piece. Only a blank
// starts a word: "fx:reverb" becomes "Fx:reverb".
std::string KeyAccessWindowLogic::RowText(const std::string& DisplayName) {
    std::string out;
    bool wordStart = true;
    for (std::size_t i = 0; i < DisplayName.size();) {
        char32_t cp = 0;
        bool ok = false;
        const std::size_t n = text::DecodeUtf8(DisplayName, i, cp, ok);
        const std::string_view one(DisplayName.data() + i, n);
        if (one == " ") {
            out += ' ';
            wordStart = true;
        } else {
            out += wordStart ? text::ToUpper(one) : text::ToLower(one);
            wordStart = false;
        }
        i += n;
    }
    return out;
}

std::vector<std::int32_t> KeyAccessWindowLogic::Search(const std::string& SearchText) {
    const auto& table = KeyAccessTable();
    const std::string search = text::ToLower(text::TrimBlanks(SearchText));
    std::vector<std::int32_t> rows;
    if (search.empty()) {
        for (std::int32_t i = 0; i < kKeyAccessEntries && !table[static_cast<std::size_t>(i)].FunctionName.empty(); ++i)
            rows.push_back(i);
        return rows;
    }
    const std::vector<std::string> words = SplitText(search, ' ');
    for (std::int32_t i = 0; i < kKeyAccessEntries; ++i) {
        const std::string& name = table[static_cast<std::size_t>(i)].DisplayName;
        if (name.empty()) continue;
        const std::string lower = text::ToLower(name);
        bool all = true;
        // Words match as substrings in any order: "rev chan" finds "Set Channel Fx: Reverb".
        for (const std::string& w : words) all = all && lower.find(w) != std::string::npos;
        if (all) rows.push_back(i);
    }
    return rows;
}

std::vector<std::string> KeyAccessWindowLogic::Fill(const std::string& SearchText) {
    rows_ = Search(SearchText);
    std::vector<std::string> texts;
    for (std::int32_t i : rows_) texts.push_back(RowText(KeyAccessTable()[static_cast<std::size_t>(i)].DisplayName));
    return texts;
}

std::int32_t KeyAccessWindowLogic::EntryOfRow(std::int32_t Row) const {
    if (Row < 0 || Row >= static_cast<std::int32_t>(rows_.size())) return -1;
    return rows_[static_cast<std::size_t>(Row)];
}

std::int32_t KeyAccessWindowLogic::RowOfEntry(std::int32_t Entry) const {
    for (std::size_t r = 0; r < rows_.size(); ++r)
        if (rows_[r] == Entry) return static_cast<std::int32_t>(r);
    return -1;
}

KeyAccessWindowLogic::AssignStart KeyAccessWindowLogic::StartAssign(std::int32_t Row) {
    const std::int32_t entry = EntryOfRow(Row);
    if (entry < 0) return AssignStart::NoRow;
    if (KeyAccessTable()[static_cast<std::size_t>(entry)].Locked) return AssignStart::Locked;
    assigning_ = true;
    // The table index is kept rather than the row, so refilling the list while waiting does not
    // change the target.
    assignEntry_ = entry;
    return AssignStart::Waiting;
}

// Needs a StartAssign that returned Waiting, because Assign indexes the table with assignEntry_,
// which begins as -1.
KeyAccessWindowLogic::ReleaseResult KeyAccessWindowLogic::KeyReleased(std::int32_t KeyCode, std::int32_t Mask) {
    owner_ = -1;
    if (KeyCode == kVK_Control || KeyCode == kVK_Shift) return ReleaseResult::Ignored;
    if (KeyCode == kVK_Escape) {
        assigning_ = false;
        return ReleaseResult::Cancelled;
    }
    // A key the table has no code for (0) is no key at all: the functions
    // without a key must not meet it.
    if (KeyCode <= 0 || KeyCode >= kKeyNames) return ReleaseResult::Unsupported;
    const auto& table = KeyAccessTable();
    for (std::int32_t i = 0; i < kKeyAccessEntries; ++i) {
        const KeyAccessEntry& e = table[static_cast<std::size_t>(i)];
        // Key and mask must both match: a key held with Ctrl (mask 2) does not collide with the
        // same key alone (mask 0).
        if (e.KeyCode != KeyCode || e.Shift != Mask) continue;
        if (e.Locked) return ReleaseResult::Reserved;
        // Nothing in the table changes yet; the key waits in the pending fields and assigning_
        // stays true until AnswerReplace.
        owner_ = i;
        pendingKey_ = KeyCode;
        pendingMask_ = Mask;
        return ReleaseResult::AskReplace;
    }
    if (KeyNames()[static_cast<std::size_t>(KeyCode)].empty())
        return ReleaseResult::Unsupported;
    pendingKey_ = KeyCode;
    pendingMask_ = Mask;
    Assign();
    return ReleaseResult::Assigned;
}

KeyAccessWindowLogic::ReleaseResult KeyAccessWindowLogic::AnswerReplace(bool Yes) {
    if (!Yes || owner_ < 0) {
        assigning_ = false;
        owner_ = -1;
        return ReleaseResult::Cancelled;
    }
    // The old owner is cleared before Assign because it may be the very entry being assigned; in
    // the other order that entry would end up without a key.
    KeyAccessEntry& previous = KeyAccessTable()[static_cast<std::size_t>(owner_)];
    previous.KeyCode = 0;
    previous.Shift = 0;
    owner_ = -1;
    Assign();
    return ReleaseResult::Assigned;
}

void KeyAccessWindowLogic::Assign() {
    KeyAccessEntry& e = KeyAccessTable()[static_cast<std::size_t>(assignEntry_)];
    // The narrowing keeps the code whole, since KeyReleased lets only 1..255 become pending.
    e.KeyCode = static_cast<std::uint8_t>(pendingKey_);
    e.Shift = static_cast<std::uint8_t>(pendingMask_);
    assigning_ = false;
}

}  // namespace mvr
