// Random edit scripts through the dispatcher, each edit recorded as its sender
// records it, with undo and redo going back and forth between the edits: after
// every undo and redo the project reads back as it stood at that point of the
// script, compared on the bytes of its sections.

#include "DispatcherTestSupport.h"

#include <filesystem>
#include <random>

#include "base/AppPaths_Class.h"
#include "model/UndoModule.h"
#include "project/ProjectFile.h"
#include "project/SaveProject.h"
#include "support/TempDir.h"

namespace mvr::test {
namespace {

// State() flattens the project into one string, so a single comparison covers notes, curves, tempo
// map and channel records together. Anything State() leaves out can differ after an undo without
// failing the test.
class UndoRandomTest : public UndoDispatcherTest {
protected:
    void SetUp() override {
        UndoDispatcherTest::SetUp();
        // A new channel sets its output's volume curve to 127 and its undo step
        // does not hold the curve: every output starts there.
        for (PanVol_Class& m : OutputVolumeMaps) SetCurveStartValue(m, 127);
    }

    // The project as a save writes it, without the plug-in chains (whose
    // handles are new each time a chain is made) and with the channel table's
    // records in use only (a freed slot keeps what its channel left there).
    static std::string State() {
        std::string bytes;
        // The checks here are EXPECT_TRUE because a googletest ASSERT_ can only be used in a
        // function that returns void.
        EXPECT_TRUE(BuildProjectFile(bytes, 0, true));
        io::BinaryReader r(bytes);
        std::vector<ProjectSectionEntry> entries;
        EXPECT_TRUE(ReadProjectDirectory(r, entries));
        std::string out;
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const std::string& name = entries[k].Name;
            if (name == Section_GlobalChannelsArray || name == Section_OutputChannelsDSPData ||
                name == Section_PCMChannelsDSPData)
                continue;
            // Positions count from 1, so the string offset is one less, and SectionEnd is the
            // position just past the section: a section at 1 that ends at 11 gives substr(0, 10).
            const std::int64_t start = entries[k].Position;
            out += name + ":" + bytes.substr(static_cast<std::size_t>(start - 1),
                                             static_cast<std::size_t>(SectionEnd(entries, k, r.Size()) - start));
        }
        // The slot number goes in with the record, so a channel that comes back in another slot
        // counts as a difference.
        for (int s = 0; s < kUserChannelSlots; ++s) {
            if (!ChannelSlotInUse(s)) continue;
            const ChannelRecord& c = ChannelTable[static_cast<std::size_t>(s)];
            out += "|" + std::to_string(s) + " " + std::to_string(c.ChannelID) + " " + c.Name + " " +
                   std::to_string(c.Patch) + " " + std::to_string(c.Intensity) + " " + std::to_string(c.Pan) + " " +
                   std::to_string(c.OutputIndex) + " " + c.KeyboardSetupFile;
        }
        // The result is never empty, since the separator and the count are always there. This lets
        // the test use an empty string to mean "no state known".
        return out + "|" + std::to_string(ChannelCount);
    }
};

TEST_F(UndoRandomTest, EveryUndoAndRedoComesBackToTheProjectAsItStoodThere) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        // Only the steps are cleared between seeds. The project carries over from the last script,
        // so states[0] has to be taken after this call.
        UndoModule::ClearAllSteps();
        std::mt19937 rng(seed);
        // Gives 0 to n - 1. The generator's sequence for a seed is fixed by the C++ standard,
        // which is not so for the results of std::uniform_int_distribution.
        const auto R = [&rng](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
        // states[n]: the project with n undo steps on the stack; empty where an
        // edit recorded two steps and the state between them is not a project
        // the user ever saw.
        std::vector<std::string> states{State()};
        // edits[n] names the edit that led to states[n], so the two vectors must keep the same
        // size.
        std::vector<std::string> edits{""};
        for (int step = 0; step < 150; ++step) {
            std::vector<std::int32_t> ids;
            for (int s = 0; s < kUserChannelSlots; ++s)
                if (ChannelSlotInUse(s)) ids.push_back(ChannelTable[static_cast<std::size_t>(s)].ChannelID);
            const std::int32_t id = ids.empty() ? 0 : ids[static_cast<std::size_t>(R(static_cast<int>(ids.size())))];
            const std::int32_t slot = ids.empty() ? -1 : GetChannelIndex(id);
            std::vector<std::int32_t> events;
            if (slot >= 0)
                for (std::int32_t i = CCOf(id).FirstEventI; i >= 0; i = CCOf(id).Get_NextEventI(i))
                    events.push_back(CCOf(id).GetEvent_ID(i));
            const std::int32_t event = events.empty() ? 0 : events[static_cast<std::size_t>(R(static_cast<int>(events.size())))];
            // UndoCount() is the index of the top step, -1 when there is none; adding 1 gives the
            // number of steps.
            const int before = UndoModule::UndoCount() + 1;
            std::string edit;
            // With no channel the only possible edit is to add one, as id and slot name nothing.
            // Draws 14 and 15 have no case of their own and fall to the default.
            int op = ids.empty() ? 0 : R(16);
            // Moving, resizing or deleting needs an event, so on an empty channel these turn into
            // adding notes.
            if ((op >= 5 && op <= 8) && events.empty()) op = 5;
            switch (op) {
                case 0: NewChannel(); edit = "add channel"; break;
                case 1:
                    // The step must be pushed while the channel still exists, because it has to
                    // hold what undo brings back. The cases without a Push rely on the message
                    // handler to record the step.
                    UndoModule::Push({UndoPushKind::ChannelRemoved, "Delete channel", id});
                    SendMsg(Msg_DeleteChannel, id);
                    edit = "delete channel";
                    break;
                case 2: SendMsg(Msg_SetChannelPatch, id, R(4)); edit = "patch"; break;
                case 3: SendMsg(Msg_SetChannelIntensity, id, R(101)); edit = "intensity"; break;
                case 4: SendMsg(Msg_SetChannelName, id, "N" + std::to_string(R(100))); edit = "name"; break;
                case 5: {
                    UndoModule::Push({UndoPushKind::ChannelEvents, "Add note", slot});
                    // One to four notes share the one step pushed above, so a single undo has to
                    // remove them all.
                    for (int k = 1 + R(4); k > 0; --k) {
                        const NoteData n = Note(static_cast<std::uint8_t>(40 + R(40)), 0.25 * (1 + R(8)));
                        SendMsg(Msg_AddEvent, id, EventType_Note, 0.5 * R(32), &n);
                    }
                    SendMsg(Msg_AddEventsDone);
                    edit = "add notes";
                    break;
                }
                case 6:
                    // Deleting, moving or shortening an event can make the song shorter, which
                    // cuts automation points past its end; the step therefore covers the curves as
                    // well as the channel.
                    UndoModule::Push({UndoPushKind::ChannelAndMaps, "Delete events", slot});
                    SendMsg(Msg_DeleteEvent, id, event);
                    edit = "delete event";
                    break;
                case 7:
                    UndoModule::Push({UndoPushKind::ChannelAndMaps, "Move Events", slot});
                    SendMsg(Msg_SetEventStart, id, event, 0.25 * R(40), static_cast<double>(Const_NoValue));
                    SendMsg(Msg_EventStartDone, id);
                    edit = "move event";
                    break;
                case 8:
                    UndoModule::Push({UndoPushKind::ChannelAndMaps, "Resize events", slot});
                    SendMsg(Msg_SetEventLength, id, event, 0.25 * (1 + R(16)), static_cast<double>(Const_NoValue));
                    SendMsg(Msg_EventLengthDone, id);
                    edit = "resize event";
                    break;
                case 9: SendMsg(Msg_AddTempoChange, 1.0 + R(30), 60 + R(100)); edit = "tempo change"; break;
                case 10: {
                    const int out = R(4);
                    UndoModule::Push({UndoPushKind::VolumeMap, "Add Vol point", out});
                    // The point stays at least a beat before the song's end: with SongEndTime at
                    // 9.0, a draw of 10.0 becomes 8.0.
                    SendMsg(Msg_AddVolumePoint, out, std::min(0.5 * (1 + R(20)), SongEndTime - 1.0), R(128));
                    SendMsg(Msg_VolumePointsAdded, out);
                    edit = "volume point";
                    break;
                }
                case 11: SendMsg(Msg_SetOutputChannel, id, R(8), false); edit = "output"; break;  // no drum kits here
                case 12:
                    UndoModule::Push({UndoPushKind::AllChannels, "change pitch"});
                    SendMsg(Msg_TransposeAll, R(7) - 3);
                    edit = "pitch";
                    break;
                case 13:
                    UndoModule::Push({UndoPushKind::AllChannels, "change speed"});
                    SendMsg(Msg_ChangeSpeed, R(2) ? 0.5f : 1.5f);
                    edit = "speed";
                    break;
                default:
                    UndoModule::Push({UndoPushKind::ChannelEvents, "Change note properties", slot});
                    if (!events.empty()) SendMsg(Msg_SetEventNote, id, event, 30 + R(60), Const_NoValue);
                    SendMsg(Msg_EventNoteDone, id);
                    edit = "note";
                    break;
            }
            const int now = UndoModule::UndoCount() + 1;
            // Once old steps were dropped, the step count would no longer be the right index into
            // states.
            ASSERT_LT(now, 200) << "the stack would start dropping its oldest steps";
            // Forgets states of undone steps that this edit replaces. With before = 3, one new
            // step keeps states[0] to [3] and the new state becomes [4]. An edit that recorded no
            // step gives now = 3, so states[3] is dropped and taken afresh.
            states.resize(static_cast<std::size_t>(std::min(before + 1, now)));
            edits.resize(states.size());
            // Runs only when the edit recorded more than one step, as a change of output can: from
            // 3 steps to 5, states[4] stays empty and states[5] gets the result.
            while (static_cast<int>(states.size()) < now) {
                states.emplace_back();
                edits.push_back(edit);
            }
            states.push_back(State());
            edits.push_back(edit);

            if (R(4) != 0) continue;
            for (int u = 1 + R(3); u > 0 && UndoModule::UndoCount() >= 0; --u) {
                // The depth before the undo is the index of the edit being undone, used in the
                // failure message.
                const int from = UndoModule::UndoCount() + 1;
                UndoModule::Undo();
                const auto n = static_cast<std::size_t>(UndoModule::UndoCount() + 1);
                if (!states[n].empty()) {
                    ASSERT_EQ(State(), states[n]) << "seed " << seed << ", step " << step << ": undo of "
                                                  << edits[static_cast<std::size_t>(from)];
                }
            }
            // Redoing fewer steps than were undone leaves the next edit to start in the middle of
            // the history.
            for (int r = R(3); r > 0 && UndoModule::RedoCount() >= 0; --r) {
                UndoModule::Redo();
                const auto n = static_cast<std::size_t>(UndoModule::UndoCount() + 1);
                if (!states[n].empty()) {
                    ASSERT_EQ(State(), states[n]) << "seed " << seed << ", step " << step << ": redo of " << edits[n];
                }
            }
        }
    }
}

}  // namespace
}  // namespace mvr::test
