/*
 * Queues player events on synthesizer streams at the frame of their due moment, and computes the
 * lead by which they are handed over early. A frame mapping or a lead given to the constructor
 * replaces the engine's own.
 */
#include "platform/eventplayer/SynthSink.h"

#include "platform/audio/AudioEngine.h"
#include "platform/audio/SynthTiming.h"

namespace mvr::corvane {
namespace {

// Besides two device buffers, room for the player's own wake-up.
constexpr std::int64_t kLeadMarginUs = 5000;

}  // namespace

std::int64_t EngineLeadUs() {
    const std::uint32_t rate = audio::EngineRate();
    // A rate of 0 would divide by zero below, so the margin alone is the lead.
    if (rate == 0) return kLeadMarginUs;
    // For example, 480 frames at 48000 Hz last 10000 µs, which makes the lead 25000 µs.
    const std::int64_t buffer = static_cast<std::int64_t>(audio::BufferFrames()) * 1'000'000 / rate;
    return 2 * buffer + kLeadMarginUs;
}

// Only a negative value falls back to the engine; 0 is a valid lead.
std::int64_t SynthSink::LeadUs() const { return leadUs_ >= 0 ? leadUs_ : EngineLeadUs(); }

void SynthSink::Deliver(const SinkTarget& target, const SinkEvent& event, std::int64_t dueUs) {
    const std::int64_t frame = frameAt_ ? frameAt_(dueUs) : audio::EngineFrameAtUs(dueUs);
    const int ch = target.midiChannel;
    switch (event.kind) {
        case SinkEvent::Kind::NoteOn:
            audio::QueueSynthEvent(target.handle, frame, audio::SynthEvent::NoteOn(ch, event.note, event.velocity));
            break;
        case SinkEvent::Kind::NoteOff:
            audio::QueueSynthEvent(target.handle, frame, audio::SynthEvent::NoteOff(ch, event.note));
            break;
        case SinkEvent::Kind::Patch:
            // Both share one frame; the bank is queued first because a program is chosen from the
            // bank already set.
            audio::QueueSynthEvent(target.handle, frame, audio::SynthEvent::Bank(ch, event.bank));
            audio::QueueSynthEvent(target.handle, frame, audio::SynthEvent::Program(ch, event.program));
            break;
    }
}

}  // namespace mvr::corvane
