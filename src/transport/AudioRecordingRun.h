#pragma once
// Recording an audio channel while the whole song plays around it.

#include <cstdint>

namespace mvr {

class AudioRecordingCalls;

// True during a recording run (the busy test reads it).
extern bool AudioRunActive;
// Ends the run at its next pass: the transport's stop, or the run itself at the
// recording area's end.
extern bool AudioRunStop;

// Runs the song from TimePos with channel ChannelI recording, until stopped.
void RecordWithPlayback(std::int32_t ChannelI, double TimePos, bool AutoScroll, bool UseMetronome);
// Moves the MIDI channel players and the Music Creator, and the audio channel
// players, to the run's clock.
bool Step_RecMidiPlayers();
void Step_RecAudioPlayers();

// What the transport's recording command calls: the audio tracks' own.
AudioRecordingCalls& AudioTracksRecording();

}  // namespace mvr
