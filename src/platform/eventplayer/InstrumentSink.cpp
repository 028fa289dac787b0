/*
 * Turns player events into queued events of the melvora library, each stamped with the engine
 * frame computed from its due moment. The lead comes from the same helper the synthesizer sink
 * falls back on. No state is kept between calls.
 */
#include "platform/eventplayer/InstrumentSink.h"

#include "platform/audio/SynthTiming.h"
#include "platform/eventplayer/SynthSink.h"
#include "platform/vst/Melvora.h"

namespace mvr::corvane {
namespace {

// The library's event codes.
constexpr std::int32_t kEventNote = 1;
constexpr std::int32_t kEventProgram = 2;

}  // namespace

std::int64_t InstrumentSink::LeadUs() const { return EngineLeadUs(); }

void InstrumentSink::Deliver(const SinkTarget& target, const SinkEvent& event, std::int64_t dueUs) {
    if (target.handle == 0) return;
    const std::int32_t channel = target.midiChannel & 0x0F;
    const std::int64_t frame = audio::EngineFrameAtUs(dueUs);
    switch (event.kind) {
        case SinkEvent::Kind::NoteOn:
            // Note in the low byte, velocity in the next: note 60 at velocity 100 gives 60 + 25600
            // = 25660. NoteOff passes the bare note, so its velocity byte is 0.
            melvora::BASS_VST2_ProcessEventAt(target.handle, channel, kEventNote, event.note | (event.velocity << 8),
                                              frame);
            break;
        case SinkEvent::Kind::NoteOff:
            melvora::BASS_VST2_ProcessEventAt(target.handle, channel, kEventNote, event.note, frame);
            break;
        case SinkEvent::Kind::Patch:
            melvora::BASS_VST2_ProcessEventAt(target.handle, channel, kEventProgram, event.program, frame);
            break;
    }
}

}  // namespace mvr::corvane
