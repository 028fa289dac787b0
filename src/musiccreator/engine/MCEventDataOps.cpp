// PLACEHOLDER: its owner replaces this file.
#include "musiccreator/engine/MCEventDataOps.h"

namespace mvr {

void ClearBassPreFlag(MCEventData&) {}
void MCEventData_Update(MCEventData&) {}
void MCEventData_SetDefaults(MCEventData&) {}

}  // namespace mvr
