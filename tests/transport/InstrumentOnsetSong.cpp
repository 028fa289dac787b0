/*
 * Builds and measures a test song in which a VST instrument and the SoundFont synthesizer take
 * turns, one note per beat. Prepare opens the device, loads the font and the plug-in, and binds
 * the instrument; BuildSong then fills the channels, and Finish unloads the instrument and closes
 * the device. The rendered audio comes back through ReadFrames as interleaved stereo, and Measure
 * compares its onsets with the list from Notes, which BuildSong also used. The plug-in list and
 * the loaded instrument's key are file-wide state, so one song is set up at a time.
 */
#include "InstrumentOnsetSong.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "output/DLSListClass.h"
#include "output/midiapi.h"
#include "platform/audio/AudioEngine.h"
#include "platform/vst/PluginHost.h"
#include "vst/VSTLoading.h"
#include "vst/VstDsp.h"

namespace mvr::test::instrumentsong {
namespace {

// A quarter beat of sound leaves three quarters of a beat before the next note, the silence
// Measure needs to tell onsets apart.
constexpr double kNoteBeats = 0.25;
// The instrument's notes as loud as the synthesizer's (its level is velocity /
// 127 / 2, the font's sine peaks near 0.056 at 110).
constexpr std::uint8_t kInstrumentVelocity = 15;
constexpr std::size_t kQuietFrames = kRate / 50;  // 20 ms

// A VST list of one plug-in file, probed as the scan probes it.
class OneFileList final : public VSTListLookup {
public:
    bool Probe(const std::string& path) {
        entry_ = VSTLoadEntry{};
        entry_.DllPath = path;
        std::error_code ec;
        entry_.DllSize = static_cast<std::int32_t>(std::filesystem::file_size(path, ec));
        entry_.Loadable = true;
        entry_.DisplayName = "Sine";
        const vst::PluginHandle probe = vst::SetEffect(0, path, 0, 100);
        if (probe == 0) return false;
        vst::GetInfo(probe, entry_.Info);
        vst::RemoveEffect(0, probe);
        // The probe's effect has just been removed, so its pointer must not stay in the entry.
        entry_.Info.aeffect = nullptr;
        return !ec;
    }
    std::int32_t UpperBound() override { return 0; }
    bool Entry(std::int32_t i, VSTLoadEntry& out) override {
        if (i != 0) return false;
        out = entry_;
        return true;
    }

private:
    VSTLoadEntry entry_;
};

OneFileList gList;
std::string gKey;

// Kept fractional so that rounding adds no error: at 120 BPM and 44100 frames per second, beat 3
// lies at frame 66150.
double BeatFrame(double beat) { return beat * 60.0 / kBpm * kRate; }

}  // namespace

// In ascending beat order, which Measure relies on when it pairs onsets with notes by index.
std::vector<SongNote> Notes() {
    std::vector<SongNote> notes;
    for (std::int32_t b = 0; b < kBeats; ++b)
        notes.push_back({b % 2 == 0 ? kInstrumentOutput : kSynthOutput, static_cast<double>(b),
                         static_cast<std::uint8_t>(b % 2 == 0 ? 69 : 64)});
    return notes;
}

std::string Prepare(const std::string& pluginFile, const std::string& fontFile) {
    OpenOutputDevice(DirectXDeviceID, true);
    if (DirectXOutputActive == 0) return "the synthesizer did not open";
    DLSList().Set_CurList({fontFile});
    if (DLSList().Load_SF2_List({fontFile}) <= 0) return "the SoundFont did not load";
    if (!gList.Probe(pluginFile)) return "the plug-in " + pluginFile + " did not load for its probe";
    // Set before the load, whose index 0 is the one entry this list answers for.
    VSTLoadingHooks().List = &gList;
    gKey = LoadVSTInstrument(0);
    if (gKey.empty()) return "the instrument did not load";
    BindInstrument(gKey);
    return "";
}

// The key must belong to a loaded instrument, since the lookup's result is used unchecked. Routing
// is rebuilt last, once the record is complete.
void BindInstrument(const std::string& key, std::int32_t output, std::uint8_t midiChannel) {
    OutputChannelRecord& out = OutputChannels[static_cast<std::size_t>(output)];
    out.IsVSTi = -1;
    out.VSTiKey = key;
    out.VSTiHandle = static_cast<std::int32_t>(FindLoadedVSTInstrument(key)->VSTHandle);
    out.VSTiMidiChannel = midiChannel;
    RebuildAudioRouting(false, false);
}

std::string InstrumentKey() { return gKey; }

void Finish() {
    if (!gKey.empty()) UnloadVSTInstrument(gKey);
    // Cleared so that a second call does not unload again.
    gKey.clear();
    for (OutputChannelRecord& out : OutputChannels) {
        out.IsVSTi = 0;
        out.VSTiKey.clear();
        out.VSTiHandle = 0;
    }
    CloseOutputDevice(true);
}

std::string BuildSong() {
    for (std::int32_t slot : {kInstrumentOutput, kSynthOutput}) {
        // The slot number doubles as the output index, so a channel landing elsewhere would break
        // the pairing.
        if (AddChannel(100 + slot, false, slot, true, "Song " + std::to_string(slot)) != slot)
            return "channel slot " + std::to_string(slot) + " is taken";
        ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
        r.OutputIndex = static_cast<std::uint8_t>(slot);
        r.Intensity = 100;
        r.Patch = 0;
        RequireChannelClass(slot).AddNewEvent(EventType_PatchChange, 0.0, EventData{std::int32_t{0}});
    }
    for (const SongNote& n : Notes()) {
        NoteData d;
        d.Note = n.note;
        // 15 / 127 / 2 is about 0.059, close to the font's 0.056.
        d.Velocity = n.output == kInstrumentOutput ? kInstrumentVelocity : 110;
        d.Length = kNoteBeats;
        RequireChannelClass(n.output).AddNewEvent(EventType_Note, n.beat, &d);
    }
    UpdateSongLength();
    return "";
}

// A file that cannot be opened gives an empty vector, which Measure reports as 0 onsets.
std::vector<float> ReadFrames(const std::string& path) {
    std::vector<float> out;
    const audio::Handle stream = audio::CreateFileStream(path, 0, 0, audio::kStreamDecode);
    if (stream == 0) return out;
    std::vector<float> block(2 * 4096);
    for (;;) {
        const std::int64_t got = audio::GetDataFloat(stream, block.data(), 4096);
        if (got <= 0) break;
        out.insert(out.end(), block.begin(), block.begin() + 2 * got);
        // A short block marks the end of the stream.
        if (got < 4096) break;
    }
    audio::FreeStream(stream);
    return out;
}

double Report::MaxAbsErrorMs(std::int32_t output) const {
    double worst = 0.0;
    for (const NoteOnset& n : notes)
        if (output < 0 || n.note.output == output) worst = std::max(worst, std::fabs(n.errorMs));
    return worst;
}

Report Measure(const std::vector<float>& stereo, std::int64_t songStart) {
    Report report;
    const std::size_t frames = stereo.size() / 2;
    std::vector<std::int64_t> onsets;
    // Starts as if silence came before, so a note on the very first frame counts as an onset.
    std::size_t quiet = kQuietFrames;
    for (std::size_t f = static_cast<std::size_t>(std::max<std::int64_t>(songStart, 0)); f < frames; ++f) {
        const bool loud = std::fabs(stereo[2 * f]) > kOnsetLevel || std::fabs(stereo[2 * f + 1]) > kOnsetLevel;
        if (loud && quiet >= kQuietFrames) onsets.push_back(static_cast<std::int64_t>(f) - songStart);
        // One loud frame restarts the count, so a sine's zero crossings do not split a note.
        quiet = loud ? 0 : quiet + 1;
    }
    const std::vector<SongNote> notes = Notes();
    if (onsets.size() != notes.size())
        report.problem = "found " + std::to_string(onsets.size()) + " onsets for " + std::to_string(notes.size()) +
                         " notes";
    // Paired by position: a missing or extra onset shifts the ones after it, so errors mean little
    // once a problem is set.
    for (std::size_t i = 0; i < notes.size(); ++i) {
        NoteOnset n;
        n.note = notes[i];
        if (i < onsets.size()) {
            n.frame = onsets[i];
            // Positive means late: 44 frames at 44100 per second is about 1 ms.
            n.errorMs = (static_cast<double>(n.frame) - BeatFrame(n.note.beat)) * 1000.0 / kRate;
            const auto from = static_cast<std::size_t>(n.frame + songStart);
            const std::size_t to = std::min(frames, from + kRate / 10);
            double sum = 0.0;
            for (std::size_t f = from; f < to; ++f) sum += stereo[2 * f] * stereo[2 * f];
            // Mean power of the left side over up to 100 ms; the 1e-12 floor keeps silence at -120
            // dB instead of minus infinity.
            n.levelDb = to > from ? 10.0 * std::log10(std::max(sum / static_cast<double>(to - from), 1e-12)) : -120.0;
        }
        report.notes.push_back(n);
    }
    return report;
}

}  // namespace mvr::test::instrumentsong
