#include "support/SystemSoundFonts.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/Utilities.h"
#include "output/DLSListClass.h"
#include "output/GMPatchNames.h"
#include "platform/audio/SoundFontBuilder.h"
#include "support/TempDir.h"

namespace mvr::test {
namespace {

// The folder while the tests run. It is left to the end of the tests, not to
// the end of the process: a child forked by a test that ends the child with
// exit() must not take it away.
TempDir* gFolder = nullptr;

class SystemSoundFontsListener final : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest&) override {
        if (gFolder == nullptr) {
            gFolder = new TempDir;
            gFolder->Write(kSystemGMSoundFont, TestGeneralMidiFont());
        }
        UseTestSystemSoundFonts();
    }
    // Again before each suite's own set-up and each test, whatever the one
    // before left.
    void OnTestSuiteStart(const ::testing::TestSuite&) override { UseTestSystemSoundFonts(); }
    void OnTestStart(const ::testing::TestInfo&) override { UseTestSystemSoundFonts(); }
    void OnTestProgramEnd(const ::testing::UnitTest&) override {
        // The folder named stays gone: nothing after the tests finds the machine's fonts.
        delete gFolder;
        gFolder = nullptr;
    }
};

[[maybe_unused]] const bool kListening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new SystemSoundFontsListener);
    return true;
}();

}  // namespace

std::string TestSystemSoundFontFolder() { return gFolder != nullptr ? gFolder->Path() + "/" : std::string(); }

void UseTestSystemSoundFonts() {
    if (gFolder != nullptr) SetSystemDir(TestSystemSoundFontFolder());
}

std::string TestGeneralMidiFont() {
    std::vector<SfPreset> presets;
    for (std::size_t program = 0; program < GMPatchNames.size(); ++program)
        presets.push_back({GMPatchNames[program], 0, static_cast<int>(program), {SfZone{0}}});
    presets.push_back({"Standard", 128, 0, {SfZone{0}}});
    return SineFont("General MIDI", presets);
}

}  // namespace mvr::test
