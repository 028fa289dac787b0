#pragma once
// The transport's commands: record, play and stop as the transport window's
// buttons give them, and practice as the keyboard window's Practice button
// starts it. The windows (the transport window, the keyboard window, the main
// window's menu, the hot keys) call these; the runs' passes go to the driver
// of RunServices. Main thread only.

#include <cstdint>
#include <optional>
#include <string>

namespace mvr {

// Records the current channel from the start of the recording area (a MIDI
// channel: a recording run of MainRecorder, after the undo step "Recording"; an
// audio channel: a recording of the main window's recording device into a new
// clip while the song plays, with the level window standing). Refuses, with its
// message, when no channel is selected or practice runs; does nothing while a
// run goes or is being set up.
void Transport_Record();
// Plays the song from the play position, nothing while a run goes. With
// ShowPianoLayout the recording keyboard display shows the notes of the
// selected MIDI channel's output.
void Transport_Play(bool ShowPianoLayout);
// Asks the running recording, audio recording and playback to stop; each
// notices at its next pass.
void Transport_Stop();
// The "Stop recording/playing" hot key (Escape): Transport_Stop,
// and a running practice asked to end too.
void Transport_StopAll();

// The transport's position buttons: Index 0 the song's start, 1 eight beats
// back (not before 0), 2 eight beats on (not past the song's end), 3 the song's
// end. Nothing while a recording runs, nor for another index; during a playback
// the run takes the new position up as a seek.
void Transport_MovePlayPos(std::int32_t Index);
// Where a position button moves the play position from PlayPos; nullopt for an
// index that names no button.
std::optional<double> PositionButtonTarget(std::int32_t Index, double PlayPos, double SongLength);
// The transport's time display of a song position: "bar:beat/min:sec:tenths".
std::string TimeDisplayText(double Pos);

// The marks as the hot keys and the Marks menu use them: a mark (its slot in
// MarksTable) becomes the recording area; no recording area; the start or the
// end of the recording area at the play position.
void Marks_SelectMark(std::int32_t Slot);
void Marks_SelectNone();
void Marks_SetStartAtPlayPos();
void Marks_SetEndAtPlayPos();

// Starts practice on the current MIDI channel, or on output 0 when there is none
// (nothing while a recording or playback goes, or while a run is being set up):
// the keyboard window's Practice button. Its passes then come every 5 ms from the
// practice timer (the keyboard window's, else a driver of its own). Practice that
// runs already ends first and starts again on the same timer.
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
