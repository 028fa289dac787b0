/*
 * Undoes what an earlier test left in the process-wide sound state by calling each layer's own
 * reset in turn, devices first and the MIDI send layer last.
 */
#include "support/SoundOutputState.h"

#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "output/GCM_Midi.h"
#include "output/MidiCapture.h"
#include "output/midiapi.h"

namespace mvr::test {

void ResetSoundOutputState() {
    ResetOutputDevices();
    InitOutputChannels();
    ClearOutputChannels();
    ResetModelGlobals();
    ResetGlobalChannels();
    CreatePatchLists();
    ResetMidiCapture();
    ResetGCMMidi();
}

}  // namespace mvr::test
