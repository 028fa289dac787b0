/*
 * Turns channel templates and the values set in a wizard window into a new or changed channel, and
 * plays them on trial first. LoadTemplates keeps the template files that fit and builds rows that
 * point into them by index; SelectRow and PatchSelected then write the choice into the caller's
 * template. ApplyChannelWizardResult reads the outcome from the shared LoadedChannelTemplate and
 * sends it on as messages, so in properties mode the markers must be in place before the user
 * chooses. A trial overwrites two scratch slots of ChannelTable and borrows one output: Start
 * saves them, Tick drives the run, and GiveBack restores them.
 */
#include "program/ChannelWizardLogic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/PanText.h"
#include "base/Settings.h"
#include "base/TextRoutines.h"
#include "base/VGetTickCount.h"
#include "input/KeyboardLayouts.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "model/UndoPush.h"
#include "model/ViewInterfaces.h"
#include "output/AudioLibraryCalls.h"
#include "output/GCM_Midi.h"
#include "output/GMPatchNames.h"
#include "output/midiapi.h"
#include "platform/audio/AudioEngine.h"
#include "platform/files/PathUtil.h"
#include "platform/numeric/Rounding.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "program/MsgManager.h"
#include "transport/RecorderClass.h"
#include "transport/RunServices.h"

namespace mvr {
namespace {

// Percent per slider step. The centre is 64, which leaves 64 steps to the left (100 / 64) but only
// 63 to the right (100 / 63), so that 100 percent reaches 0 on one side and 127 on the other.
constexpr double kLeftStep = 1.5625;
constexpr double kRightStep = 1.58730158730159;
constexpr std::uint32_t kTestMixerRate = 44100;
constexpr std::int16_t kInUse = -1;

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
std::int32_t Round(double v) { return static_cast<std::int32_t>(RoundHalfEven(v)); }

// The text with every "%" dropped and blanks trimmed.
std::string WithoutPercent(const std::string& Text) { return text::TrimBlanks(ReplaceAll(Text, "%", "")); }

// A word that reads wholly as a number.
bool IsNumber(const std::string& word) {
    if (word.empty()) return false;
    char* end = nullptr;
    std::strtod(word.c_str(), &end);
    // The number must reach the end of the word: "30" counts, "30l" does not.
    return end != nullptr && *end == '\0';
}

bool EndsWithTxt(const std::string& name) {
    // A bare ".txt" is refused, so a caption made by cutting four characters off is not empty.
    return name.size() > 4 && text::ToLower(name.substr(name.size() - 4)) == ".txt";
}

// An index is only meaningful in the list it was found in: FindDrumKit goes with the drum list,
// FindMelodicPatch with the melodic one.
const std::vector<PatchEntry>& ListFor(bool drums) { return drums ? DrumPatchList : MelodicPatchList; }

}  // namespace

// --- Texts --------------------------------------------------------------------------------

std::string WizardPanText(std::int32_t Pan) { return PanText(Pan, "% Left", "% Right"); }

// Inverse of WizardPanText. "25% Left" becomes "25 Left", 25 / 1.5625 is 16 steps, and 64 - 16
// gives 48.
std::optional<std::int32_t> WizardPanFromText(const std::string& Text) {
    const std::string t = WithoutPercent(Text);
    if (t.empty()) return std::nullopt;
    bool anyNumber = false;
    int side = 0;  // 0 left, 1 right, 2 centre
    // The loop runs through all words without stopping, so a later side word replaces an earlier
    // one.
    for (const std::string& w : SplitText(t, ' ')) {
        const std::string word = text::ToLower(w);
        if (IsNumber(word)) anyNumber = true;
        if (word == "l" || word == "left") side = 0;
        if (word == "r" || word == "right") side = 1;
        if (word == "c" || word == "center") side = 2;
    }
    std::int32_t p = 0;
    if (anyNumber) p = std::clamp(Round(LeadingNumber(t)), 0, 100);
    // The centre wins over a number: "30 center" still gives 64.
    if (side == 2) return 64;
    // "100 right" gives 64 + 63 = 127, the top of the slider.
    if (side == 1) return 64 + Round(p / kRightStep);
    return 64 - Round(p / kLeftStep);
}

std::string WizardVolumeText(std::int32_t Volume) { return std::to_string(Volume) + " %"; }

std::optional<std::int32_t> WizardVolumeFromText(const std::string& Text) {
    const std::string t = WithoutPercent(Text);
    if (t.empty()) return std::nullopt;
    const double v = RoundHalfEven(LeadingNumber(t));
    // An infinite or NaN value has to leave here, because a NaN passes through clamp and has no
    // defined conversion to an integer.
    if (!std::isfinite(v)) return std::nullopt;
    // Clamping while still a double keeps a huge typed number from overflowing the conversion; it
    // simply becomes 100.
    return static_cast<std::int32_t>(std::clamp(v, 0.0, 100.0));
}

// --- Opening -------------------------------------------------------------------------------

WizardConfig WizardConfigForChannel(const ChannelRecord& Channel) {
    WizardConfig c;
    c.SingleStyleMode = true;
    // Audio is tested first, so an audio channel is recognised whatever its OutputIndex holds. A
    // StyleN of -1 tells Fits and Listed to compare outputs instead of styles.
    if (IsAudioChannel(Channel)) {
        c.OutputChannel = kTemplateAudioOutput;
        c.StyleN = -1;
    } else if (Channel.OutputIndex == kTemplateDrumOutput) {
        c.OutputChannel = kTemplateDrumOutput;
        c.StyleN = -1;
    } else {
        c.OutputChannel = -1;
        c.StyleN = Channel.Style;
    }
    return c;
}

std::string WizardPatchTextForChannel(std::int32_t ChannelID) {
    // A channel that is not found has a negative slot and must not index the table; it goes on to
    // GetPatchName by its ID.
    const std::int32_t slot = GetChannelIndexEx(ChannelID, false);
    if (slot >= 0 && IsAudioChannel(ChannelTable[static_cast<std::size_t>(slot)])) return kNoPatchText;
    return GetPatchName(ChannelID);
}

// The second patch byte gets no marker: PatchSelected writes both bytes together, so PatchByte0
// alone tells whether a patch was chosen. The value -1 lies outside the pan range 0..127 and the
// volume range 0..100.
void SetWizardMarkers(ChannelTemplate& Template) {
    Template.KeyboardSetupFile = kWizardKeyboardMarker;
    Template.Pan = kWizardValueMarker;
    Template.Vol = kWizardValueMarker;
    Template.PatchByte0 = kWizardValueMarker;
    Template.ChannelName = kWizardNameMarker;
}

// --- The template list ---------------------------------------------------------------------

ChannelWizardLogic::ChannelWizardLogic(WizardConfig Config) : config_(Config) {}

// Decides what is kept in templates_. Adding keeps everything; properties mode compares the output
// when StyleN is -1, otherwise the style.
bool ChannelWizardLogic::Fits(const ChannelTemplate& t) const {
    if (!config_.SingleStyleMode) return true;
    if (config_.StyleN == -1) return t.OutputChannel == config_.OutputChannel;
    return t.Style == config_.StyleN;
}

// Stricter than Fits when a style is given: a template of that style bound to a fixed output is
// kept in templates_ but gets no row.
bool ChannelWizardLogic::Listed(const ChannelTemplate& t) const {
    if (!config_.SingleStyleMode) return true;
    if (config_.StyleN == -1) return t.OutputChannel == config_.OutputChannel;
    return t.Style == config_.StyleN && t.OutputChannel == -1;
}

void ChannelWizardLogic::LoadTemplates(const std::string& Folder) {
    folder_ = Folder;
    templates_.clear();
    // The rows hold indexes into templates_, so both are emptied together.
    rows_.clear();
    for (const fs::FolderEntry& e : fs::ListFolder(Folder)) {
        if (e.isFolder || !EndsWithTxt(e.name)) continue;
        ChannelTemplate t;
        // One unreadable file is logged and passed over; the rest of the folder still loads.
        if (!Load_ChannelTemplate(e.path, t, true)) {
            ConsoleLog("The channel template " + e.path + " cannot be read: it is not listed");
            continue;
        }
        if (Fits(t)) templates_.push_back(std::move(t));
    }
    // Two passes over the same vector put the basic templates first and keep the folder order
    // within each group.
    for (bool basic : {true, false}) {
        for (std::size_t i = 0; i < templates_.size(); ++i) {
            const ChannelTemplate& t = templates_[i];
            if (t.BasicTemplate != basic || !Listed(t)) continue;
            // ChannelName is taken as a path that ends in a four-character extension: a file
            // "Piano.txt" gets the caption "Piano". The index is stored because row numbers and
            // template positions differ once templates are regrouped or left out.
            const std::string name = FileNameFromPath(t.ChannelName);
            rows_.push_back({name.substr(0, name.size() - 4), static_cast<std::int32_t>(i)});
        }
    }
}

std::int32_t ChannelWizardLogic::PatchIndexOf(const ChannelTemplate& t) {
    if (t.OutputChannel == kTemplateDrumOutput) return FindDrumKit(t.PatchByte0, t.PatchByte1);
    return FindMelodicPatch(t.PatchByte0, t.PatchByte1);
}

std::string ChannelWizardLogic::PatchText(const ChannelTemplate& t) {
    // An OutputChannel of -1 means no fixed output, and such a template has a melodic patch.
    // Outputs other than that and the drum output show no patch.
    if (t.OutputChannel != kTemplateDrumOutput && t.OutputChannel != -1) return kNoPatchText;
    const bool drums = t.OutputChannel == kTemplateDrumOutput;
    const PatchEntry* e = PatchAt(ListFor(drums), PatchIndexOf(t));
    // A program and bank that match no list entry give an empty text, not the "--" of an audio
    // template.
    return e ? e->Name : std::string();
}

// In properties mode the edited channel decides, since SelectRow leaves Current's output alone
// there and it says nothing about that channel.
bool ChannelWizardLogic::DrumPatches(const ChannelTemplate& Current) const {
    if (PropertiesMode()) return config_.OutputChannel == kTemplateDrumOutput;
    return Current.OutputChannel == kTemplateDrumOutput;
}

WizardRowChoice ChannelWizardLogic::SelectRow(std::int32_t Row, ChannelTemplate& Current) const {
    WizardRowChoice c;
    // A row out of range returns the default choice: SetValues is false and Current is untouched.
    if (Row < 0 || Row >= static_cast<std::int32_t>(rows_.size())) return c;
    const WizardRow& row = rows_[static_cast<std::size_t>(Row)];
    const ChannelTemplate& t = templates_[static_cast<std::size_t>(row.TemplateIndex)];
    if (!t.InfoFile.empty()) {
        // The page is looked up beside the templates without regard to case; if it is missing,
        // InfoPage stays empty.
        if (const auto page = fs::FindNoCase(fs::Join(folder_, t.InfoFile)); page && fs::IsFile(*page))
            c.InfoPage = *page;
    }
    // Returning before the full copy keeps the markers in Current, so pan, volume, patch and name
    // still count as unchanged.
    if (PropertiesMode()) {
        Current.KeyboardSetupFile = t.KeyboardSetupFile;
        return c;
    }
    Current = t;
    // The file's name is the new channel's.
    Current.ChannelName = row.Caption;
    c.SetValues = true;
    // The window gets values held within its sliders' ranges, while Current keeps the template's
    // own numbers.
    c.Pan = std::clamp<std::int32_t>(t.Pan, 0, 127);
    c.Volume = std::clamp<std::int32_t>(t.Vol, 0, 100);
    c.Name = row.Caption;
    c.PatchText = PatchText(t);
    c.PatchEnabled = t.OutputChannel == kTemplateDrumOutput || t.OutputChannel == -1;
    return c;
}

std::optional<std::string> ChannelWizardLogic::PatchSelected(std::int32_t Index, ChannelTemplate& Current) const {
    if (Index == -1) return std::nullopt;
    // The entry of the list the picker showed: a drum kit's program and bank on
    // the drum output, which the adder looks up in the drum list again.
    const PatchEntry* e = PatchAt(ListFor(DrumPatches(Current)), Index);
    // Neither -1 nor an index without an entry changes Current.
    if (!e) return std::nullopt;
    // In properties mode this overwrites the marker, which is what makes ApplyChannelWizardResult
    // send the patch.
    Current.PatchByte0 = e->Program;
    Current.PatchByte1 = e->Bank;
    return e->Name;
}

// --- The result ----------------------------------------------------------------------------

std::optional<std::int32_t> ApplyChannelWizardResult(std::int32_t ExitMode, std::int32_t WizardChannelID) {
    if (ExitMode != 1) return std::nullopt;
    const ChannelTemplate& t = LoadedChannelTemplate;
    // Const_NoValue stands for "no channel yet", so this branch adds one; the code after it
    // changes an existing channel.
    if (WizardChannelID == Const_NoValue) {
        const bool audio = t.OutputChannel == kTemplateAudioOutput;
        // Checked before the message goes out, so a refused audio channel leaves the project as it
        // was.
        if (audio && ActiveOutDevice != DirectXDeviceID) {
            ui::ShowWarning(kWizardAudioWarning);
            return std::nullopt;
        }
        const std::int32_t id =
            SendMsg(Msg_AddChannel, audio, false, false, MsgArg(), static_cast<std::int16_t>(4), true);
        if (id == Const_NoValue) return std::nullopt;
        SendMsg(Msg_SelectChannel, id);
        return id;
    }

    const std::int32_t slot = GetChannelIndexEx(WizardChannelID, false);
    if (slot < 0) return std::nullopt;
    // The record and the volume curve: undoing the step gives back every value set below.
    if (!UndoPush(UndoPushKind::ChannelVolume, "Change channel properties", slot)) return std::nullopt;
    // Counts the settings that were sent. If it is still 0 at the end, the undo step pushed above
    // would undo nothing and is removed.
    int count = 0;
    if (t.KeyboardSetupFile != kWizardKeyboardMarker) {
        if (KeyboardSetupView* kb = Views().KeyboardSetup)
            kb->LoadKeyboardSettings(t.KeyboardSetupFile);
        else
            LoadKeyboardSettings(t.KeyboardSetupFile);
        ++count;
    }
    if (t.Pan != kWizardValueMarker) {
        SendMsg(Msg_SetChannelPan, WizardChannelID, static_cast<std::int16_t>(t.Pan), true);
        ++count;
    }
    // The template holds percent: 80 goes out as 101.6, not rounded here.
    if (t.Vol != kWizardValueMarker) {
        // The message takes the 0..127 scale.
        SendMsg(Msg_SetChannelVolume, WizardChannelID, t.Vol * 1.27, true);
        ++count;
    }
    if (t.PatchByte0 != kWizardValueMarker) {
        // The channel's real output chooses the list, not the template's OutputChannel, which
        // properties mode does not fill in.
        const bool drums = ChannelTable[static_cast<std::size_t>(slot)].OutputIndex == kTemplateDrumOutput;
        const std::int32_t patch =
            drums ? FindDrumKit(t.PatchByte0, t.PatchByte1) : FindMelodicPatch(t.PatchByte0, t.PatchByte1);
        SendMsg(Msg_SetChannelPatch, WizardChannelID, static_cast<std::int16_t>(patch), true);
        ++count;
    }
    if (t.ChannelName != kWizardNameMarker) {
        SendMsg(Msg_SetChannelName, WizardChannelID, t.ChannelName, true);
        ++count;
    }
    if (count == 0) PopUndoStep();
    return std::nullopt;
}

// --- The test run --------------------------------------------------------------------------

WizardTestSource WizardTestSourceFor(const ChannelTemplate& t, bool PropertiesMode, std::int32_t EditedChannelID,
                                     std::int32_t ShownPan, std::int32_t ShownVolume) {
    WizardTestSource s;
    // A slot of -1 means adding, or an edited channel that no longer exists; both play the
    // template alone.
    const std::int32_t slot = PropertiesMode ? GetChannelIndexEx(EditedChannelID, false) : -1;
    if (slot < 0) {
        const bool drums = t.OutputChannel == kTemplateDrumOutput;
        s.Output = drums ? kTemplateDrumOutput : GetFreeOutputIndex();
        s.Program = t.PatchByte0;
        s.Bank = t.PatchByte1;
        s.PatchIndex = ChannelWizardLogic::PatchIndexOf(t);
        // Clamping also turns a leftover -1 marker into 0, so the later narrowing to a byte cannot
        // wrap to 255.
        s.Pan = std::clamp<std::int32_t>(t.Pan, 0, 127);
        s.Volume = std::clamp<std::int32_t>(t.Vol, 0, 100);
        s.Style = static_cast<std::uint8_t>(std::clamp<std::int32_t>(t.Style, 0, 255));
        s.StyleSettings = t.StyleSettings;
        s.CustomInt = t.CustomInt;
        s.KeyboardFile = t.KeyboardSetupFile;
        s.TemplateEffects = true;
        return s;
    }
    const ChannelRecord& c = ChannelTable[static_cast<std::size_t>(slot)];
    const bool drums = c.OutputIndex == kTemplateDrumOutput;
    // An audio channel is tried on output 0 instead of its own OutputIndex.
    s.Output = IsAudioChannel(c) ? 0 : c.OutputIndex;
    if (t.PatchByte0 != kWizardValueMarker) {
        s.Program = t.PatchByte0;
        s.Bank = t.PatchByte1;
        s.PatchIndex = drums ? FindDrumKit(s.Program, s.Bank) : FindMelodicPatch(s.Program, s.Bank);
    } else {
        // No new patch was chosen, so the channel's list index is translated back into program and
        // bank. If the index has no entry, both stay 0.
        s.PatchIndex = c.Patch;
        if (const PatchEntry* e = PatchAt(ListFor(drums), c.Patch)) {
            s.Program = e->Program;
            s.Bank = e->Bank;
        }
    }
    // The window's values are used because the template may still hold the markers.
    s.Pan = std::clamp<std::int32_t>(ShownPan, 0, 127);
    s.Volume = std::clamp<std::int32_t>(ShownVolume, 0, 100);
    s.Style = c.Style;
    s.StyleSettings = c.StyleSettings;
    s.CustomInt = c.CustomInt;
    s.KeyboardFile = t.KeyboardSetupFile != kWizardKeyboardMarker ? t.KeyboardSetupFile : c.KeyboardSetupFile;
    // TemplateEffects stays false, so an edited channel is heard with the effects its output
    // already has.
    return s;
}

// Records are stored by their position in FXStoredOrder, and RestoreOutputFX must walk the same
// order. Slot indexes the flags directly, so it has to be a valid one.
OutputFXSnapshot TakeOutputFX(std::int32_t Slot) {
    OutputFXSnapshot s;
    s.Slot = Slot;
    for (std::size_t i = 0; i < FXStoredOrder.size(); ++i) s.Records[i] = FXRecordBytes(Slot, FXStoredOrder[i]);
    s.Enabled = FXEnableFlags[static_cast<std::size_t>(Slot)];
    return s;
}

void RestoreOutputFX(const OutputFXSnapshot& s) {
    // A snapshot that was never filled has slot -1 and restores nothing.
    if (s.Slot < 0 || s.Slot >= kFXSlotCount) return;
    for (std::size_t i = 0; i < FXStoredOrder.size(); ++i) SetFXRecordBytes(s.Slot, FXStoredOrder[i], s.Records[i]);
    FXEnableFlags[static_cast<std::size_t>(s.Slot)] = s.Enabled;
    // Applied last, when both the records and the switches are back in place.
    ApplyOutChannelFX(s.Slot, 0);
}

WizardOutputLoan::~WizardOutputLoan() {
    // An exception leaving a destructor would end the program, so it is logged instead.
    try {
        GiveBack();
    } catch (const std::exception& e) {
        ConsoleLog(std::string("The channel wizard could not give its output back: ") + e.what());
    }
}

void WizardOutputLoan::Take(std::int32_t Output, std::uint32_t Mixer) {
    // The fields below describe a single loan; overwriting them while an output is still lent
    // would lose the way back for it.
    GiveBack();
    output_ = std::clamp<std::int32_t>(Output, 0, kOutputChannelCount - 1);
    mixer_ = Mixer;
    fx_ = TakeOutputFX(output_);
    stream_ = GetSynthStream(output_);
    // The home mixer must be read before the stream is moved, otherwise the test mixer would be
    // remembered as its home.
    homeMixer_ = stream_ != 0 ? audio::MixerOf(stream_) : 0;
    taken_ = true;
    if (stream_ != 0 && mixer_ != 0) {
        AudioLib::Mixer_ChannelRemove(stream_);
        AudioLib::Mixer_StreamAddChannel(mixer_, stream_, 0);
    }
}

void WizardOutputLoan::GiveBack() {
    if (!taken_) return;
    // Cleared first, so that a second call does nothing.
    taken_ = false;
    if (stream_ != 0 && mixer_ != 0) {
        // With a home mixer the stream is added back there. Without one it is just taken out, and
        // only if it still sits in the test mixer.
        if (homeMixer_ != 0)
            AudioLib::Mixer_StreamAddChannel(homeMixer_, stream_, 0);
        else if (audio::MixerOf(stream_) == mixer_)
            AudioLib::Mixer_ChannelRemove(stream_);
    }
    RestoreOutputFX(fx_);
    // The trial sent its own patch and volume to the output, so the project's values are sent
    // again after the effects are back. SendAllPatches takes no output, while the volume is resent
    // for the lent one alone.
    SendAllPatches();
    ResendOutputVolume(output_);
}

ChannelWizardTestRun::ChannelWizardTestRun() {
    testMixer_ = AudioLib::Mixer_StreamCreate(kTestMixerRate, 2, 0);
    // The mixer plays from the start, still empty, so a stream is heard as soon as it is lent. If
    // creation failed the handle is 0, and Take then moves no stream.
    if (testMixer_ != 0) AudioLib::ChannelPlay(testMixer_, false);
}

ChannelWizardTestRun::~ChannelWizardTestRun() {
    try {
        End();
        // End gives the loan back only when a run took it; a loan made for the patch picker needs
        // this call.
        loan_.GiveBack();
    } catch (const std::exception& e) {
        ConsoleLog(std::string("The channel wizard's test run could not end: ") + e.what());
    }
    // Freed last, after the lent stream has been moved out of it.
    if (testMixer_ != 0) AudioLib::StreamFree(testMixer_);
}

void ChannelWizardTestRun::LendForPatchTests(std::int32_t Output) {
    // A run already holds the loan, and taking it again would pull the output away from the run.
    if (Running()) return;
    loan_.Take(Output, testMixer_);
}

void ChannelWizardTestRun::EndPatchTests() {
    // While taken_ is set the loan belongs to a run, whose own GiveBack returns it.
    if (!taken_) loan_.GiveBack();
}

bool ChannelWizardTestRun::Running() const { return recorder_ && recorder_->Is_Recording; }

bool ChannelWizardTestRun::Start(const ChannelTemplate& Template, const WizardTestSource& s) {
    // Ends an earlier run first, so that the slots saved below are the project's and not that
    // run's test channel.
    End();
    recorder_ = std::make_unique<RecorderClass>();
    recorder_->Clock = &SharedSongClock;
    recorder_->EndTime = -1.0;
    recorder_->ScrollEventsEditor = false;
    recorder_->PracticeMode = true;
    // Everything is given back before the listener is told, so it already sees the project's
    // state. Capturing this is fine because the object cannot be copied or moved.
    recorder_->RecStopped = [this] {
        GiveBack();
        if (RecStopped) RecStopped();
    };

    // What the run changes, kept to be given back byte for byte; the output
    // plays into the run's own mixer.
    output_ = std::clamp<std::int32_t>(s.Output, 0, kOutputChannelCount - 1);
    // Both slots are copied before anything below writes to them; taken_ then tells GiveBack that
    // there is something to restore.
    slot100_ = ChannelTable[kScratchSlot_TestChannel];
    slot101_ = ChannelTable[kScratchSlot_KeyboardTryOut];
    loan_.Take(output_, testMixer_);
    taken_ = true;

    ChannelTable[kScratchSlot_KeyboardTryOut].InUse = kInUse;
    ChannelRecord& r = ChannelTable[kScratchSlot_TestChannel];
    r.InUse = kInUse;
    r.IsAudio = 0;
    r.OutputIndex = static_cast<std::uint8_t>(output_);
    r.Pan = static_cast<std::uint8_t>(s.Pan);
    r.Intensity = 80;
    r.Patch = static_cast<std::int16_t>(s.PatchIndex);
    r.ChannelID = kTestChannelID;
    r.Style = s.Style;
    r.StyleSettings = s.StyleSettings;
    r.CustomInt = s.CustomInt;
    r.KeyboardSetupFile = s.KeyboardFile;

    const bool drums = output_ == kTemplateDrumOutput;
    const auto sendSound = [&] {
        Midi_SetPatch(output_, s.Program, s.Bank, FindPatchFont(drums ? 1 : 0, s.Program, s.Bank));
        // Percent to the 0..127 scale: 50 gives 63.5, sent as 64, and 100 gives 127.
        Midi_SetVolume(output_, Round(s.Volume * 1.27));
        Midi_SetPan(output_, s.Pan);
    };
    sendSound();
    if (s.TemplateEffects) {
        // The template's effects on the tested output.
        const ChannelTemplate kept = LoadedChannelTemplate;
        // ReloadChannelFX is given only a slot, so the tested effects are placed in the shared
        // template for the length of the call. The copy goes back on both paths, also when the
        // call throws, because the wizard's result is read from there.
        LoadedChannelTemplate.Effects = Template.Effects;
        try {
            ReloadChannelFX(kScratchSlot_TestChannel);
        } catch (...) {
            LoadedChannelTemplate = kept;
            throw;
        }
        LoadedChannelTemplate = kept;
    }

    if (!recorder_->StartRecording(0.0, 1.0f, kTestChannelID, kRecordMerge, false, false)) {
        // A failed start is undone here, so the caller has nothing to clean up.
        recorder_.reset();
        GiveBack();
        return false;
    }
    // The run's set-up sends the project's patches: the tested one goes again.
    if (recorder_ && recorder_->Is_Recording) sendSound();
    // True even if the run has already ended inside StartRecording; Running tells whether it still
    // goes.
    return recorder_ != nullptr;
}

bool ChannelWizardTestRun::Tick() {
    if (!Running()) return false;
    // With the last argument true the call is one pass of the current run, not a new start. The
    // run may end within it, hence the second look at Running.
    recorder_->StartRecording(0.0, 0.0f, 0, 0, false, true);
    return Running();
}

void ChannelWizardTestRun::End() {
    if (Running()) {
        // This is only a request: the passes that follow carry it out, until Is_Recording drops.
        recorder_->EndRecording = true;
        while (Running()) recorder_->StartRecording(0.0, 0.0f, 0, 0, false, true);
    }
    // Does nothing when the RecStopped callback has already given everything back.
    GiveBack();
}

void ChannelWizardTestRun::GiveBack() {
    if (!taken_) return;
    taken_ = false;
    // The slots go back before the loan, so ChannelTable is the project's again when the loan
    // sends the patches.
    ChannelTable[kScratchSlot_TestChannel] = slot100_;
    ChannelTable[kScratchSlot_KeyboardTryOut] = slot101_;
    loan_.GiveBack();
}

// --- The keyboard window ---------------------------------------------------------------------

void WizardKeyboardState::BeforeRun(const WizardTestSource& s) {
    KeyboardSetupView* kb = Views().KeyboardSetup;
    // Only the first run may save: later ones would find a tested template's layout in place and
    // keep that instead of the user's.
    if (!testRan_) {
        savedSettingsFile_ = kb ? kb->CurSettingsFile() : CurSettingsFile;
        // The style panel must be stored before UpdateChannelStyle below shows the test channel's
        // style in it.
        if (kb) kb->SaveStyleSettings(CurrentPropertiesChannelID());
        testRan_ = true;
    }
    if (kb) {
        kb->LoadKeyboardSettings(s.KeyboardFile);
        kb->UpdateChannelStyle(s.Style, kTestChannelID, true);
    } else {
        LoadKeyboardSettings(s.KeyboardFile);
    }
    // Comes last because the style keys are rebuilt from the layout and style just loaded.
    run::GenerateMCEventsData();
}

void WizardKeyboardState::AfterRuns() {
    if (!testRan_) return;
    CurSettingsFile = savedSettingsFile_;
    const std::int32_t id = CurrentPropertiesChannelID();
    const std::int32_t slot = GetChannelIndex(id);
    // Without a current channel there is no style to show again; the file name is restored all the
    // same.
    if (slot >= 0)
        if (KeyboardSetupView* kb = Views().KeyboardSetup)
            kb->UpdateChannelStyle(ChannelTable[static_cast<std::size_t>(slot)].Style, id, false);
}

}  // namespace mvr
