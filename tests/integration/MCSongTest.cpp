// The accompaniment from end to end, through the program's own paths: a project
// whose Music Creator song has four lanes (drums, bass, distorted guitar and a
// clean guitar) over eight bars of C, Am, F and G is written and opened again,
// then played by the event player into the synthesizer, exported to WAV and to
// MIDI. The notes the song's timeline sends live, stepped on the MIDI export's
// tick grid into a recording bridge, are the reference: every path must sound
// each of them once, at its time.
//
// The SoundFont is the test's own: one preset and one drum kit, both a sine that
// dies away within 40 ms, so that every note is an attack of its own and its
// onset can be found as the first sound after a silence.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "AccompanimentProgram.h"
#include "AccompanimentSong.h"
#include "SongOnsetHarness.h"
#include "base/AppPaths_Class.h"
#include "base/NoteNames.h"
#include "base/Settings.h"
#include "base/Utilities.h"
#include "base/VGetTickCount.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "model/TempoChangeClass.h"
#include "input/FingerpickCatalogue.h"
#include "input/NotesStuff.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/engine/MCEngineServices.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "musiccreator/parts/CleanGuitarBoxLogic.h"
#include "output/DLSListClass.h"
#include "output/GCM_Midi.h"
#include "output/MidiCapture.h"
#include "output/PartPlayers.h"
#include "output/RenderModule.h"
#include "output/midiapi.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SoundFontBuilder.h"
#include "platform/eventplayer/Corvane.h"
#include "platform/files/PathUtil.h"
#include "platform/vst/Melvora.h"
#include "program/Wiring.h"
#include "project/LoadProject.h"
#include "project/MidiFileExport.h"
#include "project/MidiImport_Class.h"
#include "project/NewProject.h"
#include "project/ProjectState.h"
#include "project/SaveProject.h"
#include "support/MidiFileBytes.h"
#include "support/MidiReadout.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/RunAndRead.h"
#include "support/SoundOutputState.h"
#include "support/SystemSoundFonts.h"
#include "support/TempDir.h"
#include "transport/ExportRendering.h"
#include "transport/ExportServices.h"
#include "transport/Player_Recorder.h"
#include "transport/ProjectTempoMap.h"
#include "transport/RunServices.h"
#include "transport/TransportCommands.h"
#include "vst/VstDsp.h"

namespace mvr::test::mcsong {
namespace {

using namespace accsong;

// One note sent live: the output it sounds on, its key and beat.
struct Note {
    std::int32_t Output = 0;
    std::int32_t Key = 0;
    double Beat = 0.0;
    auto operator<=>(const Note&) const = default;
};

// Keeps the note-ons the timeline sends, by output, at the beat being played.
class NoteOnRecorder final : public MCNoteBridge {
public:
    NoteOnRecorder() : before_(SetMCNoteBridge(this)) {}
    ~NoteOnRecorder() override { SetMCNoteBridge(before_); }
    double Now = 0.0;
    std::vector<Note> Ons;
    std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> Held;  // (output, key): ons minus offs by output
    std::int32_t SurplusOffs = 0;

    // Drum hits (by channel) end by themselves: only the notes by output are held.
    void ChannelNoteOn(std::int32_t c, std::int32_t n, std::int32_t, bool) override {
        Ons.push_back({OutputOfSlot(c), n, Now});
    }
    void ChannelNoteOff(std::int32_t, std::int32_t, std::int32_t, bool) override {}
    void OutNoteOn(std::int32_t o, std::int32_t n, std::int32_t, bool) override { On(o, n); }
    void OutNoteOff(std::int32_t o, std::int32_t n, std::int32_t, bool) override { Off(o, n); }

private:
    static std::int32_t OutputOfSlot(std::int32_t slot) {
        return slot >= 0 && slot < 100 ? ChannelTable[static_cast<std::size_t>(slot)].OutputIndex : -1;
    }
    void On(std::int32_t o, std::int32_t n) {
        Ons.push_back({o, n, Now});
        ++Held[{o, n}];
    }
    void Off(std::int32_t o, std::int32_t n) {
        if (--Held[{o, n}] < 0) {
            ++SurplusOffs;
            Held[{o, n}] = 0;
        }
    }
    MCNoteBridge* before_;
};

// The distinct attack times (ms) of an output's notes: notes closer together
// than 30 ms (a chord) make one attack.
std::vector<double> AttacksMs(const std::vector<Note>& notes, std::int32_t output) {
    std::vector<double> times;
    for (const Note& n : notes)
        if (n.Output == output) times.push_back(MsOfBeat(n.Beat));
    std::sort(times.begin(), times.end());
    std::vector<double> out;
    for (double t : times)
        if (out.empty() || t - out.back() >= 30.0) out.push_back(t);
    return out;
}

class MCSongEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(program.StartWithShippedPatterns(dir));
    }
    void TearDown() override { program.Stop(); }

    // Writes the song as a project and opens it again, as File > Open does.
    void SaveAndReopen() {
        BuildSong();
        ASSERT_FALSE(HasFatalFailure());
        ReopenAsProject();
    }
    void ReopenAsProject() {
        const std::string path = dir / "songs/accompaniment.mvr";
        std::filesystem::create_directories(dir / "songs");
        ASSERT_TRUE(SaveProject_To_File(path, true, false));
        NewProject();
        ASSERT_EQ(MCSong.Events[0].Used, 0);
        ASSERT_TRUE(LoadProject_From_File(path, false, false));
        ASSERT_TRUE(ui.messages.empty()) << ui.messages[0].text;
        std::int32_t events = 0;
        for (const MCData& d : MCSong.Events) events += d.Used != 0 ? 1 : 0;
        ASSERT_EQ(events, kBars * 4) << "the project brought the song's events back";
        for (const Lane& l : kLanes) {
            ASSERT_TRUE(ChannelSlotInUse(l.Slot));
            ASSERT_NE(ChannelTable[static_cast<std::size_t>(l.Slot)].IsMCChannel, 0);
        }
    }

    // The notes the timeline sends live, stepped on the MIDI export's tick grid.
    static std::vector<Note> LiveNotes() {
        NoteOnRecorder rec;
        PartPlayers().MC_PreparePlayback();
        run::MC_SetTimeOffset(0.0);
        run::MC_Seek(0.0);
        for (std::int64_t step = 0;; ++step) {
            rec.Now = static_cast<double>(step) / MidiTicksPerBeat;
            if (!run::MC_PlayTick(rec.Now) || step > 100 * MidiTicksPerBeat) break;
        }
        run::MC_MuteAll();
        EXPECT_EQ(rec.SurplusOffs, 0) << "note-offs for notes the parts did not hold";
        for (const auto& [key, held] : rec.Held) EXPECT_EQ(held, 0) << "output " << key.first << " key " << key.second;
        return rec.Ons;
    }

    // What the song must sound like, whichever path plays it.
    static void CheckTheSongsShape(const std::vector<Note>& notes) {
        std::map<std::int32_t, std::vector<Note>> byOutput;
        for (const Note& n : notes) byOutput[n.Output].push_back(n);
        ASSERT_EQ(byOutput.size(), std::size(kLanes)) << "every lane sounds on its own output";
        for (std::int32_t bar = 0; bar < kBars; ++bar) {
            const BarChord& chord = ChordOfBar(bar);
            auto inBar = [&](std::size_t lane) {
                std::vector<Note> out;
                for (const Note& n : byOutput[kLanes[lane].Output])
                    if (n.Beat >= 4.0 * bar && n.Beat < 4.0 * bar + 4.0) out.push_back(n);
                return out;
            };
            // Drums: hits on the bar's first beat and on the eighths.
            const auto drums = inBar(kDrums);
            ASSERT_FALSE(drums.empty()) << "bar " << bar;
            EXPECT_EQ(drums.front().Beat, 4.0 * bar);
            // Bass: the bar opens on its chord's root.
            const auto bass = inBar(kBass);
            ASSERT_FALSE(bass.empty()) << "bar " << bar;
            EXPECT_EQ(bass.front().Beat, 4.0 * bar);
            EXPECT_EQ(bass.front().Key % 12, chord.Root) << "bar " << bar;
            // Distorted guitar: riff "1", a power chord on the chord's root on beats one and three.
            const auto dist = inBar(kDist);
            ASSERT_EQ(dist.size(), 4u) << "bar " << bar;
            std::set<std::int32_t> classes;
            for (const Note& n : dist) classes.insert(n.Key % 12);
            EXPECT_EQ(classes, (std::set<std::int32_t>{chord.Root, (chord.Root + 7) % 12})) << "bar " << bar;
            EXPECT_EQ(dist[0].Beat, 4.0 * bar);
            EXPECT_EQ(dist[3].Beat, 4.0 * bar + 2.0);
            // Clean guitar: the voicing as an arpeggio of eighths.
            const auto clean = inBar(kClean);
            ASSERT_EQ(clean.size(), 8u) << "bar " << bar;
            for (std::size_t i = 0; i < clean.size(); ++i) {
                EXPECT_EQ(clean[i].Key, chord.Voicing[i % 4]) << "bar " << bar << " step " << i;
                EXPECT_EQ(clean[i].Beat, 4.0 * bar + 0.5 * static_cast<double>(i));
            }
        }
        // The lead-in of bar 4's bass event sounds in bar 3's last beat, which it cut.
        std::int32_t inLastBeat = 0;
        for (const Note& n : byOutput[kLanes[kBass].Output])
            if (n.Beat >= 4.0 * kLeadInBar - 1.0 && n.Beat < 4.0 * kLeadInBar) ++inLastBeat;
        EXPECT_EQ(inLastBeat, 2) << "the lead-in's two notes";
    }

    // The General MIDI font of the system as the song's one SoundFont.
    static void UseGeneralMidiFont() {
        ASSERT_TRUE(std::filesystem::exists(kInstalledGeneralMidiFont)) << "scripts/install-deps.sh installs it";
        DLSList().Set_CurList({kInstalledGeneralMidiFont});
        ASSERT_GT(DLSList().Load_SF2_List({kInstalledGeneralMidiFont}), 0);
    }

    // The song, `beats` long, exported, exported again, played from the start
    // until stopped in its second bar (output `heard` sounding meanwhile) and
    // exported once more: the three files hold the same samples.
    void ExpectTheSameSamplesEveryExport(double beats, std::int32_t heard) {
        auto exportSamples = [&](const std::string& name) {
            const std::string wav = dir / name;
            Export_AudioFile(wav, kExportWav);
            EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
            return RunAndRead("sox '" + wav + "' -t raw -e signed -b 16 -L - 2>/dev/null");
        };
        // Where two renderings part: how many 16-bit samples differ and the first.
        auto differences = [](const std::string& a, const std::string& b) {
            std::ostringstream out;
            if (a.size() != b.size()) out << a.size() << " bytes against " << b.size() << "; ";
            std::size_t count = 0, first = 0;
            for (std::size_t i = 0; i + 1 < std::min(a.size(), b.size()); i += 2) {
                if (a[i] == b[i] && a[i + 1] == b[i + 1]) continue;
                if (count++ == 0) first = i;
            }
            if (count > 0) out << count << " samples differ, the first at " << (first / 4) * 1000.0 / kRate << " ms";
            return out.str();
        };

        const std::string first = exportSamples("first.wav");
        ASSERT_GT(first.size(), static_cast<std::size_t>(MsOfBeat(beats) * kRate / 1000.0) * 4);
        EXPECT_EQ(differences(first, exportSamples("second.wav")), "") << "the second export";

        // Play, from the start, stopped in the second bar.
        ASSERT_TRUE(corvane::InitDLL());
        struct PlayerRelease {
            ~PlayerRelease() { corvane::FreeDLL(); }
        } releasePlayer;
        int voices = 0;
        RunViews().DriveRun = [&](std::int32_t interval, std::function<bool()> pass, std::function<void()> done) {
            while (pass()) {
                voices = std::max(voices, audio::ActiveVoices(GetSynthStream(heard)));
                if (PlayClock()->GetTimeMS() >= 2500) Transport_Stop();
                std::this_thread::sleep_for(std::chrono::milliseconds(interval));
            }
            if (done) done();
        };
        ASSERT_TRUE(PlaySong(0.0, false, 1.0f));
        ASSERT_FALSE(IsPlaying);
        EXPECT_FALSE(PlayedToEnd);
        ASSERT_TRUE(ui.messages.empty()) << ui.messages[0].text;
        EXPECT_GT(voices, 0) << "the play sounded nothing on output " << heard;

        EXPECT_EQ(differences(first, exportSamples("after play.wav")), "") << "the export after the play";
    }

    RecordingUi ui;
    TempDir dir;
    ScopedEnv device{"MELVORA_AUDIO_DEVICE", "nosound"};
    AccompanimentProgram program;
};

TEST_F(MCSongEndToEnd, TheEventPlayerSoundsEveryPartsNotesOnceAtTheirTimes) {
    SaveAndReopen();
    const std::vector<Note> live = LiveNotes();
    CheckTheSongsShape(live);
    if (HasFatalFailure()) return;

    std::vector<std::int32_t> outputs, laneSlots;
    for (const Lane& l : kLanes) {
        outputs.push_back(l.Output);
        laneSlots.push_back(l.Slot);
    }
    const double seconds = MsOfBeat(kSongBeats) / 1000.0 + 1.0;
    auto play = [&](bool withLiveTicks) {
        // As a playback run starts: the timeline prepared, the live notes held
        // back while the event player plays the rendered lists.
        PartPlayers().MC_PreparePlayback();
        run::MC_SetTimeOffset(0.0);
        run::MC_Seek(0.0);
        ThreadEngineRunning = true;
        std::string problem;
        OfflinePlay p;
        p.outputs = outputs;
        p.channelSlots = laneSlots;
        p.bpm = kBpm;
        p.seconds = seconds;
        p.afterStreams = [] { SendAllPatches(); };
        if (withLiveTicks) p.onStep = [](double beat) { run::MC_PlayTick(beat); };
        auto out = PlayChannelsOffline(p, problem);
        run::MC_MuteAll();
        ThreadEngineRunning = false;
        EXPECT_TRUE(problem.empty()) << problem;
        return out;
    };
    const auto withTicks = play(true);
    const auto rendered = play(false);
    ASSERT_EQ(withTicks.size(), std::size(kLanes));
    ASSERT_EQ(rendered.size(), std::size(kLanes));
    for (std::size_t k = 0; k < std::size(kLanes); ++k) {
        SCOPED_TRACE(kLanes[k].Name);
        // The live notes were held back: the run sounds the render alone, sample for sample.
        EXPECT_TRUE(withTicks[k] == rendered[k]) << "the live notes doubled the rendered ones";
        // The synthesizer's attack and block grid: well within a millisecond.
        const std::string why = CompareOnsets(withTicks[k], AttacksMs(live, kLanes[k].Output), -0.5, 1.0);
        EXPECT_TRUE(why.empty()) << why;
    }
}

TEST_F(MCSongEndToEnd, TheWavExportSoundsTheSameOnsets) {
    SaveAndReopen();
    const std::vector<Note> live = LiveNotes();
    CheckTheSongsShape(live);
    if (HasFatalFailure()) return;
    // One export a lane, the others muted: the mix of one lane shows its onsets.
    for (std::size_t k = 0; k < std::size(kLanes); ++k) {
        SCOPED_TRACE(kLanes[k].Name);
        for (std::size_t j = 0; j < std::size(kLanes); ++j)
            ChannelTable[static_cast<std::size_t>(kLanes[j].Slot)].Mute = j == k ? 0 : -1;
        const std::string wav = dir / ("lane" + std::to_string(k) + ".wav");
        Export_AudioFile(wav, kExportWav);
        ASSERT_TRUE(ui.messages.empty()) << ui.messages[0].text;
        const std::string raw = RunAndRead("sox '" + wav + "' -t raw -e floating-point -b 32 -L - 2>/dev/null");
        std::vector<float> samples(raw.size() / 4);
        std::memcpy(samples.data(), raw.data(), samples.size() * 4);
        ASSERT_GE(samples.size() / 2, static_cast<std::size_t>(MsOfBeat(kSongBeats) * kRate / 1000.0));
        // The parts are ticked every millisecond of the export's 10 ms passes and
        // their notes stamped: each sounds at its own time, not at its pass's end.
        const std::string why = CompareOnsets(samples, AttacksMs(live, kLanes[k].Output), -0.5, 1.0);
        EXPECT_TRUE(why.empty()) << why;
    }
}

// The song heard through the General MIDI font of the system (a drum kit, a
// finger-played bass, an overdrive guitar and a piano, whose presets pan their
// notes), saved and opened again: exported, exported again, played for a while
// and exported once more, the three files hold the same samples. (FluidSynth
// starts a note from the gains its voice was last left with, so a synthesizer
// that has played renders some notes' first block a little differently.)
TEST_F(MCSongEndToEnd, TheOpenedSongExportsTheSameSamplesEveryTime) {
    ASSERT_NO_FATAL_FAILURE(UseGeneralMidiFont());
    BuildSong();
    ASSERT_FALSE(HasFatalFailure());
    for (const auto& [lane, program] : {std::pair{kBass, 33}, std::pair{kDist, 29}, std::pair{kClean, 0}}) {
        const auto entry = std::find_if(MelodicPatchList.begin(), MelodicPatchList.end(), [&](const PatchEntry& e) {
            return e.Program == program && e.Bank == 0 && e.Font != 0;
        });
        ASSERT_NE(entry, MelodicPatchList.end()) << "program " << program;
        ChannelTable[static_cast<std::size_t>(kLanes[lane].Slot)].Patch =
            static_cast<std::int16_t>(entry - MelodicPatchList.begin());
    }
    ReopenAsProject();
    if (HasFatalFailure()) return;
    ExpectTheSameSamplesEveryExport(kSongBeats, kLanes[kBass].Output);
}

// A MIDI file of a few channels, each with its program, volume and pan (and a
// pitch bend and controllers the import leaves out), imported as the File menu
// imports one and heard through the General MIDI font of the system: exported,
// exported again, played for a while and exported once more, the three files
// hold the same samples.
TEST_F(MCSongEndToEnd, TheImportedSongExportsTheSameSamplesEveryTime) {
    ASSERT_NO_FATAL_FAILURE(UseGeneralMidiFont());
    const auto track = [](std::uint8_t channel, int program, std::uint8_t volume, std::uint8_t pan,
                          std::vector<MidiNote> notes, MidiBytes more) {
        MidiBytes t = NoteTrack(channel, std::move(notes), program);
        const auto c = static_cast<std::uint8_t>(0xB0 | channel);
        more.insert(more.begin(), {0x00, c, 7, volume, 0x00, c, 10, pan});
        t.insert(t.begin() + 3, more.begin(), more.end());
        return t;
    };
    MidiBytes file;
    Chunk(file, "MThd", {0, 1, 0, 4, 0, 192});
    Chunk(file, "MTrk", TempoTrack(kBpm));
    Chunk(file, "MTrk",
          track(0, 0, 100, 30, {{0.0, 1.0, 60}, {0.0, 1.0, 64}, {1.0, 1.0, 67}, {2.0, 2.0, 72}, {4.0, 2.0, 76}}, {}));
    Chunk(file, "MTrk", track(1, 33, 110, 100, {{0.0, 0.5, 36}, {0.5, 0.5, 43}, {1.0, 1.0, 36}, {2.5, 1.5, 41}},
                              {0x00, 0xE1, 0x00, 0x48, 0x00, 0xB1, 1, 40, 0x00, 0xB1, 11, 90}));
    Chunk(file, "MTrk", track(9, 0, 90, 64, {{0.0, 0.25, 36}, {1.0, 0.25, 38}, {2.0, 0.25, 36}, {3.0, 0.25, 38}}, {}));
    const std::string path = dir.Write("imported.mid", std::string(file.begin(), file.end()));

    NewProject();
    MidiImport_Class importer;
    ASSERT_TRUE(importer.ImportMidi(path, ProjectInfo));
    ASSERT_EQ(CountChannels(), 3);
    ExpectTheSameSamplesEveryExport(6.0, 1);  // the bass on output 1
}

TEST_F(MCSongEndToEnd, TheMidiExportHoldsEveryLanesNotesAtTheirTicksWithTheDrumsOnChannelTen) {
    SaveAndReopen();
    const std::vector<Note> live = LiveNotes();
    CheckTheSongsShape(live);
    if (HasFatalFailure()) return;
    const std::string mid = dir / "accompaniment.mid";
    ASSERT_TRUE(Export_MidiFile(mid, ProjectInfoRecord{}));
    int status = -1;
    const std::string parsed =
        RunAndRead(std::string("/usr/bin/python3 '") + MIDI_READER + "' '" + mid + "' ons 2>&1", &status);
    ASSERT_EQ(status, 0) << parsed;

    // "on <track> port <p> ch <c> key <k> at <tick> vel <v>"
    std::istringstream lines(parsed);
    std::string line;
    std::int32_t division = 0;
    std::vector<std::tuple<std::int32_t, std::int32_t, std::int64_t>> found;  // channel, key, tick
    while (std::getline(lines, line)) {
        std::istringstream w(line);
        std::string word;
        w >> word;
        if (word == "type") {
            std::string d;
            w >> word >> d >> division;
        } else if (word == "on") {
            std::string track, port, ch, key, at;
            std::int32_t p = 0, c = 0, k = 0;
            std::int64_t tick = 0;
            w >> track >> port >> p >> ch >> c >> key >> k >> at >> tick;
            EXPECT_EQ(p, 0) << line;
            found.emplace_back(c, k, tick);
        }
    }
    ASSERT_GT(division, 0) << parsed;
    // Paired as notes, every melodic part's note ends: only drum hits stand alone.
    const std::string paired =
        RunAndRead(std::string("/usr/bin/python3 '") + MIDI_READER + "' '" + mid + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << paired;
    std::istringstream pairedLines(paired);
    while (std::getline(pairedLines, line)) {
        if (line.rfind("unended", 0) == 0) {
            EXPECT_EQ(line.rfind("unended (9,", 0), 0u) << line;
        }
    }
    std::vector<std::tuple<std::int32_t, std::int32_t, std::int64_t>> expected;
    for (const Note& n : live)
        expected.emplace_back(n.Output % 16, n.Key, std::llround(n.Beat * division));
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    // The drums on MIDI channel 10, and nothing else there.
    std::int32_t drums = 0;
    for (const auto& [c, k, t] : found) drums += c == 9 ? 1 : 0;
    std::int32_t drumNotes = 0;
    for (const Note& n : live) drumNotes += n.Output == 9 ? 1 : 0;
    EXPECT_GT(drums, 0);
    EXPECT_EQ(drums, drumNotes);
}

// A clean guitar finger-picking "Travis" over one bar of each chord type on G,
// each box set as a user sets it (the pattern, then the chord from the chord
// menu): every bar of the MIDI export holds notes, and each is a tone of its
// bar's chord. A chord without a Travis of its own plays the Travis of its
// triad on its own tones; a fifth chord, which no Travis fits, strums, and its
// box says so.
TEST_F(MCSongEndToEnd, FingerPickedTravisSoundsInEveryBarOnTheBarsChordTones) {
    InitNoteNames();
    InitGuitarTuning();
    InitGuitarOpenStrings();
    InitChordTypes();
    LoadChordDictionary(std::string(MELVORA_SOURCE_DIR) + "/data/chords.txt");
    IndexFingerpickPatterns();
    std::int16_t travis = -1;
    for (const FingerpickPatternInfo& info : FingerpickPatterns)
        if (info.Name == "Travis" && info.ChordType == 0) travis = info.PatternNumber;
    ASSERT_GE(travis, 0) << "the shipped patterns have a major Travis";

    BuildSong();
    ASSERT_FALSE(HasFatalFailure());
    constexpr std::int32_t kTypes = 12;
    constexpr std::uint8_t kG = 7;
    MusicCreatorSong& song = MCSong;
    std::vector<MCData*> clean;
    for (MCData& d : song.Events)
        if (d.Used != 0 && d.TrackID == kLanes[kClean].TrackID) clean.push_back(&d);
    ASSERT_EQ(clean.size(), static_cast<std::size_t>(kBars));
    for (std::int32_t bar = kBars; bar < kTypes; ++bar) {
        MCData* d = &*std::find_if(song.Events.begin(), song.Events.end(), [](const MCData& e) { return e.Used == 0; });
        *d = *clean.front();
        d->ID = song.IDCounter++;
        d->StartTime = 4.0f * static_cast<float>(bar);
        clean.push_back(d);
    }
    std::sort(clean.begin(), clean.end(), [](const MCData* a, const MCData* b) { return a->StartTime < b->StartTime; });
    for (std::int32_t type = 0; type < kTypes; ++type) {
        song.Bars[static_cast<std::size_t>(type)] = BarsData{kG, static_cast<std::uint8_t>(type), -1, 0, 0};
        CleanGuitarBoxLogic box;
        box.UpdateView();
        box.ChoosePattern(0, "Travis", CleanGuitarBoxLogic::kFingerPickGroup, travis);
        box.ChooseChord(kG, type);
        EXPECT_EQ(box.PatternField(), type == 8 ? "--" : "Travis") << PartChordName(kG, type);
        std::copy(box.Block().begin(), box.Block().end(), clean[static_cast<std::size_t>(type)]->CtrlData.begin());
    }
    song.pvUbound_BarsData = kTypes - 1;
    UpdateSongLength();

    const std::string mid = dir / "travis.mid";
    ASSERT_TRUE(Export_MidiFile(mid, ProjectInfoRecord{}));
    const MidiReadout read = ReadMidiOns(MIDI_READER, mid);
    ASSERT_EQ(read.status, 0) << read.text;
    ASSERT_GT(read.division, 0) << read.text;
    const std::int32_t channel = kLanes[kClean].Output % 16;
    for (std::int32_t type = 0; type < kTypes; ++type) {
        SCOPED_TRACE(PartChordName(kG, type));
        std::set<std::int32_t> tones{kG};
        for (const char digit : ChordTypeTable[static_cast<std::size_t>(type)].Intervals)
            tones.insert((kG + HexDigitValue(std::string(1, digit))) % 12);
        const std::int64_t from = std::int64_t{4} * type * read.division;
        const std::int64_t to = from + std::int64_t{4} * read.division;
        std::int32_t notes = 0;
        for (const auto& [c, key, tick] : read.ons) {
            if (c != channel || tick < from || tick >= to) continue;
            ++notes;
            EXPECT_EQ(tones.count(key % 12), 1u) << "key " << key << " at tick " << tick;
        }
        EXPECT_GT(notes, 0);
    }
}

}  // namespace
}  // namespace mvr::test::mcsong
