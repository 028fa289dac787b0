#include "platform/eventplayer/InstrumentSink.h"

#include "platform/vst/Melvora.h"

namespace mvr::corvane {
namespace {

// The library's event codes.
constexpr std::int32_t kEventNote = 1;
constexpr std::int32_t kEventProgram = 2;

}  // namespace

void InstrumentSink::Deliver(const SinkTarget& target, const SinkEvent& event, std::int64_t) {
    if (target.handle == 0) return;
    const std::int32_t channel = target.midiChannel & 0x0F;
    switch (event.kind) {
        case SinkEvent::Kind::NoteOn:
            melvora::BASS_VST2_ProcessEvent(target.handle, channel, kEventNote, event.note | (event.velocity << 8), 0);
            break;
        case SinkEvent::Kind::NoteOff:
            melvora::BASS_VST2_ProcessEvent(target.handle, channel, kEventNote, event.note, 0);
            break;
        case SinkEvent::Kind::Patch:
            melvora::BASS_VST2_ProcessEvent(target.handle, channel, kEventProgram, event.program, 0);
            break;
    }
}

}  // namespace mvr::corvane
