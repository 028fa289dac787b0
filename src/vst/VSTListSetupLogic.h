#pragma once
// What the VST list dialog decides, over the program's VST list: its rows (the
// loadable entries in list order, to check and rename, then those the last
// probe could not load, greyed, with the reason), the name a row shows when its
// edit is emptied, and what OK writes back into the list.

#include <cstdint>
#include <string>
#include <vector>

namespace mvr {

struct VSTListSetupRow {
    std::int32_t ListIndex = 0;  // the entry the row came from (its tag)
    std::string Name;            // the entry's display name
    std::string Type;            // "Instrument" or "Dsp"; for one not loadable, why it is not
    std::string Path;            // the entry's DllPath
    bool Checked = false;        // the entry's Enabled
    bool Loadable = true;        // false: greyed, with no check mark and no new name
    bool ProbeAgain = false;     // one not loadable that the next scan probes again
};

// A row as the user left it, for OK.
struct VSTListSetupChoice {
    std::int32_t ListIndex = 0;
    std::string Name;
    bool Checked = false;
    bool ProbeAgain = false;  // a row that is not loadable: probe its file again at the next start
};

class VSTListSetupLogic {
public:
    // The rows of the list as it is now, from the valid entries up to the first
    // free one: the loadable ones, then the others.
    static std::vector<VSTListSetupRow> Rows();
    // The name of entry ListIndex without its alias: its plug-in name, else its
    // file name. The entry is left as it was.
    static std::string NameWithoutAlias(std::int32_t ListIndex);
    // The Type a row that is not loadable shows once the user asked for one more probe.
    static std::string ProbeAgainText();
    // OK: for a loadable entry, its Enabled becomes the choice's check mark (-1
    // or 0), and a name that differs from the entry's display name becomes its
    // alias; an entry that is not loadable keeps both, and is marked to be
    // probed again at the next start when the choice asks for it. A choice
    // naming no valid entry is skipped.
    static void Apply(const std::vector<VSTListSetupChoice>& choices);
};

}  // namespace mvr
