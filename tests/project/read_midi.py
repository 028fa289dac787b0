# Prints what an independent parser (mido) reads from a MIDI file, one line per
# item, for the tests to compare: the header, tempos, texts, programs, the
# volume and pan controllers, and notes paired from their on and off events (a
# note-on of a key still sounding, and a note never ended, get lines of their own).
# With "ons" after the file name: every note-on alone, as "on <track> port <p>
# ch <c> key <k> at <tick> vel <v>" (drum parts send no note-offs).
import sys

import mido

mf = mido.MidiFile(sys.argv[1])
ons = len(sys.argv) > 2 and sys.argv[2] == "ons"
print(f"type {mf.type} division {mf.ticks_per_beat} tracks {len(mf.tracks)}")
for i, track in enumerate(mf.tracks):
    tick = 0
    port = 0
    sounding = {}
    for m in track:
        tick += m.time
        if m.type == "midi_port":
            port = m.port
        elif m.type == "set_tempo":
            print(f"tempo {i} {tick} {m.tempo}")
        elif m.type in ("text", "copyright"):
            print(f"{m.type} {i} {m.text}")
        elif m.type == "program_change":
            print(f"program {i} port {port} ch {m.channel} at {tick} {m.program}")
        elif m.type == "control_change" and m.control in (7, 10):
            print(f"cc{m.control} {i} port {port} ch {m.channel} at {tick} {m.value}")
        elif ons:
            if m.type == "note_on" and m.velocity > 0:
                print(f"on {i} port {port} ch {m.channel} key {m.note} at {tick} vel {m.velocity}")
        elif m.type == "note_on" and m.velocity > 0:
            if (m.channel, m.note) in sounding:
                print(f"again {i} port {port} ch {m.channel} key {m.note} at {tick}")
            sounding[(m.channel, m.note)] = (tick, m.velocity)
        elif m.type in ("note_on", "note_off"):
            start, velocity = sounding.pop((m.channel, m.note))
            print(f"note {i} port {port} ch {m.channel} key {m.note} {start}-{tick} vel {velocity}")
    for key in sounding:
        print(f"unended {i} {key}")
