#pragma once
// Bringing the project back to its starting state: Clear_ProjectData releases
// everything a project owns and leaves empty tables; NewProject clears and then
// installs every default of an empty project titled "Untitled"; Reset_FxDefaults
// writes the default parameters of the five effects into every effect slot.
// Main thread only.

namespace mvr {

// Channels with their windows and event lists, automation curves, undo and redo
// steps, loaded plug-ins and effect settings are released; the output channels
// lose their instruments and take their default names. The tempo, metronome,
// marks, title and path keep their values: the caller loads a project next or
// ends the program. A new project session begins (ClipboardClass.h): clips
// copied before are not pasted into the next project.
void Clear_ProjectData();

// A cleared project with every default: no channels, one mark "Start", tempo
// 80, no tempo changes, no recording area, play position 0, every effect off,
// an empty Music Creator song, no path, title "Untitled", not changed. Loads the
// default SoundFont list (its error box, and the list file deleted, when it
// cannot be loaded) and deletes the clip files of project 0.
void NewProject();
// NewProject without the deletion of project 0's clip files: a file read in
// place of the open project may yet be refused, and an untitled project's
// recordings are those files. DeleteUnsavedClipFiles deletes them.
void NewProjectKeepingClipFiles();
void DeleteUnsavedClipFiles();

// Every effect slot gets the five effects' default parameters; the switches
// are not touched.
void Reset_FxDefaults();

// The synthesizer's mixer graph rebuilt for the project's channels (through the
// plug-in host when one is installed, so that effect chains and instruments
// join it): a loaded, imported or new project plays through it from its first
// Play. Nothing to do with a MIDI device as the output.
void RebuildProjectRouting();

// The main window's caption: "Melvora - " + the title + " [" + ProjectPath + "]".
void Update_MainCaption();

}  // namespace mvr
