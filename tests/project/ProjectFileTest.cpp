// The project file container: header and directory bytes, section sizes, the
// files the reader refuses and what it leaves behind, and a whole project saved
// and opened again field by field.

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "ProjectTestSupport.h"
#include "platform/files/AtomicFile.h"
#include "project/LoadProject.h"
#include "project/ProjectFile.h"
#include "project/ProjectSectionTable.h"
#include "project/ProjectSections.h"
#include "project/SaveProject.h"

namespace mvr::test {
namespace {

std::int32_t Int32At(const std::string& b, std::size_t offset) {
    return static_cast<std::int32_t>(io::LoadUInt32LE(reinterpret_cast<const unsigned char*>(b.data() + offset)));
}

std::vector<ProjectSectionEntry> Directory(const std::string& bytes) {
    io::BinaryReader r(bytes);
    std::vector<ProjectSectionEntry> entries;
    EXPECT_TRUE(ReadProjectDirectory(r, entries));
    return entries;
}

const ProjectSectionEntry* Entry(const std::vector<ProjectSectionEntry>& entries, const std::string& name) {
    for (const auto& e : entries)
        if (e.Name == name) return &e;
    return nullptr;
}

// The bytes of a section, from its position to the next section's.
std::int64_t SectionBytes(const std::string& file, const std::string& name) {
    const auto entries = Directory(file);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].Name == name) return SectionEnd(entries, i, static_cast<std::int64_t>(file.size())) - entries[i].Position;
    return -1;
}

class ProjectFileTest : public ProjectTest {
protected:
    std::string Save(const std::string& name = "song.mvr") {
        const std::string path = dir / name;
        EXPECT_TRUE(SaveProject_To_File(path, false, false));
        return dir.Read(name);
    }
    // Replaces a 32-bit field of a file's bytes.
    static void Put32(std::string& b, std::size_t offset, std::int32_t v) {
        for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    }
    // The offset (0-based) of a directory entry's version field.
    static std::size_t VersionOffset(const std::string& file, const std::string& name) {
        io::BinaryReader r(file);
        r.Seek(kDirectoryPosition);
        const std::int32_t last = Int32At(file, 6);
        for (std::int32_t i = 0; i <= last; ++i) {
            const std::string n = r.ReadText16();
            (void)r.ReadInt32();
            const auto offset = static_cast<std::size_t>(r.Pos() - 1);
            (void)r.ReadInt32();
            if (n == name) return offset;
        }
        ADD_FAILURE() << name;
        return 0;
    }
    // Loading a file that is refused: its message (after those the reader shows
    // first), and the open project as it was: the same file's bytes, its path,
    // its changed flag, its undo steps.
    void ExpectRefused(const std::string& bytes, const std::string& message, std::vector<std::string> earlier = {}) {
        SCOPED_TRACE(message);
        ui.messages.clear();
        ProjectPath = dir / "before.mvr";
        ProjectChanged = true;
        std::string before, after;
        ASSERT_TRUE(BuildProjectFile(before, ProjectID, DirectXOutputActive != 0));
        const std::int32_t undoSteps = UndoModule::UndoCount();
        const std::string undoCaption = UndoModule::UndoCaptionText();
        EXPECT_FALSE(LoadProject_From_Bytes(bytes, dir / "bad.mvr", true, false));
        earlier.push_back(message);
        EXPECT_EQ(ui.Texts(), earlier);
        EXPECT_EQ(ProjectPath, dir / "before.mvr");
        EXPECT_TRUE(ProjectChanged);
        EXPECT_EQ(UndoModule::UndoCount(), undoSteps);
        EXPECT_EQ(UndoModule::UndoCaptionText(), undoCaption);
        ASSERT_TRUE(BuildProjectFile(after, ProjectID, DirectXOutputActive != 0));
        EXPECT_EQ(Hex(after), Hex(before));
    }
    // "Error loading file", the refused file and the reason.
    std::string LoadError(const std::string& reason) const {
        return "Error loading file\r\n" + (dir / "bad.mvr") + "\r\n" + reason;
    }
};

TEST_F(ProjectFileTest, HeaderAndDirectoryOfBothOutputs) {
    AddMidiChannel("Piano", 0);
    for (const bool synth : {true, false}) {
        DirectXOutputActive = synth ? -1 : 0;
        const std::string file = Save();
        EXPECT_EQ(file.substr(0, 6), "MVR201");
        EXPECT_EQ(Int32At(file, 6), synth ? 14 : 11);
        const auto entries = Directory(file);
        ASSERT_EQ(entries.size(), synth ? 15u : 12u);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].Name, ProjectSectionTable()[i].Name);
            EXPECT_EQ(entries[i].Version, ProjectSectionTable()[i].Version);
        }
        EXPECT_EQ(entries.front().Position, 511);
        // The directory is packed from offset 10; the rest of the area is zero.
        std::size_t end = 10;
        for (const auto& e : entries) end += 2 + e.Name.size() + 8;
        EXPECT_EQ(end, synth ? 428u : 317u);
        EXPECT_EQ(file.substr(end, 510 - end), std::string(510 - end, '\0'));
    }
}

TEST_F(ProjectFileTest, SectionSizes) {
    DirectXOutputActive = -1;
    const std::string file = Save();
    EXPECT_EQ(SectionBytes(file, Section_FXData), 28165);
    EXPECT_EQ(SectionBytes(file, Section_ChannelsListData), 6500);
    EXPECT_EQ(SectionBytes(file, Section_ChannelClassData), 0);
    EXPECT_EQ(SectionBytes(file, Section_PCMChannelsDSPData), 4);
    EXPECT_EQ(SectionBytes(file, Section_OutputChannelsDSPData), 260);
    EXPECT_EQ(SectionBytes(file, Section_OutputChannelVSTi), 4);
    // The output chains' table points past itself, four bytes a chain.
    const std::vector<ProjectSectionEntry> entries = Directory(file);
    const auto* dsp = Entry(entries, Section_OutputChannelsDSPData);
    ASSERT_NE(dsp, nullptr);
    EXPECT_EQ(Int32At(file, static_cast<std::size_t>(dsp->Position - 1 + 4)), dsp->Position + 132);
    EXPECT_EQ(Int32At(file, static_cast<std::size_t>(dsp->Position - 1 + 4 + 4 * 31)), dsp->Position + 132 + 4 * 31);
}

TEST_F(ProjectFileTest, ASaveWithoutWindowsWritesTheChannelList) {
    // No window at all: the program's own wiring alone, channels added by messages.
    ResetViews();
    ResetProgramWiring();
    InstallProgramWiring();
    const std::int32_t first = SendMsg(Msg_AddChannel, false, false, false, MsgArg(), 0);
    const std::int32_t second = SendMsg(Msg_AddChannel, false, false, false, MsgArg(), 0);
    SendMsg(Msg_MuteOn, second);
    const std::string file = Save();
    const auto entries = Directory(file);
    const ProjectSectionEntry* e = Entry(entries, Section_ChannelsListData);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(SectionBytes(file, Section_ChannelsListData), kChannelsListSectionBytes);

    ChannelsListModel read;
    io::BinaryReader r(file);
    ASSERT_TRUE(read.LoadData_From_File_V1(r, e->Position));
    // No mouse release seen: each new channel goes to the top of the list.
    EXPECT_EQ(read.LastUsedI, 1);
    const std::vector<std::int32_t> ids = read.GetChannelsIDs();
    EXPECT_EQ(ids[0], second);
    EXPECT_EQ(ids[1], first);
    EXPECT_EQ(ids[2], -1);
    EXPECT_EQ(read.Entries[1].ChannelName, ChannelTable[static_cast<std::size_t>(GetChannelIndex(first))].Name);
    EXPECT_NE(read.Entries[0].ChannelName, read.Entries[1].ChannelName);
    EXPECT_EQ(read.Entries[0].Muted, -1);
    EXPECT_EQ(read.Entries[1].Muted, 0);
}

TEST_F(ProjectFileTest, ASaveReplacesALongerFileCompletely) {
    const std::string path = dir.Write("song.mvr", std::string(200000, 'x'));
    ASSERT_TRUE(SaveProject_To_File(path, false, false));
    const std::string file = dir.Read("song.mvr");
    EXPECT_LT(file.size(), 200000u);
    EXPECT_EQ(file.find("xxxx"), std::string::npos);
}

// Another project's file (one organ channel, its own title and tempo), and
// the open project: two channels (one added through the dispatcher, so that
// there is an undo step), a note, a mark, a tempo and a title.
class RefusedFileTest : public ProjectFileTest {
protected:
    void SetUp() override {
        ProjectFileTest::SetUp();
        list.AddNew_Channel(Rec(AddMidiChannel("Organ", 3)).ChannelID, true);
        ProjectInfo.Title = "Another";
        SongBPM = 99;
        other = Save("other.mvr");
        NewProject();

        // The channel list names the channels, as the program's own additions leave it.
        list.AddNew_Channel(Rec(AddMidiChannel("Piano", 0)).ChannelID, true);
        const NoteData n = Note(60);
        Events(0).AddNewEvent(EventType_Note, 1.0, &n);
        SendMsg(Msg_AddChannel, false, false, false, MsgArg(), 0);
        SendMsg(Msg_AddMark, 4.0, 8.0, std::string("Verse"));
        SendMsg(Msg_SetTempo, 133);
        ProjectInfo.Title = "The open one";
        ASSERT_EQ(UndoModule::UndoCount(), 0);
    }
    std::string other;
};

// Each refusal names the file, as the refusals of damaged files do.
TEST_F(RefusedFileTest, FilesThatAreNoProjectLeaveTheOpenProject) {
    std::string newer = other;
    newer[5] = '2';
    std::mt19937 random(63);
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    ExpectRefused(newer, LoadError("File version not supported"));
    ExpectRefused(noise, LoadError("Invalid file format (mvr)"));
    ExpectRefused("just some text, no project", LoadError("Invalid file format (mvr)"));
    ExpectRefused("", LoadError("Invalid file format (mvr)"));
    EXPECT_EQ(CountChannels(), 2);
    EXPECT_EQ(ProjectInfo.Title, "The open one");
}

TEST_F(RefusedFileTest, DamagedFilesLeaveTheOpenProjectAndSayWhy) {
    const std::string good = other;
    const auto entries = Directory(good);
    const auto* events = Entry(entries, Section_ChannelClassData);
    const auto* fx = Entry(entries, Section_FXData);
    ASSERT_NE(events, nullptr);
    ASSERT_NE(fx, nullptr);

    std::string negativeN = good;
    Put32(negativeN, 6, -1);
    std::string hugeN = good;
    Put32(hugeN, 6, 1000000);
    std::string pastEnd = good;
    Put32(pastEnd, 10 + 2 + std::strlen(Section_GlobalChannelsArray), static_cast<std::int32_t>(good.size()) + 50);
    std::string hugeEventCount = good;
    Put32(hugeEventCount, static_cast<std::size_t>(events->Position - 1), 50000000);
    ASSERT_EQ(entries[6].Name, Section_FXData);
    std::string cutInFx = good.substr(0, static_cast<std::size_t>(fx->Position + 100));
    Put32(cutInFx, 6, 6);
    const struct {
        std::string bytes;
        std::string reason;
    } cases[] = {
        {negativeN, "the section directory is damaged"},
        {hugeN, "the section directory is damaged"},
        {pastEnd, std::string("the file ends before section ") + Section_GlobalChannelsArray},
        {hugeEventCount, std::string("section ") + Section_ChannelClassData + " is damaged"},
        {good.substr(0, 30), "the file ends inside the section directory"},
        {good.substr(0, 600), "the file ends before section " + entries[1].Name},
        // Cut inside a section: the sections that follow it start past the end.
        {good.substr(0, static_cast<std::size_t>(fx->Position + 100)),
         "the file ends before section " + entries[7].Name},
        // The same file whose directory ends with that section: the file ends inside it.
        {cutInFx, std::string("the file ends inside section ") + Section_FXData},
    };
    for (const auto& c : cases) ExpectRefused(c.bytes, LoadError(c.reason));

    // The project kept is whole: its undo step still takes its edit back.
    EXPECT_EQ(CountChannels(), 2);
    EXPECT_EQ(MarksTable[1].Name, "Verse");
    EXPECT_EQ(SongBPM, 133);
    UndoModule::Undo();
    EXPECT_EQ(CountChannels(), 1);
}

TEST_F(RefusedFileTest, ANewerSectionVersionLeavesTheOpenProject) {
    std::string file = other;
    Put32(file, VersionOffset(file, Section_MarksArray), 4);
    ExpectRefused(file, "Error loading file. This file was saved using \r\na newer Melvora version\r\n" +
                            (dir / "bad.mvr") + "\r\nsection Marks_Array has version 4; this version reads versions 1 to 3");
    EXPECT_EQ(MarksTable[1].Name, "Verse");
}

// A first-generation file that cannot be imported leaves the open project too,
// with the recordings of an untitled one (its clip files under project 0).
TEST_F(RefusedFileTest, ARefusedFirstGenerationFileKeepsAnUntitledProjectsRecordings) {
    list.AddNew_Channel(Rec(AddAudioChannel("Voice")).ChannelID, true);
    dir.Write("audio/0-1.wav", "a take");
    ExpectRefused("Melvora File v:01" + std::string(12, '\0'), LoadError("the first-generation project cannot be read"),
                  {"Note that Melvora 2 save files are not compatible with Melvora 1.\r\nIf you plan to keep using "
                   "Melvora 1, don't overwrite the files \r\ncreated with it."});
    EXPECT_EQ(dir.Read("audio/0-1.wav"), "a take");
    EXPECT_EQ(Count_AudioChannels(), 1);
}

// What a successful load leaves of the project before: nothing. Its undo steps go.
TEST_F(RefusedFileTest, AFileThatLoadsReplacesTheProjectAndItsSteps) {
    ASSERT_TRUE(LoadProject_From_Bytes(other, dir / "other.mvr", false, false));
    EXPECT_EQ(CountChannels(), 1);
    EXPECT_EQ(ProjectInfo.Title, "Another");
    EXPECT_EQ(SongBPM, 99);
    EXPECT_EQ(UndoModule::UndoCount(), -1);
    EXPECT_FALSE(ProjectChanged);
}

TEST_F(ProjectFileTest, SynthesizerSectionsAreSkippedWithAMidiDeviceWhateverTheirVersion) {
    DirectXOutputActive = -1;
    AddMidiChannel("Piano", 0);
    std::string file = Save();
    Put32(file, VersionOffset(file, Section_OutputChannelSettings), 7);
    DirectXOutputActive = 0;
    ASSERT_TRUE(LoadProject_From_Bytes(file, dir / "song.mvr", false, false));
    // The plug-in data cannot be kept: the warning, and no path for the next save.
    EXPECT_TRUE(Shown("VST effects/instruments won't be applied to the project, unless you change the\r\n"
                      "output device to DirectX.\r\n"
                      "If you save the project, the OLD VST data won't be retained"));
    EXPECT_EQ(ProjectPath, "");
    EXPECT_EQ(CountChannels(), 1);
    // With the synthesizer the same version stops the load.
    DirectXOutputActive = -1;
    ExpectRefused(file, "Error loading file. This file was saved using \r\na newer Melvora version\r\n" +
                            (dir / "bad.mvr") + "\r\nsection " + Section_OutputChannelSettings +
                            " has version 7; this version reads version 1");
}

TEST_F(ProjectFileTest, MissingAndUnknownSectionsAreLeftAsClearedOrIgnored) {
    AddMidiChannel("Piano", 0);
    std::string file = Save();
    // Rename SFList_Data to a name the reader does not know.
    const std::size_t at = file.find(Section_SFListData);
    ASSERT_NE(at, std::string::npos);
    file[at] = 'X';
    ASSERT_TRUE(LoadProject_From_Bytes(file, dir / "song.mvr", false, false));
    EXPECT_EQ(CountChannels(), 1);
    EXPECT_EQ(DLSList().CurList(), DLSList().DefaultList());

    // Without its channel table the file has no channels, whatever the project
    // before it held: its channel payloads are not read against the old count.
    AddMidiChannel("Organ", 1);
    AddMidiChannel("Bass", 2);
    ASSERT_EQ(ChannelCount, 3);
    file[file.find(Section_GlobalChannelsArray)] = 'X';
    ASSERT_TRUE(LoadProject_From_Bytes(file, dir / "song.mvr", false, false));
    EXPECT_EQ(CountChannels(), 0);
    EXPECT_EQ(ChannelCount, 0);
}

// Every kind of project data, saved, cleared and loaded again.
class RoundTripTest : public ProjectFileTest {
protected:
    void BuildProject() {
        DirectXOutputActive = -1;
        const std::int32_t piano = AddMidiChannel("Piano", 0);
        const std::int32_t drums = AddMidiChannel("Drums", 9);
        const std::int32_t voice = AddAudioChannel("Голос");  // names and paths in any alphabet
        list.AddNew_Channel(Rec(piano).ChannelID, true);
        list.AddNew_Channel(Rec(voice).ChannelID, true);
        list.AddNew_Channel(Rec(drums).ChannelID, true);
        Rec(piano).Patch = 5;
        Rec(piano).Pan = 20;
        Rec(piano).KeyboardSetupFile = "Рояль";
        Rec(piano).StyleSettings.String2 = "style text";
        Rec(drums).Solo = -1;
        Rec(voice).Take = 2;

        const NoteData n = Note(64, 1.5, 90);
        Events(piano).AddNewEvent(EventType_Note, 2.0, &n);
        QChordData q;
        q.Count = 3;
        q.SetNameText("C");
        q.Notes = {60, 64, 67, 0, 0, 0};
        q.Length = 2.0;
        Events(piano).AddNewEvent(EventType_QChord, 4.0, &q);
        Events(piano).AddNewEvent(EventType_PatchChange, 6.0, std::int32_t{7});
        MCEventData mc;
        mc.Style = 3;
        mc.Length = 4.0;
        mc.CtrlData[10] = 99;
        Events(drums).AddNewEvent(EventType_MCEvent, 8.0, &mc);
        AudioClipData clip;
        clip.LengthMS = 1500;
        clip.FileN = 3;
        clip.FadeInEndMS = -1;
        clip.FadeOutStartMS = -1;
        Events(voice).AddNewEvent(EventType_AudioClip, 1.0, &clip);

        OutputVolumeMaps[0].Add_Point(3.0, 100);
        OutputPanMaps[9].Add_Point(1.5, 10);
        AudioPanVolTable[static_cast<std::size_t>(AudioPanVol_FindSlot(Rec(voice).ChannelID))].VolumeCurve->Add_Point(2.0, 50);
        AddMark(8.0, 12.0, "Припев");
        TempoMap.AddTempoChange(16.0, 140);
        SongBPM = 96;
        KeyboardTuning = 5;
        NotesOctave = 2;
        QChordsOctave = 4;
        MetronomeVolume = 55;
        MetronomeNote = 37;
        ShowBars = false;
        ProjectInfo = ProjectInfoRecord{"Песня 歌", "Me", "A comment, café"};
        ReservedA = 17;
        FXTables.FXEcho[3].Feedback = 12.5f;
        FXTables.FXReverb[40].ReverbTime = 2500.0f;
        FXEnableFlags[3].Echo = -1;
        EventsEditorSetup& setup = ChannelObjects[static_cast<std::size_t>(piano)].EditorSetup;
        setup.CView_AddChannel(Rec(drums).ChannelID);
        setup.GridDivision = 8;
        setup.NewNoteLength = 0.5;
        OutputChannels[4].Name = "Струнные";
        MCSong.KeyNote = 7;
        MCSong.KeyMode = 1;
        MCSong.Events[0].Used = -1;
        MCSong.Events[0].StartTime = 4.0f;
        MCSong.Events[0].CtrlData[0] = 7;
        MCSong.Channels[0].Used = -1;
        MCSong.Channels[0].ChannelID = Rec(drums).ChannelID;
        MCSong.Bars[3].HasChord = -1;
        MCSong.Bars[3].ChordNote = 2;
    }
};

TEST_F(RoundTripTest, EveryFieldComesBackAndTheFileIsTheSameWhenSavedAgain) {
    BuildProject();
    const std::string first = Save();
    const std::vector<ChannelsListEntry> listBefore(list.Entries.begin(), list.Entries.end());

    NewProject();
    DirectXOutputActive = -1;
    ASSERT_TRUE(LoadProject_From_File(dir / "song.mvr", true, false));
    EXPECT_EQ(ProjectPath, dir / "song.mvr");
    EXPECT_FALSE(ProjectChanged);

    EXPECT_EQ(CountChannels(), 3);
    EXPECT_EQ(Rec(0).Patch, 5);
    EXPECT_EQ(Rec(0).Pan, 20);
    EXPECT_EQ(Rec(0).KeyboardSetupFile, "Рояль");
    EXPECT_EQ(text::TrimBlanks(Rec(2).Name), "Голос");
    EXPECT_EQ(Rec(0).StyleSettings.String2, "style text");
    EXPECT_EQ(Rec(1).Solo, -1);
    EXPECT_EQ(Rec(2).Take, 2);
    EXPECT_EQ(Events(0).GetTotalEvents(), 2);
    EXPECT_EQ(Events(1).GetStoreCount(EventType_MCEvent), 1);
    EXPECT_EQ(Events(2).GetStoreCount(EventType_AudioClip), 1);
    ASSERT_NE(ChannelObjects[2].AudioEditor, nullptr);
    ASSERT_NE(ChannelObjects[0].EventsEditor, nullptr);
    EXPECT_EQ(ChannelObjects[0].EventsEditor->Setup, &ChannelObjects[0].EditorSetup);
    EXPECT_EQ(ChannelObjects[0].EditorSetup.GridDivision, 8);
    EXPECT_EQ(ChannelObjects[0].EditorSetup.NewNoteLength, 0.5);
    EXPECT_EQ(ChannelObjects[0].EditorSetup.CView_GetTotalChannels(), 1);

    EXPECT_EQ(OutputVolumeMaps[0].Play_GetValue_At_TimePos(3.0), 100);
    EXPECT_EQ(OutputPanMaps[9].Play_GetValue_At_TimePos(1.5), 10);
    EXPECT_EQ(MarksCount, 2);
    EXPECT_EQ(MarksTable[1].Name, "Припев");
    EXPECT_EQ(MarksTable[1].EndPos, 12.0);
    ASSERT_EQ(TempoMap.ListedChanges().size(), 1u);
    EXPECT_EQ(TempoMap.ListedChanges()[0].TempoBPM, 140);
    EXPECT_EQ(SongBPM, 96);
    EXPECT_EQ(KeyboardTuning, 5);
    EXPECT_EQ(NotesOctave, 2);
    EXPECT_EQ(QChordsOctave, 4);
    EXPECT_EQ(MetronomeVolume, 55);
    EXPECT_EQ(MetronomeNote, 37);
    EXPECT_FALSE(ShowBars);
    EXPECT_EQ(ProjectInfo.Title, "Песня 歌");
    EXPECT_EQ(ProjectInfo.Comment, "A comment, café");
    EXPECT_EQ(ReservedA, 17);
    EXPECT_EQ(FXTables.FXEcho[3].Feedback, 12.5f);
    EXPECT_EQ(FXTables.FXReverb[40].ReverbTime, 2500.0f);
    EXPECT_EQ(FXEnableFlags[3].Echo, -1);
    EXPECT_EQ(OutputChannels[4].Name, "Струнные");
    EXPECT_EQ(MCSong.KeyNote, 7);
    EXPECT_EQ(MCSong.Bars[3].ChordNote, 2);
    for (std::size_t i = 0; i < listBefore.size(); ++i) {
        EXPECT_EQ(list.Entries[i].ChannelID, listBefore[i].ChannelID) << i;
        EXPECT_EQ(list.Entries[i].CtrlColor, listBefore[i].CtrlColor) << i;
    }
    // The song key and the octaves reached the main window.
    EXPECT_TRUE(views.Has("main.SetSongKeyText(G Minor)")) << ::testing::PrintToString(views.log);
    EXPECT_TRUE(views.Has("main.CoolToolBar1_ButtonClicked(2)"));

    // The file read back is the file that was written.
    EXPECT_EQ(Hex(Save("again.mvr")), Hex(first));
}

// A stored Boolean other than -1 or 0 (here a channel's IsAudio of 20, found by
// fuzzing) reads as true for every part of the model: the channel is an audio
// channel throughout, and no MIDI channel keeps the audio marker as its output.
TEST_F(ProjectFileTest, AChannelWithAnOddIsAudioValueIsOneKindEverywhere) {
    for (const char* name : {"project-boolean-isaudio-20.mvr", "project-boolean-isaudio-b.mvr"}) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(MELVORA_SOURCE_DIR "/fuzz/corpus/project_file/") + name, std::ios::binary);
        ASSERT_TRUE(in);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(LoadProject_From_Bytes(bytes, dir / "odd.mvr", false, false));
        std::int32_t audio = 0;
        for (int slot = 0; slot < kUserChannelSlots; ++slot) {
            if (!ChannelSlotInUse(slot)) continue;
            const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
            ASSERT_TRUE(r.IsAudio == 0 || r.IsAudio == -1) << slot << ": " << r.IsAudio;
            if (IsAudioChannel(r)) {
                ++audio;
                EXPECT_GE(AudioPanVol_FindSlot(r.ChannelID), 0) << slot;
            } else {
                EXPECT_LT(r.OutputIndex, 32) << slot;
            }
        }
        EXPECT_GE(audio, 1);
        EXPECT_EQ(Count_AudioChannels(), audio);
        // Saved and opened again, it is the same file.
        std::string first, second;
        ASSERT_TRUE(BuildProjectFile(first, ProjectID, false));
        ASSERT_TRUE(LoadProject_From_Bytes(first, dir / "again.mvr", false, false));
        ASSERT_TRUE(BuildProjectFile(second, ProjectID, false));
        EXPECT_EQ(first, second);
    }
}

TEST_F(RoundTripTest, NotesOctaveOutsideTheToolbarIsClampedAfterTheLoad) {
    NotesOctave = 7;
    Save();
    ASSERT_TRUE(LoadProject_From_File(dir / "song.mvr", false, false));
    EXPECT_EQ(NotesOctave, 5);
    EXPECT_TRUE(views.Has("main.CoolToolBar1_ButtonClicked(5)"));
}

}  // namespace
}  // namespace mvr::test
