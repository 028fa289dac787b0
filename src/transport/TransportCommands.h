#pragma once
// The transport's commands: record, play and stop as the transport window's
// buttons give them, and practice as the keyboard window's Practice button
// starts it. The windows (the transport window, the keyboard window, the main
// window's menu, the hot keys) call these; the runs' passes go to the driver
// of RunServices. Main thread only.

#include <cstdint>

namespace mvr {

// Records the current channel from the start of the recording area (a MIDI
// channel: a recording run of MainRecorder, after the undo step "Recording").
// Refuses, with its message, when no channel is selected or practice runs; does
// nothing while a run goes.
void Transport_Record();
// Plays the song from the play position, nothing while a run goes. With
// ShowPianoLayout the recording keyboard display shows the notes of the
// selected MIDI channel's output.
void Transport_Play(bool ShowPianoLayout);
// Asks the running recording and playback to stop; each notices at its next pass.
void Transport_Stop();

// Starts practice on the current MIDI channel, or on output 0 when there is none
// (nothing while a recording or playback goes): the keyboard window's Practice
// button. Its passes then come every 5 ms from the practice timer (the keyboard
// window's, else a driver of its own). Practice that runs already ends first and
// starts again on the same timer.
bool StartPractice();
// The set-up of a practice run alone, without its timer (a practice run still
// going ends first); true when it runs.
bool SetUpPractice();
// One tick of the practice timer: a pass of the practice run, and a restart on
// the new channel when the current channel changed to a MIDI channel (the same
// timer then drives the new run). False once the practice run has ended (the
// timer stops).
bool PracticeTimer_Tick();

// Ends every run now, its end steps included, without waiting for the timers:
// for the main window's closing and a project's replacement.
void FinishRunsNow();

}  // namespace mvr
