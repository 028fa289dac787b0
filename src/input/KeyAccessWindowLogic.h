#pragma once
// What the hot-key window decides, without the window: which functions a search
// lists and how their rows read, the text of a function's key, and what a key
// released while the window waits for a new key means. Changes go straight into
// KeyAccessTable.

#include <cstdint>
#include <string>
#include <vector>

#include "input/KeyAccessTable.h"

namespace mvr {

class KeyAccessWindowLogic {
public:
    // The modifier texts of masks 0..10 ("Shift+ ", "Ctrl + ", "Alt + " for 1, 2
    // and 4); every other mask, a combination or a mask from the file outside the
    // table, has an empty text.
    static std::string ModifierText(std::int32_t Mask);
    // The modifier text joined to the key's name: "Ctrl + Z".
    static std::string KeyText(const KeyAccessEntry& Entry);
    // A display name as a row shows it: every blank-separated word with its first
    // letter upper case and the rest lower case ("Set Channel Fx: Reverb").
    static std::string RowText(const std::string& DisplayName);

    // The table indexes a search lists, in table order. An empty search (after
    // trimming) lists the entries up to the first without a function name; else
    // the words (split at single blanks) must all occur in the lower-cased display
    // name, which must not be empty.
    static std::vector<std::int32_t> Search(const std::string& SearchText);

    // What the row map of the list shows now.
    const std::vector<std::int32_t>& Rows() const { return rows_; }
    // Refills the row map for a search and returns the rows' texts.
    std::vector<std::string> Fill(const std::string& SearchText);
    // The table index of a row, -1 for none.
    std::int32_t EntryOfRow(std::int32_t Row) const;
    // The row that shows a table index, -1 for none.
    std::int32_t RowOfEntry(std::int32_t Entry) const;

    // --- Giving a function a new key ---------------------------------------------------------
    enum class AssignStart {
        NoRow,    // nothing selected: nothing happens
        Locked,   // "This function key is locked and can't be changed"
        Waiting,  // the window now waits for the key (it beeps)
    };
    AssignStart StartAssign(std::int32_t Row);
    bool Assigning() const { return assigning_; }
    std::int32_t AssignEntry() const { return assignEntry_; }

    enum class ReleaseResult {
        Ignored,      // Ctrl or Shift alone: the window keeps waiting
        Cancelled,    // Escape: "Assign key canceled"; waiting ends
        Reserved,     // the key runs a locked function: the reserved-key message; waiting goes on
        AskReplace,   // another (or this) function has the key: ask "Key already used, replace ?"
        Unsupported,  // a key without a name: "Key not supported, please select another key"; waiting goes on
        Assigned,     // the function has the key: "Key assigned"; waiting ends
    };
    // The key released while waiting, with the release's modifier mask.
    ReleaseResult KeyReleased(std::int32_t KeyCode, std::int32_t Mask);
    // The answer to the replace question: Yes takes the key from the entry that
    // had it and assigns it; No ends the waiting and changes nothing.
    ReleaseResult AnswerReplace(bool Yes);
    // The entry that has the key just released (for the replace question), -1 for none.
    std::int32_t KeyOwner() const { return owner_; }

private:
    void Assign();

    std::vector<std::int32_t> rows_;
    bool assigning_ = false;
    std::int32_t assignEntry_ = -1;
    std::int32_t pendingKey_ = 0;
    std::int32_t pendingMask_ = 0;
    std::int32_t owner_ = -1;
};

}  // namespace mvr
