// The audio export's encoders on a decoding mixer: the WAV writer and the WMA
// encoder with melvora's level meter and WMA feeder as the export sets them,
// the files read back by sox and ffprobe.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "AudioTestSupport.h"
#include "transport/ExportRendering.h"
#include "platform/audio/AudioEngine.h"
#include "platform/vst/Melvora.h"
#include "support/RecordingUi.h"
#include "support/RunAndRead.h"
#include "support/TempDir.h"

namespace mvr::test {
namespace {

using audio::Handle;

class ExportEncoderTest : public AudioEngineTest {
protected:
    void SetUp() override {
        AudioEngineTest::SetUp();
        melvora::SetLibraryFile(MELVORA_LIBRARY);
        // 100 ms of silence, a loud sine up to the first second, then silence,
        // through a decoding mixer.
        feed_.samples.resize(2 * 44100 * 2);
        for (std::size_t i = kSineStart; i < 44100; ++i)
            feed_.samples[2 * i] = feed_.samples[2 * i + 1] =
                static_cast<std::int16_t>(std::lround(20000 * std::sin(2 * M_PI * 1000.0 * i / 44100.0)));
        mixer_ = audio::CreateMixer(44100, 2, audio::kStreamDecode);
        ASSERT_TRUE(audio::MixerAddSource(mixer_, CreateFeedStream(feed_, 44100)));
    }

    // Pulls the mixer in the export's 10 ms blocks and returns the level the
    // meter reported after the loud second and after the silent one.
    std::pair<std::int32_t, std::int32_t> Pull2Seconds() {
        std::vector<char> block(1764);
        std::int32_t left = 0, right = 0, loud = 0;
        for (int i = 0; i < 200; ++i) {
            EXPECT_EQ(AudioLib::ChannelGetData(mixer_, block.data(), 1764), 1764);
            if (i == 99) {
                melvora::GetRMSLevel(mixer_, left, right);
                loud = std::max(left, right);
            }
        }
        melvora::GetRMSLevel(mixer_, left, right);
        return {loud, std::max(left, right)};
    }

    static constexpr std::size_t kSineStart = 4410;
    SampleFeed feed_;
    Handle mixer_ = 0;
    TempDir dir_;
    RecordingUi ui_;
};

TEST_F(ExportEncoderTest, AWavExportWritesWhatTheMixerGaveWhileTheMeterWatches) {
    const std::string path = dir_ / "song.wav";
    ASSERT_TRUE(Start_Encoder(path, 128000, mixer_, kExportWav));
    EXPECT_NE(WavEncoder, 0u);
    EXPECT_NE(LevelDSP, 0u);
    const auto [loud, quiet] = Pull2Seconds();
    EXPECT_GT(loud, 1024);   // the tail would go on here
    EXPECT_LE(quiet, 1024);  // and stop here
    ASSERT_TRUE(Stop_Encoder(mixer_, kExportWav));
    EXPECT_EQ(WavEncoder, 0u);
    EXPECT_EQ(LevelDSP, 0u);
    EXPECT_EQ(RunAndRead("sox --i -s '" + path + "'"), "88200\n");
    EXPECT_EQ(RunAndRead("sox --i -r '" + path + "'"), "44100\n");
    EXPECT_EQ(RunAndRead("sox --i -c '" + path + "'"), "2\n");
    EXPECT_EQ(RunAndRead("sox --i -b '" + path + "'"), "16\n");
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(ExportEncoderTest, AWmaExportStartsWithSilenceAtTheBitRate) {
    const std::string path = dir_ / "song.wma";
    ASSERT_TRUE(Start_Encoder(path, 128 * 1000, mixer_, kExportWma));
    EXPECT_NE(WmaFillDSP, 0u);
    Pull2Seconds();
    ASSERT_TRUE(Stop_Encoder(mixer_, kExportWma));
    EXPECT_EQ(WmaEncoder, 0u);
    const std::string probe = RunAndRead("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels "
                                         "-of default=noprint_wrappers=1 '" + path + "'");
    EXPECT_EQ(probe, "codec_name=wmav2\nsample_rate=44100\nchannels=2\n");
    // The codec holds back a frame of 2,048 samples, which the decoder drops: the
    // file starts with as much silence, so the decoded file is the two seconds
    // from their first sample, give or take a codec frame at the end.
    const std::string raw = RunAndRead("ffmpeg -v error -i '" + path + "' -f s16le -ac 2 -ar 44100 -");
    const auto frames = static_cast<std::int64_t>(raw.size() / 4);
    EXPECT_GE(frames, 88200);
    EXPECT_LE(frames, 88200 + 2048);
    std::int64_t first = -1;
    for (std::int64_t f = 0; f < frames && first < 0; ++f) {
        std::int16_t left;
        std::memcpy(&left, raw.data() + 4 * f, 2);
        if (std::abs(left) > 2000) first = f;
    }
    EXPECT_NEAR(static_cast<double>(first), static_cast<double>(kSineStart), 44.0) << "within 1 ms";
}

TEST_F(ExportEncoderTest, AnEncoderThatCannotStartSaysWhy) {
    EXPECT_FALSE(Start_Encoder(dir_ / "no/such/folder/x.wav", 128000, mixer_, kExportWav));
    EXPECT_FALSE(Start_Encoder(dir_ / "no/such/folder/x.wma", 128000, mixer_, kExportWma));
    // The WMA feeder cannot be set on a channel that does not exist.
    EXPECT_FALSE(Start_Encoder(dir_ / "x.wma", 128000, 0, kExportWma));
    EXPECT_EQ(ui_.Texts(), (std::vector<std::string>{
                               "frmExportAudio::StartExport\r\nError starting encoder [Error creating file]",
                               "frmExportAudio::StartExport\r\nError starting encoder [Error creating file]",
                               "frmExportAudio::StartExport\r\nError setting WMA encoder dsp"}));
    EXPECT_EQ(ui_.messages[0].icon, ui::Icon::None);
    EXPECT_EQ(WmaEncoder, 0u);
    EXPECT_EQ(LevelDSP, 0u);
    // The encoder that was opened before its feeder failed leaves no file behind,
    // neither under the target's name nor beside it.
    EXPECT_TRUE(std::filesystem::is_empty(dir_.Path()));
    // Nothing was opened, so there is nothing to close.
    EXPECT_TRUE(Stop_Encoder(mixer_, kExportWav));
}

}  // namespace
}  // namespace mvr::test
