#pragma once
// Reworking a Music Creator event's data (a channel's type-5 event or a style
// key's) through the players and the arranger's hidden part editors.

#include "model/EventRecords.h"

namespace mvr {

// A bass event's lead-in switched off (PreSet 0); other styles are left alone.
void ClearBassPreFlag(MCEventData& Event);
// The derived part brought up to date: clean guitar and piano recompute their
// chord through their editor; a bass event gets its lead-in's length.
void MCEventData_Update(MCEventData& Event);
// The block refilled with its style's defaults through its own style's editor.
void MCEventData_SetDefaults(MCEventData& Event);

}  // namespace mvr
