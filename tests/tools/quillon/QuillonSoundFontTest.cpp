// Real SoundFonts through a package and back: TimGM6mb.sf2 (timgm6mb-soundfont)
// split at its sample data by the package maker, rebuilt by Quillon, then read
// by FluidSynth (the library and its program) and by our own SoundFont reader.

#include <gtest/gtest.h>
#include <fluidsynth.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/audio/SoundFontData.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/RiffParserClass.h"
#include "support/RecordingUi.h"
#include "support/RunAndRead.h"
#include "support/TempDir.h"
#include "tools/quillon/PackageMaker.h"
#include "tools/quillon/QuillonBuild.h"

namespace mvr::test {
namespace {

// Splits one real font, packs it in three sample formats, has QuillonBuild put each package
// together again and compares the result with the font. The reference bytes, rendering, preset
// count and loaded presets are taken first, so a FluidSynth that cannot play the font fails the
// test before a package is made. The lossless formats must give back the same bytes and rendering;
// for Wma the size, the chunk table, the presets and an audible note are enough.
constexpr const char* kFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Presets of a font as libfluidsynth loads it; -1 when it refuses the font.
int FluidPresetCount(const std::string& path) {
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    int count = -1;
    const int id = fluid_synth_sfload(synth, path.c_str(), 0);
    if (id != FLUID_FAILED) {
        fluid_sfont_t* font = fluid_synth_get_sfont_by_id(synth, id);
        // From here on 0 means a font that loaded without presets, distinct from the -1 of a
        // refused one.
        count = 0;
        fluid_sfont_iteration_start(font);
        while (fluid_sfont_iteration_next(font) != nullptr) ++count;
    }
    // The synthesizer uses the settings until it is deleted, so it goes first.
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return count;
}

// A MIDI file of one piano note, two beats long.
std::string OneNoteMidi() {
    // The lengths are given because the strings hold zero bytes, at which a plain literal would
    // end. The delay 81 40 is a variable-length number: 1 * 128 + 64 = 192 ticks, two beats at the
    // header's 96 (hex 60) ticks a beat.
    const std::string track = std::string("\x00\xC0\x00", 3) + std::string("\x00\x90\x3C\x64", 4) +
                              std::string("\x81\x40\x80\x3C\x40", 5) + std::string("\x00\xFF\x2F\x00", 4);
    std::string m = std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60", 14) + "MTrk";
    const auto n = static_cast<std::uint32_t>(track.size());
    // MIDI sizes are big-endian: the track's 16 bytes give 00 00 00 10.
    m += std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                     static_cast<char>(n)};
    return m + track;
}

// What the fluidsynth program renders of the MIDI file with the font (raw floats).
std::string Render(const TempDir& dir, const std::string& font, const std::string& name) {
    const std::string out = dir / (name + ".raw");
    int status = -1;
    RunAndRead("fluidsynth -q -n -i -r 44100 -T raw -O float -F '" + out + "' '" + font + "' '" + (dir / "note.mid") +
                   "' >/dev/null 2>&1",
               &status);
    EXPECT_EQ(status, 0) << name;
    return dir.Read(name + ".raw");
}

double Peak(const std::string& rawFloats) {
    double peak = 0;
    // A cut-off last float is left out, and empty output gives 0, which the lower bound of 0.01 in
    // the test refuses.
    for (std::size_t i = 0; i + 4 <= rawFloats.size(); i += 4) {
        float v;
        std::memcpy(&v, rawFloats.data() + i, 4);
        peak = std::max(peak, static_cast<double>(std::fabs(v)));
    }
    return peak;
}

// The chunk table's shape: identifiers, types, levels and sizes in order.
std::vector<std::string> ChunkShape(const std::string& path) {
    io::RiffParserClass riff;
    EXPECT_TRUE(riff.OpenFile(path));
    riff.ParseFile();
    std::vector<std::string> shape;
    // LastChunkIndex is an index and not a count, hence <=. The data position is recorded too, so
    // a shifted chunk shows even when its size is right.
    for (std::int32_t i = 0; i <= riff.LastChunkIndex(); ++i) {
        const io::RiffChunk& c = riff.Chunk(i);
        shape.push_back(std::string(c.Id()) + std::string(c.Type()) + " " + std::to_string(c.Level) + " " +
                        std::to_string(c.DataSize) + " " + std::to_string(c.DataPos));
    }
    return shape;
}

TEST(QuillonSoundFonts, TimGM6mbGoesThroughEachPackageAndBack) {
    ASSERT_TRUE(std::filesystem::exists(kFont)) << kFont << " is missing: run scripts/install-deps.sh";
    FontSplit split;
    ASSERT_TRUE(SplitFont(kFont, split));
    // These sizes belong to this very font, 5969788 bytes in all; a different font at the same
    // path fails here.
    EXPECT_EQ(split.part1.size(), 120u);
    EXPECT_EQ(split.samples.size(), 5764336u);
    EXPECT_EQ(split.part2.size(), 205332u);
    std::string original;
    ASSERT_TRUE(fs::ReadWholeFile(kFont, original));

    TempDir dir;
    dir.Write("note.mid", OneNoteMidi());
    const std::string reference = Render(dir, kFont, "original");
    // With a silent reference, a silent rebuilt font would pass the comparison below.
    ASSERT_GT(Peak(reference), 0.01);
    const int presets = FluidPresetCount(kFont);
    ASSERT_GT(presets, 100);
    std::string error;
    const auto ours = audio::SoundFontData::Load(kFont, &error);
    ASSERT_NE(ours, nullptr) << error;

    struct Case {
        const char* name;
        SamplesFormat format;
        bool lossless;
    };
    for (const Case& c : {Case{"wav", SamplesFormat::Wav, true}, Case{"flac", SamplesFormat::Flac, true},
                          Case{"wma", SamplesFormat::Wma, false}}) {
        SCOPED_TRACE(c.name);
        RecordingUi ui;
        quillon::QuillonBuild build;
        build.InfoPath = WritePackage(split, dir / c.name, c.format);
        ASSERT_FALSE(build.InfoPath.empty());
        build.OutputPath = dir / (std::string(c.name) + ".sf2");
        ASSERT_TRUE(build.BuildSoundFont()) << testing::PrintToString(ui.Texts());
        std::string rebuilt;
        ASSERT_TRUE(fs::ReadWholeFile(build.OutputPath, rebuilt));
        if (c.lossless) {
            // Compared as a bool, so that a mismatch does not print megabytes of binary data.
            EXPECT_TRUE(rebuilt == original);
        } else {
            // Lossy samples may differ in value but not in length, or the chunks after them would
            // move and the sizes stored before them would be wrong.
            EXPECT_EQ(rebuilt.size(), original.size());
            EXPECT_EQ(ChunkShape(build.OutputPath), ChunkShape(kFont));
        }

        EXPECT_EQ(FluidPresetCount(build.OutputPath), presets);
        const std::string rendered = Render(dir, build.OutputPath, c.name);
        if (c.lossless) EXPECT_TRUE(rendered == reference);
        else EXPECT_GT(Peak(rendered), 0.01);

        const auto loaded = audio::SoundFontData::Load(build.OutputPath, &error);
        ASSERT_NE(loaded, nullptr) << error;
        // Stops on a mismatch, since the loop below indexes both lists with the same i.
        ASSERT_EQ(loaded->Presets().size(), ours->Presets().size());
        for (std::size_t i = 0; i < ours->Presets().size(); ++i) {
            EXPECT_EQ(loaded->Presets()[i].name, ours->Presets()[i].name);
            EXPECT_EQ(loaded->Presets()[i].bank, ours->Presets()[i].bank);
            EXPECT_EQ(loaded->Presets()[i].program, ours->Presets()[i].program);
        }
    }
}

}  // namespace
}  // namespace mvr::test
