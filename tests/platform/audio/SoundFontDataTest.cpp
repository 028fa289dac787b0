// Reading SoundFont files into the shared tables.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "AudioTestSupport.h"
#include "SoundFontBuilder.h"
#include "platform/audio/SoundFontData.h"

namespace mvr::test {
namespace {

using audio::SoundFontData;

TEST(SoundFontData, PresetsAreSortedByBankThenProgram) {
    SfSample s;
    s.data = SineCycles(100, 4);
    const std::string bytes = BuildSoundFont("Sorted", {s},
                                             {{"kit", 128, 0, {SfZone{0}}},
                                              {"b1p3", 1, 3, {SfZone{0}}},
                                              {"b0p7", 0, 7, {SfZone{0}}},
                                              {"b0p2", 0, 2, {SfZone{0}}},
                                              {"again", 0, 2, {SfZone{0}}}});
    std::string error;
    auto font = SoundFontData::Parse(bytes, &error);
    ASSERT_TRUE(font) << error;
    EXPECT_EQ(font->Name(), "Sorted");
    const auto& p = font->Presets();
    ASSERT_EQ(p.size(), 4u);  // a preset listed twice keeps its first
    EXPECT_EQ(p[0].name, "b0p2");
    EXPECT_EQ(p[1].name, "b0p7");
    EXPECT_EQ(p[2].name, "b1p3");
    EXPECT_EQ(p[3].name, "kit");
    EXPECT_EQ(font->Find(128, 0), 3);
    EXPECT_EQ(font->Find(0, 2), 0);
    EXPECT_EQ(font->Find(0, 3), -1);
    EXPECT_GE(font->SampleBytes(), s.data.size() * 2);
}

TEST(SoundFontData, ReadsTheGeneralMidiFont) {
    ASSERT_TRUE(std::filesystem::exists(kGmFont));
    std::string error;
    auto font = SoundFontData::Load(kGmFont, &error);
    ASSERT_TRUE(font) << error;
    EXPECT_GE(font->Presets().size(), 129u);
    for (int program = 0; program < 128; ++program) EXPECT_GE(font->Find(0, program), 0) << program;
    EXPECT_GE(font->Find(128, 0), 0);  // the standard drum kit
    EXPECT_GT(font->SampleBytes(), 4'000'000u);
}

// Each damage is a change to a good font's bytes.
struct Damage {
    const char* name;
    std::function<void(std::string&)> apply;
    bool refused = true;  // false: the font is read without the damaged part
};

TEST(SoundFontData, DamagedFilesAreRefused) {
    const std::string good = SineFont("good", 100);
    auto at = [&good](const char* id) { return good.find(id); };
    const Damage damages[] = {
        {"not RIFF", [](std::string& b) { b[0] = 'X'; }},
        {"not a SoundFont", [](std::string& b) { b[8] = 'W'; }},
        {"cut in the sample data", [&](std::string& b) { b.resize(at("smpl") + 40); }},
        {"cut in the preset tables", [&](std::string& b) { b.resize(at("shdr") + 20); }},
        {"preset table not whole records", [&](std::string& b) { b[at("phdr") + 4] = 37; }},
        // An instrument index out of range only drops that zone.
        {"instrument index out of range", [&](std::string& b) { b[at("pgen") + 8 + 2] = 9; }, false},
        {"bag index out of range", [&](std::string& b) { b[at("phdr") + 8 + 38 + 24] = 100; }},
        {"generator index out of range", [&](std::string& b) { b[at("ibag") + 8 + 4] = 120; }},
        {"no sample data", [&](std::string& b) { b.replace(at("smpl"), 4, "smpx"); }},
        {"nothing", [](std::string& b) { b.clear(); }},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.name);
        std::string bytes = good;
        d.apply(bytes);
        std::string error;
        auto font = SoundFontData::Parse(bytes, &error);
        if (!d.refused) {
            ASSERT_TRUE(font) << error;
            EXPECT_EQ(font->Presets().size(), 1u);
            continue;
        }
        EXPECT_FALSE(font);
        EXPECT_FALSE(error.empty());
    }
}

TEST(SoundFontData, MissingFileIsReported) {
    std::string error;
    EXPECT_FALSE(SoundFontData::Load("/nonexistent/font.sf2", &error));
    EXPECT_EQ(error, "cannot open the file");
}

}  // namespace
}  // namespace mvr::test
