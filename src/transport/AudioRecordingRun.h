#pragma once
// Recording an audio channel while the whole song plays around it: the MIDI
// channels through the event player and their in-process players, the Music
// Creator's parts, the other audio channels through the run's mixer, the
// metronome, the views following the play position, and the recorder fetching
// the input about every 80 ms.
//
// The run is set up by RecordWithPlayback and then made of passes driven from a
// timer (run::Drive), each reading the run's own clock, ending the run once a
// stop was asked for (AudioRunStop, or the transport's AudioRecStopRequest), the
// take has reached the largest size a WAV file may have, or the clock passed the
// recording area's end, clicking the metronome, refreshing
// the views at most every 10 clock milliseconds and stepping the players. Its
// end stops and completes the recording, puts the song's state back and then
// calls the run's Ended. One run at a time; main thread only.

#include <cstdint>
#include <functional>

namespace mvr {

class AudioRecordingCalls;

// True during a recording run (the busy test reads it).
extern bool AudioRunActive;
// Ends the run at its next pass: the transport's stop, or the run itself at the
// recording area's end.
extern bool AudioRunStop;

// Runs the song from TimePos (beats) with the audio channel of slot ChannelI
// recording, until stopped; the recording must have been started
// (Start_AudioRecording). Sets the run up and hands its passes to the driver;
// Ended runs after the run's last step (also when the event player never
// accepted the clock and the run was abandoned). Nothing happens while a run
// goes.
void RecordWithPlayback(std::int32_t ChannelI, double TimePos, bool AutoScroll, bool UseMetronome,
                        std::function<void()> Ended = {});
// One pass of the running recording; false once it has ended (its end steps
// then ran in this call) or when none runs.
bool RecordWithPlayback_Pass();
// Moves the MIDI channel players and the Music Creator, and the audio channel
// players, to the run's clock. The first gives the Music Creator's answer
// (false: none of its parts is pending or sounding).
bool Step_RecMidiPlayers();
void Step_RecAudioPlayers();

// What the transport's recording command calls: the audio tracks' own.
AudioRecordingCalls& AudioTracksRecording();

// Forgets a run, as at program start; for tests.
void ResetAudioRecordingRun();

}  // namespace mvr
