#pragma once
// What the new-channel wizard decides, apart from its window: the templates it
// lists and in which order, what choosing one fills in, the pan and volume texts
// and what a typed one means, the patch it shows, the "unchanged" markers of its
// properties mode, what the main window does with its result, and its test run
// (the PC keyboard played through a scratch channel set up from the template,
// whose output is given back to the project exactly as it was when the run ends).
//
// The wizard fills LoadedChannelTemplate; the main window then creates or
// changes the channel with dispatcher messages. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/GlobalChannelsManager.h"
#include "output/FXRecords.h"
#include "output/OutputFX.h"
#include "program/ChannelTemplate.h"

namespace mvr {

class RecorderClass;

// The values the properties mode puts in the template so that a field the user
// leaves alone is known as unchanged.
inline constexpr const char* kWizardKeyboardMarker = ":;:;\\";
inline constexpr const char* kWizardNameMarker = "!@#$%^&*()_+-12356789";
inline constexpr std::int16_t kWizardValueMarker = -1;
// The template's "outputchannel" of an audio channel, and of the drum output.
inline constexpr std::int16_t kTemplateAudioOutput = -2;
inline constexpr std::int16_t kTemplateDrumOutput = 9;

inline constexpr const char* kSelectTemplateMessage = "Please select a template.";
inline constexpr const char* kWizardAudioWarning =
    "Audio channels are only available when using DirectX\r\nas output device (Options->Output device Setup)";

// The pan slider's text: "N% Left", "Center" or "N% Right" (both ends read 100).
std::string WizardPanText(std::int32_t Pan);
// A typed pan: "%" signs dropped, trimmed; nullopt (nothing happens) for an
// empty text. The number at the start of the text (when any word is a number),
// rounded and held within 0..100, on the side the last of "l"/"left",
// "r"/"right", "c"/"center" names (left when none), gives the slider's value.
std::optional<std::int32_t> WizardPanFromText(const std::string& Text);
// The volume slider's text: the value and " %".
std::string WizardVolumeText(std::int32_t Volume);
// A typed volume: "%" signs dropped, trimmed, read as a number and rounded, held
// within 0..100; nullopt for an empty text.
std::optional<std::int32_t> WizardVolumeFromText(const std::string& Text);

// How the wizard is opened: for adding, or in its properties mode for one kind
// of channel (StyleN -1: the channel is known by OutputChannel, -2 audio or 9
// drums).
struct WizardConfig {
    bool SingleStyleMode = false;
    std::int32_t StyleN = -1;
    std::int32_t OutputChannel = -1;
};
// The properties mode's presets for a channel in use: an audio channel -2/-1,
// a channel on output 9 9/-1, any other -1 with its style.
WizardConfig WizardConfigForChannel(const ChannelRecord& Channel);
// The patch box of a template or channel that has no patch (an audio one).
inline constexpr const char* kNoPatchText = "--";
// The patch the properties mode shows for the channel ChannelID: its patch's
// name, or kNoPatchText for an audio channel.
std::string WizardPatchTextForChannel(std::int32_t ChannelID);
// Puts the "unchanged" markers into the template's keyboard file, pan, volume,
// program and name.
void SetWizardMarkers(ChannelTemplate& Template);

// One row of the template list.
struct WizardRow {
    std::string Caption;          // the file name without its extension
    std::int32_t TemplateIndex;   // into Templates()
};

// What choosing a row changes in the window.
struct WizardRowChoice {
    std::optional<std::string> InfoPage;  // a page to show; none: the page stays
    bool SetValues = false;               // adding: the values below are the template's
    std::int32_t Pan = 64;
    std::int32_t Volume = 0;
    std::string Name;
    std::string PatchText;
    bool PatchEnabled = true;             // "Browse..." and "Test"
};

class ChannelWizardLogic {
public:
    explicit ChannelWizardLogic(WizardConfig Config = {});

    const WizardConfig& Config() const { return config_; }
    bool PropertiesMode() const { return config_.SingleStyleMode; }

    // Reads every "*.txt" file (any case) of Folder, in the folder's sorted
    // order, keeping those that fit in properties mode, and lists the kept ones:
    // basic templates first, then the others, each group in folder order.
    void LoadTemplates(const std::string& Folder);
    const std::vector<ChannelTemplate>& Templates() const { return templates_; }
    const std::vector<WizardRow>& Rows() const { return rows_; }

    // Row Row is chosen: adding, Current becomes its template; in properties
    // mode only Current's keyboard file changes.
    WizardRowChoice SelectRow(std::int32_t Row, ChannelTemplate& Current) const;

    // The patch a template's program and bank name: a drum kit for the drum
    // output, a melodic patch for any output, kNoPatchText for an audio template.
    static std::string PatchText(const ChannelTemplate& Template);
    // The patch-list index the picker starts on.
    static std::int32_t PatchIndexOf(const ChannelTemplate& Template);
    // Whether the picker shows the drum list for this template.
    bool DrumPatches(const ChannelTemplate& Current) const;
    // The picker gave entry Index of the list it showed: the template takes its
    // program and bank; the patch text to show (nullopt for no choice, -1).
    std::optional<std::string> PatchSelected(std::int32_t Index, ChannelTemplate& Current) const;

private:
    bool Fits(const ChannelTemplate& t) const;
    bool Listed(const ChannelTemplate& t) const;

    WizardConfig config_;
    std::string folder_;
    std::vector<ChannelTemplate> templates_;
    std::vector<WizardRow> rows_;
};

// The main window's handling of the wizard's result (after it has given the
// main windows back): nothing unless ExitMode is 1. Adding (WizardChannelID
// Const_NoValue): an audio template without the synthesizer warns; otherwise the
// channel is added from LoadedChannelTemplate and selected. Properties: one undo
// step "Change channel properties", then the keyboard file, pan, volume (x 1.27),
// patch (as an index of the output's patch list) and name that no longer hold
// their markers; without any, the step is dropped again. Returns the new
// channel's ID when one was added.
std::optional<std::int32_t> ApplyChannelWizardResult(std::int32_t ExitMode, std::int32_t WizardChannelID);

// What a test run plays, taken from the template, and in properties mode from
// the edited channel wherever the template holds a marker or nothing of its own.
struct WizardTestSource {
    std::int32_t Output = 0;
    std::int32_t Program = 0;
    std::int32_t Bank = 0;
    std::int32_t PatchIndex = 0;  // in the output's patch list
    std::int32_t Pan = 64;
    std::int32_t Volume = 100;    // percent
    std::uint8_t Style = 0;
    ChannelStyleSettings StyleSettings;
    std::array<std::int32_t, 11> CustomInt{};
    std::string KeyboardFile;
    bool TemplateEffects = false;  // the template's effects go onto the output
};
// Adding: the template as it stands (the output 9 for a drum template, else a
// free output). Properties (EditedChannelID in use): the channel's output, its
// patch unless the user chose one, the pan and volume the window shows, its
// style and style settings, the template's keyboard file unless it holds the
// marker.
WizardTestSource WizardTestSourceFor(const ChannelTemplate& Template, bool PropertiesMode,
                                     std::int32_t EditedChannelID, std::int32_t ShownPan, std::int32_t ShownVolume);

// One output's sound as the project had it: its five effect records and
// switches, byte for byte.
struct OutputFXSnapshot {
    std::int32_t Slot = -1;
    std::array<std::string, 5> Records;
    FXEnableRecord Enabled;
};
OutputFXSnapshot TakeOutputFX(std::int32_t Slot);
// Puts them back and onto the output's stream.
void RestoreOutputFX(const OutputFXSnapshot& Snapshot);

// An output the wizard tries sounds on, lent to the wizard's own mixer: its
// synthesizer stream goes into that mixer, so that what the output plays is
// heard even where no channel routes it yet. Giving it back returns the stream
// to the mixer it came from, restores the output's effect records and switches
// byte for byte, sends every output's patch and pan again and the output the
// volume its curve last sent (the try sets the volume itself, past the curve's
// record of what was sent).
class WizardOutputLoan {
public:
    WizardOutputLoan() = default;
    WizardOutputLoan(const WizardOutputLoan&) = delete;
    WizardOutputLoan& operator=(const WizardOutputLoan&) = delete;
    ~WizardOutputLoan();

    // Gives back an output still lent, then lends Output to Mixer (a mixer of 0,
    // or an output without a stream, moves nothing; the rest is still kept).
    void Take(std::int32_t Output, std::uint32_t Mixer);
    void GiveBack();
    bool Taken() const { return taken_; }
    std::int32_t Output() const { return output_; }

private:
    bool taken_ = false;
    std::int32_t output_ = 0;
    std::uint32_t mixer_ = 0;
    std::uint32_t stream_ = 0;
    std::uint32_t homeMixer_ = 0;
    OutputFXSnapshot fx_;
};

// The test run of one wizard: its own mixer, made with the run object and freed
// with it, to which the tested output is lent while a run lasts (and while the
// patch picker tries patches on it). Ending the run (Esc, or End) gives the
// output back, and the scratch slots are restored byte for byte.
class ChannelWizardTestRun {
public:
    ChannelWizardTestRun();
    ~ChannelWizardTestRun();
    ChannelWizardTestRun(const ChannelWizardTestRun&) = delete;
    ChannelWizardTestRun& operator=(const ChannelWizardTestRun&) = delete;

    // Raised once the run has ended and the output is given back.
    std::function<void()> RecStopped;

    // Sets up the scratch channel and starts a practice run on it; false when
    // the key input could not start (nothing then stays changed).
    bool Start(const ChannelTemplate& Template, const WizardTestSource& Source);
    // One pass; false once the run has ended.
    bool Tick();
    // Ends a run that still goes; gives the output back.
    void End();
    bool Running() const;

    // The patch picker's test notes sound on Output, lent to this run's mixer
    // until EndPatchTests (or a run's start) gives it back.
    void LendForPatchTests(std::int32_t Output);
    void EndPatchTests();

    std::uint32_t TestMixer() const { return testMixer_; }

private:
    void GiveBack();

    std::uint32_t testMixer_ = 0;
    std::unique_ptr<RecorderClass> recorder_;
    bool taken_ = false;
    std::int32_t output_ = 0;
    WizardOutputLoan loan_;
    ChannelRecord slot100_;
    ChannelRecord slot101_;
};

// The keyboard window's side of the test runs: its layout file kept before the
// first run, and given back (with the current channel's own style) when the
// wizard adds or sets.
class WizardKeyboardState {
public:
    // Before a run: the first run keeps the layout file and stores the style
    // panel into the current channel; every run loads the template's layout,
    // shows its style for the test channel and rebuilds the style keys.
    void BeforeRun(const WizardTestSource& Source);
    // "Add"/"Set" after a run: the kept layout file and the current channel's style.
    void AfterRuns();
    bool TestRan() const { return testRan_; }

private:
    bool testRan_ = false;
    std::string savedSettingsFile_;
};

}  // namespace mvr
