/*
 * Builds the VST list dialog's rows from the shared list and writes the dialog's answers back into
 * it. Each row carries the index of its entry and Apply finds the entry again by that index, so
 * the list must keep its order between the two calls.
 */
#include "vst/VSTListSetupLogic.h"

#include "vst/VSTList.h"

namespace mvr {

std::vector<VSTListSetupRow> VSTListSetupLogic::Rows() {
    std::vector<VSTListSetupRow> rows;
    std::vector<VSTListSetupRow> failed;
    const VSTListTable& list = VSTList();
    // The entry at the upper bound is the end marker and is left out; a fresh list has bound 0 and
    // gives no rows.
    for (std::int32_t i = 0; i < list.UpperBound(); ++i) {
        const VSTListEntry& e = list[i];
        if (e.DllSize == 0) break;
        if (e.Loadable != -1) {
            failed.push_back({i, GetVSTDisplayName(e), VSTLoadProblemText(e.LoadProblem), e.DllPath, false, false,
                              e.LoadProblem == kLoadProblemProbeAgain});
            continue;
        }
        rows.push_back({i, GetVSTDisplayName(e), e.Info.isInstrument != 0 ? "Instrument" : "Dsp", e.DllPath,
                        e.Enabled != 0, true});
    }
    rows.insert(rows.end(), failed.begin(), failed.end());
    return rows;
}

std::string VSTListSetupLogic::NameWithoutAlias(std::int32_t ListIndex) {
    if (!VSTList().InRange(ListIndex)) return {};
    VSTListEntry plain = VSTList()[ListIndex];
    plain.Alias.clear();
    return GetVSTDisplayName(plain);
}

std::string VSTListSetupLogic::ProbeAgainText() { return VSTLoadProblemText(kLoadProblemProbeAgain); }

void VSTListSetupLogic::Apply(const std::vector<VSTListSetupChoice>& choices) {
    VSTListTable& list = VSTList();
    const std::int32_t valid = list.ValidCount();
    for (const VSTListSetupChoice& c : choices) {
        if (c.ListIndex < 0 || c.ListIndex >= valid) continue;
        VSTListEntry& e = list[c.ListIndex];
        if (e.Loadable != -1) {
            if (c.ProbeAgain) e.LoadProblem = kLoadProblemProbeAgain;
            continue;
        }
        e.Enabled = c.Checked ? -1 : 0;
        // An untouched name equals the display name, so a name taken from the file does not turn
        // into an alias. An emptied name clears the alias.
        if (c.Name != GetVSTDisplayName(e)) e.Alias = c.Name;
    }
}

}  // namespace mvr
