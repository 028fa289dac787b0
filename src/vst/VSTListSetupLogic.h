#pragma once
// What the VST list dialog decides, over the program's VST list: its rows (the
// loadable entries in list order), the name a row shows when its edit is
// emptied, and what OK writes back into the list.

#include <cstdint>
#include <string>
#include <vector>

namespace mvr {

struct VSTListSetupRow {
    std::int32_t ListIndex = 0;  // the entry the row came from (its tag)
    std::string Name;            // the entry's display name
    std::string Type;            // "Instrument" or "Dsp"
    std::string Path;            // the entry's DllPath
    bool Checked = false;        // the entry's Enabled
};

// A row as the user left it, for OK.
struct VSTListSetupChoice {
    std::int32_t ListIndex = 0;
    std::string Name;
    bool Checked = false;
};

class VSTListSetupLogic {
public:
    // The rows of the list as it is now: valid entries up to the first free
    // one, only those the last probe could load.
    static std::vector<VSTListSetupRow> Rows();
    // The name of entry ListIndex without its alias: its plug-in name, else its
    // file name. The entry is left as it was.
    static std::string NameWithoutAlias(std::int32_t ListIndex);
    // OK: each choice's Enabled becomes its check mark (-1 or 0), and a name
    // that differs from the entry's display name becomes its alias. A choice
    // naming no valid entry is skipped.
    static void Apply(const std::vector<VSTListSetupChoice>& choices);
};

}  // namespace mvr
