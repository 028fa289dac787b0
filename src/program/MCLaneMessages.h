#pragma once
// The messages a new Music Creator lane sends, over the dispatcher.

#include "musiccreator/engine/MCLanes.h"

namespace mvr {

// Msg_AddChannel (a MIDI channel at the last list position, no undo step, the
// style byte), Msg_SetChannelPatch and Msg_SetChannelPan without undo steps,
// and Msg_DeleteChannel.
arranger::LaneSends DispatcherLaneSends();

}  // namespace mvr
