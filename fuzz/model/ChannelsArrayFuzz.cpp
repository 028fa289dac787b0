// The channel table's and the marks' section readers, fed the same bytes. What a
// reader accepts must keep the table's invariants, survive the edits that follow
// a load, and write back to bytes that read again to the same bytes.

#include <bitset>

#include "ModelFuzzChecks.h"
#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"

namespace {

using namespace mvr;

std::string SaveChannels() {
    io::BinaryWriter w;
    WriteChannelsArray(w);
    return w.Data();
}

std::string SaveMarks() {
    io::BinaryWriter w;
    WriteMarksArray(w);
    return w.Data();
}

void CheckChannels(const std::string& bytes) {
    ResetGlobalChannels();
    const std::int32_t before = AddChannel(5, false, -1, true, "before");
    fuzz::Require(before == 0);
    io::BinaryReader r(bytes);
    const LoadResult result = ReadChannelsArray(r);
    if (!result.ok) {
        fuzz::Require(ChannelCount == 1 && GetChannelIndex(5) == 0);
        return;
    }
    fuzz::Require(ChannelCount == CountChannels() && ChannelCount >= 0 && ChannelCount <= 100);
    for (int i = 0; i < kUserChannelSlots; ++i) {
        const ChannelRecord& rec = ChannelTable[static_cast<std::size_t>(i)];
        if (rec.InUse != -1) continue;
        fuzz::Require(IsAudioChannel(rec) || rec.OutputIndex < 32);
        fuzz::Require(GetChannelIndex(rec.ChannelID) == i);
    }
    // Written again, the table reads back to the same bytes.
    const std::string first = SaveChannels();
    io::BinaryReader again(first);
    const LoadResult second = ReadChannelsArray(again);
    fuzz::Require(second.ok && second.repaired == 0);
    fuzz::Require(SaveChannels() == first);

    // The edits that follow a load.
    (void)GetFreeOutputIndex();
    (void)GetFreeAudioOutputIndex();
    const std::int32_t id = GetFreeChannelID();
    const std::int32_t slot = AddChannel(id, ChannelCount % 2 == 0, -1, true, "");
    fuzz::Require(slot == -1 || (GetChannelIndex(id) == slot && ChannelCount == CountChannels()));
    for (int i = 0; i < kUserChannelSlots; ++i) {
        if (ChannelTable[static_cast<std::size_t>(i)].InUse != -1) continue;
        RemoveChannel(ChannelTable[static_cast<std::size_t>(i)].ChannelID);
        break;
    }
    fuzz::Require(ChannelCount == CountChannels());
    (void)NextChannelNameNumber("Channel");
}

void CheckMarks(const std::string& bytes) {
    ResetGlobalChannels();
    AddMark(1.0, -1.0, "before");
    io::BinaryReader r(bytes);
    if (!ReadMarksArray(r).ok) {
        fuzz::Require(MarksCount == 1 && MarksTable[0].Name == "before");
        return;
    }
    fuzz::Require(MarksCount >= 0 && MarksCount <= kMarksSlots);
    // The marks are the records in use, all at the front.
    for (int i = 0; i < kMarksSlots; ++i)
        fuzz::Require((MarksTable[static_cast<std::size_t>(i)].InUse == -1) == (i < MarksCount));
    const std::string first = SaveMarks();
    io::BinaryReader again(first);
    fuzz::Require(ReadMarksArray(again).ok);
    fuzz::Require(SaveMarks() == first);
    const std::int32_t count = MarksCount;
    fuzz::Require(DeleteMark(0) == (count > 0));
    const bool room = MarksCount < kMarksSlots;
    fuzz::Require(AddMark(2.0, 4.0, "after") == room);
    fuzz::Require(!RenameMark(MarksCount, "x") && !SetMarkColor(-1, 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        InitOutputChannels();
        return true;
    }();
    (void)ready;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckChannels(bytes);
    CheckMarks(bytes);
    return 0;
}
