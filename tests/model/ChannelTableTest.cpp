// The channel table: adding and removing channels, IDs, names, outputs, the
// objects beside each slot, the lookups, and the stored form of the table.

#include <gtest/gtest.h>

#include "ChannelViewFakes.h"
#include "ModelTestSupport.h"
#include "platform/text/Encoding.h"

namespace mvr::test {
namespace {

// Names are stored padded with blanks to 50 characters, so the tests compare the trimmed text.
std::string Trimmed(const std::string& s) { return text::TrimBlanks(s); }

TEST_F(ChannelTableTest, FirstChannelOfAFreshProjectTakesSlotZeroIdZeroOutputZeroAndChannel1) {
    const std::int32_t slot = AddMidi();
    ASSERT_EQ(slot, 0);
    const ChannelRecord& r = Rec(0);
    EXPECT_EQ(r.ChannelID, 0);
    EXPECT_EQ(r.OutputIndex, 0);
    EXPECT_EQ(r.Name.size(), 50u);
    EXPECT_EQ(Trimmed(r.Name), "Channel 1");
    // Flags in a record are -1 for true and 0 for false. The searches test InUse for exactly -1,
    // so a 1 here would hide the channel.
    EXPECT_EQ(r.InUse, -1);
    EXPECT_EQ(r.Intensity, 80);
    EXPECT_EQ(r.Pan, 64);
    EXPECT_EQ(r.IsAudio, 0);
    EXPECT_EQ(ChannelCount, 1);
    ASSERT_NE(ChannelObjects[0].ChannelClass, nullptr);
    EXPECT_EQ(ChannelObjects[0].ChannelClass->ChannelID, 0);

    // The counter behind automatic names never goes back.
    RemoveChannel(0);
    EXPECT_EQ(ChannelCount, 0);
    EXPECT_EQ(ChannelObjects[0].ChannelClass, nullptr);
    // Slot 0 is taken again, but the name moves on from 1 to 2 because the removal leaves
    // ChannelNameCounter as it was.
    AddMidi();
    EXPECT_EQ(Trimmed(Rec(0).Name), "Channel 2");
}

TEST_F(ChannelTableTest, AutomaticNamesSkipNamesInUseWithoutRegardToCaseAndBlanks) {
    AddMidi("  channel 5  ");
    ChannelNameCounter = 4;  // the next automatic candidate is "Channel 5"
    // The candidate "Channel 5" equals "  channel 5  " once case and outer blanks are ignored, so
    // the search goes on to 6 and leaves the counter there.
    const std::int32_t slot = AddMidi();
    EXPECT_EQ(Trimmed(Rec(slot).Name), "Channel 6");
    EXPECT_EQ(ChannelNameCounter, 6);
    // An explicit name is taken unchanged, even when another channel has it.
    const std::int32_t twin = AddMidi("  channel 5  ");
    EXPECT_EQ(Trimmed(Rec(twin).Name), "channel 5");
    // Thirteen characters are two blanks, the nine of "channel 5" and two blanks. Trimmed alone
    // could not show that the leading blanks were kept.
    EXPECT_EQ(Rec(twin).Name.substr(0, 13), "  channel 5  ");
}

TEST_F(ChannelTableTest, LongNamesAreCutToFiftyCharacters) {
    const std::string longName(60, 'x');
    const std::int32_t slot = AddMidi(longName);
    EXPECT_EQ(Rec(slot).Name, std::string(50, 'x'));
}

TEST_F(ChannelTableTest, ARemovedChannelsSlotAndIdAreReused) {
    for (int i = 0; i < 5; ++i) AddMidi();
    // RemoveChannel takes an ID, not a slot. The five channels have equal IDs and slots, 0 to 4,
    // so this frees slot 3 and ID 3 together.
    RemoveChannel(3);
    EXPECT_EQ(CountChannels(), 4);
    EXPECT_EQ(GetChannelIndex(3), -1);
    const std::int32_t id = GetFreeChannelID();
    EXPECT_EQ(id, 3);
    EXPECT_EQ(AddChannel(id, false, -1, false, ""), 3);
    EXPECT_EQ(GetChannelIndex(3), 3);
}

TEST_F(ChannelTableTest, NewMidiChannelsAvoidTakenAndDrumOutputsAndShareTheFirstChannelsPatch) {
    std::int32_t outputs[32] = {};
    for (int i = 0; i < 31; ++i) {
        const std::int32_t slot = AddMidi();
        outputs[i] = Rec(slot).OutputIndex;
        // Each channel gets its own patch, 100 to 130, so the patch that the last channel takes
        // over tells which slot it came from.
        Rec(slot).Patch = static_cast<std::int16_t>(100 + i);
    }
    // Outputs 0..8 and 10..31, never the drum output 9.
    for (int i = 0; i < 31; ++i) EXPECT_EQ(outputs[i], i < 9 ? i : i + 1) << i;
    // All taken: the next goes to output 0 and takes the patch of the lowest slot there.
    const std::int32_t slot = AddMidi();
    EXPECT_EQ(Rec(slot).OutputIndex, 0);
    EXPECT_EQ(Rec(slot).Patch, 100);
}

TEST_F(ChannelTableTest, AnAudioChannelGetsItsOwnCurvesAndMixerSlot) {
    AddMidi();
    const std::int32_t a = AddAudio();
    const std::int32_t b = AddAudio();
    // 255 stands in place of a MIDI output. The mixer slot is a separate number that starts at 32,
    // just above the outputs 0 to 31.
    EXPECT_EQ(Rec(a).OutputIndex, 255);
    EXPECT_EQ(Rec(a).IsAudio, -1);
    EXPECT_EQ(Rec(a).AudioOutputIndex, 32);
    EXPECT_EQ(Rec(b).AudioOutputIndex, 33);

    // Curve slots are found by channel ID, and their index need not equal the table slot. The
    // answer is -1 when the channel has none.
    const std::int32_t sa = AudioPanVol_FindSlot(IDOf(a));
    const std::int32_t sb = AudioPanVol_FindSlot(IDOf(b));
    ASSERT_GE(sa, 0);
    ASSERT_GE(sb, 0);
    ASSERT_NE(sa, sb);
    const AudioPanVolSlot& s = AudioPanVolTable[static_cast<std::size_t>(sa)];
    ASSERT_TRUE(s.VolumeCurve && s.PanCurve);
    EXPECT_EQ(StartValue(*s.VolumeCurve, 0), 124);
    EXPECT_EQ(StartValue(*s.VolumeCurve, 1), 124);
    EXPECT_EQ(StartValue(*s.PanCurve, 0), 64);
    EXPECT_EQ(StartValue(*s.PanCurve, 1), 64);
    // Allocating for a channel that already has a curve slot gives back the same one, so a second
    // call does not use up another.
    EXPECT_EQ(AudioPanVol_AllocSlot(IDOf(a)), sa);

    // Removing one audio channel frees exactly its curve slot.
    RemoveChannel(IDOf(a));
    EXPECT_EQ(AudioPanVol_FindSlot(IDOf(a)), -1);
    EXPECT_EQ(AudioPanVolTable[static_cast<std::size_t>(sa)].Used, 0);
    EXPECT_EQ(AudioPanVolTable[static_cast<std::size_t>(sa)].VolumeCurve, nullptr);
    // The other channel keeps its slot number: a release clears the slot in place and does not
    // move the others up.
    EXPECT_EQ(AudioPanVol_FindSlot(IDOf(b)), sb);
    EXPECT_NE(AudioPanVolTable[static_cast<std::size_t>(sb)].VolumeCurve, nullptr);
    // The freed mixer slot is the lowest free one again.
    EXPECT_EQ(GetFreeAudioOutputIndex(), 32);
}

TEST_F(ChannelTableTest, AFullTableRefusesANewChannelWithoutTouchingTheCounters) {
    // The user slots are 0 to 99. Each add must return its loop number, or the table would not be
    // full when the refusal is tried.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(AddMidi(), i);
    const std::int32_t names = ChannelNameCounter;
    const ChannelRecord before = Rec(0);
    EXPECT_EQ(AddChannel(150, false, -1, false, "late"), -1);
    EXPECT_EQ(ChannelCount, 100);
    EXPECT_EQ(ChannelNameCounter, names);
    EXPECT_EQ(Rec(0).ChannelID, before.ChannelID);
    EXPECT_EQ(Rec(0).Name, before.Name);
    EXPECT_EQ(GetChannelIndex(150), -1);
    // An explicit slot that is in use, or outside the user slots, is refused too.
    RemoveChannel(IDOf(5));
    // Only slot 5 is free now. Slot 6 is in use and slot 100 lies past the user slots, so both are
    // refused although there is room.
    EXPECT_EQ(AddChannel(150, false, 6, false, ""), -1);
    EXPECT_EQ(AddChannel(150, false, 100, false, ""), -1);
    EXPECT_EQ(AddChannel(150, false, 5, false, ""), 5);
}

TEST_F(ChannelTableTest, RemovingAnUnknownChannelLeavesTheCountAlone) {
    AddMidi();
    AddMidi();
    // The count may go down only when a record was found. The second RemoveChannel(1) below is the
    // same case: 2 becomes 1 and stays 1.
    RemoveChannel(77);
    EXPECT_EQ(ChannelCount, 2);
    RemoveChannel(1);
    RemoveChannel(1);
    EXPECT_EQ(ChannelCount, 1);
}

TEST_F(ChannelTableTest, LookupsSeeScratchSlotsOnlyWhenAsked) {
    AddMidi();
    // The scratch record is filled in by hand because AddChannel refuses slots past 99.
    ChannelTable[101].ChannelID = -1000;
    ChannelTable[101].InUse = -1;
    EXPECT_EQ(GetChannelIndex(-1000), -1);
    EXPECT_EQ(GetChannelIndexEx(-1000, false), -1);
    EXPECT_EQ(GetChannelIndexEx(-1000, true), 101);
    EXPECT_EQ(GetChannelIndexEx(0, true), 0);
    EXPECT_EQ(CountChannels(), 1);
    // A slot whose InUse is not -1 is skipped by every search.
    Rec(0).InUse = 1;
    EXPECT_EQ(GetChannelIndex(0), -1);
}

TEST_F(ChannelTableTest, FreeChannelIdIsTheLowestNotHeld) {
    // IDs and slots differ here: ID 4 goes to slot 3. The search looks at the IDs held, so it
    // finds the gap at 3, and 5 once that is filled.
    for (int id : {0, 1, 2, 4}) AddChannel(id, false, -1, false, "");
    EXPECT_EQ(GetFreeChannelID(), 3);
    AddChannel(3, false, -1, false, "");
    EXPECT_EQ(GetFreeChannelID(), 5);
}

TEST_F(ChannelTableTest, BusyWhileAnyRunIsActive) {
    // No callbacks are set yet, since Clean installs empty services. A missing callback counts as
    // not running.
    EXPECT_FALSE(IsBusy());
    bool recording = false, playing = false, withPlayback = false;
    // The callbacks read the local flags by reference, so changing a flag changes the answer at
    // once. They may be called only while this test body runs.
    ChannelServices().IsRecording = [&] { return recording; };
    ChannelServices().IsSongPlaying = [&] { return playing; };
    ChannelServices().IsRecordingWithPlayback = [&] { return withPlayback; };
    EXPECT_FALSE(IsBusy());
    for (bool* flag : {&recording, &playing, &withPlayback}) {
        *flag = true;
        EXPECT_TRUE(IsBusy());
        *flag = false;
    }
}

// --- The editor windows beside each slot -----------------------------------------------

TEST_F(ChannelTableTest, AMidiChannelsEventsEditorIsSetUpInOrder) {
    RecordingViews views;
    PlayPos = 12;
    RecStartPos = 4;
    RecEndPos = 8;
    // The fourth argument asks for a hidden window. The blank after "Lead" shows that the caption
    // is built from the trimmed name.
    const std::int32_t slot = AddChannel(0, false, -1, true, "Lead ");
    FakeEventsEditor* ed = EventsEditorOf(slot);
    ASSERT_NE(ed, nullptr);
    EXPECT_TRUE(ed->hidden);
    EXPECT_EQ(ed->CC, ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass.get());
    EXPECT_TRUE(ed->Use_Global_Song_MaxLength);
    EXPECT_EQ(ed->Rec_StartTime, 4);
    EXPECT_EQ(ed->Rec_EndTime, 8);
    // The whole log is compared, so an extra call fails the test as surely as a wrong order.
    // Position and data must be in place before the view is drawn.
    EXPECT_EQ(views.log, (CallLog{"factory.CreateEventsEditor(1)", "ev0.PlayPos_Set(12)",
                                  "ev0.LoadData_From_ChannelClass()", "ev0.Update_View()",
                                  "ev0.SetCaption(Midi events Editor [Lead])"}));
    EXPECT_EQ(ChannelObjects[static_cast<std::size_t>(slot)].AudioEditor, nullptr);

    views.log.clear();
    ShowChannelEditor(0);
    EXPECT_FALSE(ed->hidden);
    ShowChannelEditor(42);  // unknown: nothing
    EXPECT_EQ(views.log, CallLog{"ev0.ShowEditor()"});
}

TEST_F(ChannelTableTest, AnAudioChannelsAudioEditorIsSetUpInOrder) {
    RecordingViews views;
    const std::int32_t slot = AddChannel(3, true, -1, false, "");
    FakeAudioEditor* ed = AudioEditorOf(slot);
    ASSERT_NE(ed, nullptr);
    EXPECT_FALSE(ed->hidden);
    EXPECT_EQ(ed->ChannelID, 3);
    EXPECT_EQ(ed->CC, ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass.get());
    // The channel has ID 3 in slot 0, so "au3" on the first editor call shows that the ID is set
    // before the caption. The name comes from the name counter, not from the ID.
    EXPECT_EQ(views.log, (CallLog{"factory.CreateAudioEditor(0)", "au3.SetCaption(Audio Editor [Channel 1])",
                                  "au3.LoadData_From_CC(0)", "au3.UpdateView()"}));
    EXPECT_EQ(ChannelObjects[static_cast<std::size_t>(slot)].EventsEditor, nullptr);
}

TEST_F(ChannelTableTest, RemovingAChannelReleasesItsWindowsAndUnhooksCurveEditorsFromItsEvents) {
    RecordingViews views;
    const std::int32_t midi = AddMidi();
    const std::int32_t audio = AddAudio();
    // This editor belongs to output 0 and not to the channel, so it outlives the removal and `pan`
    // stays valid.
    FakePanVolEditor* pan = OpenOutputCurveEditor(views.log, 0, 1);
    pan->CC = ChannelObjects[static_cast<std::size_t>(midi)].ChannelClass.get();
    pan->ShowCC = true;
    OpenAudioCurveEditor(views.log, IDOf(audio), 0);

    views.log.clear();
    RemoveChannel(IDOf(midi));
    EXPECT_EQ(ChannelObjects[static_cast<std::size_t>(midi)].EventsEditor, nullptr);
    // A CC left in place would point to a deleted ChannelClass, so it is cleared and the editor
    // redraws without those events.
    EXPECT_EQ(pan->CC, nullptr);
    EXPECT_EQ(views.log, CallLog{"pv0pan.UpdateEventsView()"});

    RemoveChannel(IDOf(audio));
    EXPECT_EQ(ChannelObjects[static_cast<std::size_t>(audio)].AudioEditor, nullptr);
    EXPECT_EQ(ChannelObjects[static_cast<std::size_t>(audio)].ChannelClass, nullptr);
    for (const AudioPanVolSlot& s : AudioPanVolTable) {
        EXPECT_EQ(s.VolumeEditor, nullptr);
        EXPECT_EQ(s.VolumeEditorOpen, 0);
    }
}

TEST_F(ChannelTableTest, ACurveEditorThatFailsToRedrawDoesNotStopTheRelease) {
    // The exception must not leave RemoveChannel, or the volume editor would keep its pointer and
    // the channel would be only half removed.
    struct FailingEditor : FakePanVolEditor {
        using FakePanVolEditor::FakePanVolEditor;
        void UpdateEventsView() override { throw std::runtime_error("cannot draw"); }
    };
    RecordingViews views;
    const std::int32_t midi = AddMidi();
    ChannelClass* cc = ChannelObjects[static_cast<std::size_t>(midi)].ChannelClass.get();
    OutputPanEditors[0].Editor = std::make_unique<FailingEditor>(views.log);
    OutputPanEditors[0].Editor->CC = cc;
    FakePanVolEditor* volume = OpenOutputCurveEditor(views.log, 0, 0);
    volume->CC = cc;

    RemoveChannel(IDOf(midi));
    EXPECT_EQ(OutputPanEditors[0].Editor->CC, nullptr);
    EXPECT_EQ(volume->CC, nullptr);
    EXPECT_EQ(ChannelObjects[static_cast<std::size_t>(midi)].ChannelClass, nullptr);
    EXPECT_EQ(ChannelCount, 0);
}

// --- Stored form ------------------------------------------------------------------------------

std::string Save() {
    // WriteChannelsArray writes all 110 slots, used or not, then the count in the last four bytes.
    // Tests find the count from the end because texts make records longer.
    io::BinaryWriter w;
    WriteChannelsArray(w);
    return w.Data();
}

TEST_F(ChannelTableTest, ATableOfNeverUsedSlotsIs15840BytesAndTheCount) {
    const std::string bytes = Save();
    EXPECT_EQ(bytes.size(), 15840u + 4u);
    // An empty record: ID 0, a name of 50 blanks, zeros.
    Bytes empty;
    // This line makes 61 bytes and the next 19. The five empty text lengths and five numbers add
    // 20 and the eleven integers 44, which gives 144; 110 such records are 15840 bytes.
    empty.i32(0).text("", 50).u8(0).i16(0).u8(0).i16(0).u8(0);
    empty.i16(0).i16(0).i16(0).i16(0).i16(0).u8(0).u8(0).u8(0).i16(0).i16(0).i16(0);
    for (int i = 0; i < 5; ++i) empty.i16(0);
    for (int i = 0; i < 5; ++i) empty.i16(0);
    for (int i = 0; i < 11; ++i) empty.i32(0);
    ASSERT_EQ(empty.size(), 144u);
    EXPECT_EQ(Hex(bytes.substr(0, 144)), Hex(empty.str()));
}

TEST_F(ChannelTableTest, ARecordIsWrittenFieldByFieldWithItsTexts) {
    AddMidi("Bass");
    ChannelRecord& r = Rec(0);
    r.KeyboardSetupFile = "default";
    r.Patch = 33;
    r.Solo = -1;
    r.Take = 2;
    r.PatchByte0 = 33;
    r.PatchByte1 = 8;
    r.Style = 3;
    r.Reserved = 7;
    r.StyleSettings.String2 = "ab";
    r.StyleSettings.Int5 = -2;
    r.CustomInt[10] = 0x01020304;
    ChannelCount = 1;

    Bytes b;
    // Apart from the name with its fixed width, a text is stored as a 16-bit length and then its
    // characters, so "default" is 7 followed by seven bytes.
    b.i32(0).text("Bass", 50).u8(80).i16(33).u8(64).i16(7).raw("default").u8(0);
    b.i16(0).i16(-1).i16(0).i16(0).i16(2).u8(33).u8(8).u8(3).i16(-1).i16(0).i16(7);
    b.i16(0).i16(2).raw("ab").i16(0).i16(0).i16(0);
    b.i16(0).i16(0).i16(0).i16(0).i16(-2);
    for (int i = 0; i < 10; ++i) b.i32(0);
    b.i32(0x01020304);
    const std::string bytes = Save();
    EXPECT_EQ(Hex(bytes.substr(0, b.size())), Hex(b.str()));
    // The 9 extra bytes are the characters of "default" and "ab", 7 and 2. Their lengths are
    // already part of the 144.
    EXPECT_EQ(bytes.size(), 15840u + 9u + 4u);
    EXPECT_EQ(Hex(bytes.substr(bytes.size() - 4)), Hex(Bytes().i32(1).str()));
}

TEST_F(ChannelTableTest, APopulatedTableRoundTrips) {
    AddMidi("Piano");
    AddAudio("Vocals \xC3\xA9");  // é: a Windows-1252 character
    const std::int32_t s = AddMidi();
    Rec(s).StyleSettings.String5 = "pattern 1";
    Rec(s).CustomInt[3] = -5;
    // Slot 109 is the last one. It is saved and loaded like the others but is not part of the
    // count, which stays 3.
    ChannelTable[109].ChannelID = -12345;
    ChannelTable[109].InUse = -1;
    const std::string first = Save();

    ResetGlobalChannels();
    io::BinaryReader r(first);
    const LoadResult result = ReadChannelsArray(r);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.repaired, 0);
    EXPECT_EQ(ChannelCount, 3);
    EXPECT_EQ(Trimmed(Rec(1).Name), "Vocals \xC3\xA9");
    EXPECT_EQ(Rec(s).StyleSettings.String5, "pattern 1");
    EXPECT_EQ(GetChannelIndexEx(-12345, true), 109);
    EXPECT_EQ(Save(), first);
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(ChannelTableTest, ADamagedSectionIsRefusedAndTheTableKept) {
    AddMidi("Keep me");
    AddMidi("And me");
    const std::string good = Save();
    const std::size_t recordBytes = 144 + 0;  // empty texts
    const std::size_t slot1 = recordBytes;    // the second record starts after the first
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    // Losing one byte damages only the count at the very end, so the reader must reach the end
    // before it changes the table.
    cases.push_back({"truncated", good.substr(0, good.size() - 1)});
    cases.push_back({"empty", ""});
    std::string badCount = good;
    badCount.replace(badCount.size() - 4, 4, Bytes().i32(101).str());
    cases.push_back({"count above 100", badCount});
    std::string negCount = good;
    negCount.replace(negCount.size() - 4, 4, Bytes().i32(-1).str());
    cases.push_back({"negative count", negCount});
    std::string sameID = good;
    sameID.replace(slot1, 4, Bytes().i32(0).str());  // slot 1 gets slot 0's ID
    cases.push_back({"two channels with one ID", sameID});
    std::string hugeText = good;
    // The offset is 58, after ID, name, intensity, patch and pan. A length of 30000 exceeds the
    // whole section of 15844 bytes.
    hugeText.replace(4 + 50 + 1 + 2 + 1, 2, Bytes().i16(30000).str());  // keyboard file length of slot 0
    cases.push_back({"text longer than the section", hugeText});

    for (const Case& c : cases) {
        // Each case starts with one channel that the saved bytes do not contain, so finding it
        // afterwards shows that nothing was taken over.
        ResetGlobalChannels();
        AddMidi("Current");
        io::BinaryReader r(c.bytes);
        EXPECT_FALSE(ReadChannelsArray(r).ok) << c.what;
        EXPECT_EQ(Trimmed(Rec(0).Name), "Current") << c.what;
        EXPECT_EQ(ChannelCount, 1) << c.what;
        EXPECT_EQ(GetChannelIndex(1), -1) << c.what;
    }
}

TEST_F(ChannelTableTest, OutputsPatchesAndAudioSlotsThatCannotBeUsedAreMended) {
    AddMidi("Piano");
    AddMidi("Bass");
    const std::int32_t audio = AddAudio("Voice");
    AddAudio("Guitar");
    std::string bytes = Save();
    const std::size_t recordBytes = 144;  // records with empty texts
    const std::size_t output = 4 + 50 + 1 + 2 + 1 + 2;
    bytes[0 * recordBytes + output] = static_cast<char>(40);        // a MIDI channel on output 40
    bytes.replace(1 * recordBytes + 4 + 50 + 1, 2, Bytes().i16(-3).str());  // a negative patch
    // For slot 2 this is 288 + 60 + 7 = 355: the output byte and three 16-bit fields stand before
    // the mixer slot.
    const std::size_t audioSlot = audio * recordBytes + output + 1 + 2 + 2 + 2;
    bytes.replace(audioSlot, 2, Bytes().i16(5).str());               // the effect slot of output 5
    bytes.replace(100 * recordBytes + output, 1, std::string(1, static_cast<char>(40)));  // scratch slot 100
    // InUse is 74 bytes into the record. Setting it is no fault in itself, so the five edits give
    // four repairs.
    bytes.replace(100 * recordBytes + 74, 2, Bytes().i16(-1).str());                     // in use

    ResetGlobalChannels();
    io::BinaryReader r(bytes);
    const LoadResult result = ReadChannelsArray(r);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.repaired, 4);
    EXPECT_EQ(Rec(0).OutputIndex, 0);
    EXPECT_EQ(Rec(1).Patch, 0);
    EXPECT_EQ(ChannelTable[100].OutputIndex, 0);
    // The audio channel keeps its marker and takes a slot no other audio channel has.
    EXPECT_EQ(Rec(audio).OutputIndex, kAudioChannelOutput);
    EXPECT_GE(Rec(audio).AudioOutputIndex, kFirstAudioOutputIndex);
    EXPECT_NE(Rec(audio).AudioOutputIndex, Rec(audio + 1).AudioOutputIndex);
    EXPECT_EQ(Rec(audio + 1).OutputIndex, kAudioChannelOutput);
}

TEST_F(ChannelTableTest, ACountThatDisagreesWithTheSlotsInUseIsMended) {
    AddMidi();
    AddMidi();
    AddMidi();
    std::string bytes = Save();
    // A wrong count within 0 to 100 is replaced by the number of user slots in use, here 1 by 3. A
    // count outside that range fails the load instead.
    bytes.replace(bytes.size() - 4, 4, Bytes().i32(1).str());
    ResetGlobalChannels();
    io::BinaryReader r(bytes);
    const LoadResult result = ReadChannelsArray(r);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.repaired, 1);
    EXPECT_EQ(ChannelCount, 3);
}

}  // namespace
}  // namespace mvr::test
