#include "musiccreator/engine/MCEventDataOps.h"

#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/engine/MCEngineServices.h"
#include "musiccreator/engine/MCStyles.h"
#include "musiccreator/engine/mc_BassClass.h"

namespace mvr {
namespace {

// Blocks the arranger's hidden editors report from here on belong to no song event.
void DetachPartEditors() {
    if (MCEngineHooks().Set_Safe_MCCtrlInternalData_EventI) MCEngineHooks().Set_Safe_MCCtrlInternalData_EventI();
}

// The block through the hidden part editor of `Style`; without the arranger it stays as it is.
void PassThroughEditor(std::int32_t Style, MCEventData& Event) {
    if (MCEngineHooks().PassThroughPartEditor) MCEngineHooks().PassThroughPartEditor(Style, Event.CtrlData.data());
}

}  // namespace

void ClearBassPreFlag(MCEventData& Event) {
    if (Event.Style != MCStyle_Bass) return;
    MCCtrlBlock(Event.CtrlData).SetPreSet(0);
}

void MCEventData_Update(MCEventData& Event) {
    DetachPartEditors();
    switch (Event.Style) {
        case MCStyle_GuitarClean:
        case MCStyle_Piano:
            MCCtrlBlock(Event.CtrlData).SetRecompute(255);
            PassThroughEditor(Event.Style, Event);
            break;
        case MCStyle_Bass: {
            mc_BassClass scratch;
            scratch.LoadData(Event.CtrlData.data());
            Event.PrePatternLength = scratch.PRE_Start;
            break;
        }
        default:
            break;
    }
}

void MCEventData_SetDefaults(MCEventData& Event) {
    DetachPartEditors();
    MCCtrlBlock(Event.CtrlData).SetInitialised(0);
    if (Event.Style <= MCStyle_Piano) PassThroughEditor(Event.Style, Event);
}

}  // namespace mvr
