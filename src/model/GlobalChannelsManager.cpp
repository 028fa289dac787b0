// The channel table: records, objects, IDs, adding and removing channels, the
// lookups from an ID to a slot, and the table's stored form.

#include "model/GlobalChannelsManager.h"

#include <bitset>

#include "base/TextRoutines.h"
#include "model/OutputChannels.h"
#include "platform/text/Encoding.h"

namespace mvr {

// The slot number ties this table to ChannelObjects: entry i of both belongs to the same channel.
// Slots from kUserChannelSlots on have a record here but no entry there.
std::array<ChannelRecord, kChannelTableSlots> ChannelTable;
std::array<ChannelObjectsEntry, kUserChannelSlots> ChannelObjects;
// Has slot numbers of its own, unrelated to channel slots: an entry is found by its ChannelID
// through AudioPanVol_FindSlot.
std::array<AudioPanVolSlot, kUserChannelSlots> AudioPanVolTable;
std::array<PanVol_Class, 32> OutputPanMaps;
std::array<PanVol_Class, 32> OutputVolumeMaps;
std::array<CurveEditorSlot, 32> OutputPanEditors;
std::array<CurveEditorSlot, 32> OutputVolumeEditors;
std::int32_t ChannelCount = 0;
// Unlike ChannelCount, this does not go down in RemoveChannel, so default names move on past those
// of removed channels.
std::int32_t ChannelNameCounter = 0;
double PlayPos = 0.0;
double RecStartPos = -1.0;
double RecEndPos = -1.0;
std::array<MarkRecord, kMarksSlots> MarksTable;
std::int32_t MarksCount = 0;

namespace {

ChannelManagerServices g_services;

// The 16-bit marks hold -1 for true. A test against kTrue takes any other value, 1 included, as
// not set.
constexpr std::int16_t kTrue = -1;
constexpr std::int16_t kCurveVolumeStart = 124;
constexpr std::int16_t kCurvePanStart = 64;

// The form in which AddChannel compares names, so that case and surrounding blanks do not make two
// names different.
std::string TrimmedLower(const std::string& s) { return text::ToLower(text::TrimBlanks(s)); }

// Both fixed points of a curve at one value.
void SetFixedPoints(PanVol_Class& curve, std::int32_t value) {
    curve.Set_Point_Val(PanVol_Class::Get_FirstPoint_ID(), value, Const_NoValue);
    curve.Set_Point_Val(PanVol_Class::Get_LastPoint_ID(), value, Const_NoValue);
}

// A curve editor pointing at a released event list no longer draws it. Every
// such editor lets go of the list, also when another one fails to redraw.
void ForgetEventList(const ChannelClass* cc) {
    // cc serves only as an address to compare; nothing is read through it.
    auto forget = [cc](PanVolEditorView* e) {
        if (!e || e->CC != cc) return;
        // Cleared before the redraw, so that the editor has already let go of the list if
        // UpdateEventsView throws. The exception is logged and goes no further, which lets the
        // loops below reach the remaining editors.
        e->CC = nullptr;
        try {
            e->UpdateEventsView();
        } catch (const std::exception& e) {
            ConsoleLog(std::string("A curve editor failed to redraw after its event list was released: ") +
                       e.what());
        }
    };
    for (auto& s : OutputPanEditors) forget(s.Editor.get());
    for (auto& s : OutputVolumeEditors) forget(s.Editor.get());
    for (auto& s : AudioPanVolTable) {
        forget(s.VolumeEditor.get());
        forget(s.PanEditor.get());
    }
}

}  // namespace

// Callers get the manager's own object, so a hook set through this reference is the one IsBusy
// asks.
ChannelManagerServices& ChannelServices() { return g_services; }

std::string FixedChannelName(const std::string& Name) {
    // The round trip through the stored form cuts or pads the name to its fixed length, so the
    // name in memory matches what a saved file gives back.
    return text::FromStoredText(text::ToFixedStoredText(Name, kChannelNameLength));
}

void ResetGlobalChannels() {
    // The objects, with their editors, are dropped while the records are still filled in, the same
    // order that RemoveChannel keeps.
    for (auto& o : ChannelObjects) o = ChannelObjectsEntry{};
    for (auto& s : AudioPanVolTable) s = AudioPanVolSlot{};
    for (auto& s : OutputPanEditors) s = CurveEditorSlot{};
    for (auto& s : OutputVolumeEditors) s = CurveEditorSlot{};
    for (auto& r : ChannelTable) r = ChannelRecord{};
    for (int i = 0; i < 32; ++i) {
        OutputPanMaps[static_cast<std::size_t>(i)] = PanVol_Class();
        OutputVolumeMaps[static_cast<std::size_t>(i)] = PanVol_Class();
        SetFixedPoints(OutputVolumeMaps[static_cast<std::size_t>(i)], kCurveVolumeStart);
    }
    ChannelCount = 0;
    ChannelNameCounter = 0;
    PlayPos = 0.0;
    RecStartPos = -1.0;
    RecEndPos = -1.0;
    for (auto& m : MarksTable) m = MarkRecord{};
    MarksCount = 0;
}

// --- Lookups --------------------------------------------------------------------------

std::int32_t GetChannelIndexEx(std::int32_t ChannelID, bool IncludeScratch) {
    // IncludeScratch extends the search beyond the user slots to the end of the table. User slots
    // come first, so one of them wins if a scratch slot has the same ID.
    const int last = IncludeScratch ? kChannelTableSlots : kUserChannelSlots;
    for (int i = 0; i < last; ++i)
        if (ChannelSlotInUse(i) && ChannelTable[static_cast<std::size_t>(i)].ChannelID == ChannelID) return i;
    return -1;
}

std::int32_t GetChannelIndex(std::int32_t ChannelID) { return GetChannelIndexEx(ChannelID, false); }

std::int32_t RequireChannelIndex(std::int32_t ChannelID) {
    // Scratch slots are not searched, so an ID found only there throws like an unknown one.
    const std::int32_t slot = GetChannelIndex(ChannelID);
    if (slot < 0) throw ModelError(FailureKind::NoChannel, "no channel in use has the ID " + std::to_string(ChannelID));
    return slot;
}

ChannelClass& RequireChannelClass(std::int32_t Slot) {
    if (Slot < 0 || Slot >= kUserChannelSlots)
        throw ModelError(FailureKind::IndexOutOfRange, "channel slot " + std::to_string(Slot) + " is outside 0..99");
    ChannelClass* cc = ChannelObjects[static_cast<std::size_t>(Slot)].ChannelClass.get();
    if (!cc) throw ModelError(FailureKind::NoChannel, "channel slot " + std::to_string(Slot) + " holds no channel");
    // ChannelObjects owns the list. The reference does not keep it alive, so it must not be held
    // across RemoveChannel or ResetGlobalChannels.
    return *cc;
}

// Counts the records themselves and does not rely on ChannelCount.
std::int32_t CountChannels() {
    std::int32_t n = 0;
    for (int i = 0; i < kUserChannelSlots; ++i)
        if (ChannelSlotInUse(i)) ++n;
    return n;
}

std::int32_t GetFreeChannelID() {
    // One flag per ID, of which the lowest clear one wins: with 0, 1 and 3 in use the result is 2.
    // IDs outside the flags are skipped, since they have no bit to set.
    std::bitset<kChannelIDFlags> held;
    for (int i = 0; i < kUserChannelSlots; ++i) {
        const std::int32_t id = ChannelTable[static_cast<std::size_t>(i)].ChannelID;
        if (ChannelSlotInUse(i) && id >= 0 && id < kChannelIDFlags) held.set(static_cast<std::size_t>(id));
    }
    for (int id = 0; id < kChannelIDFlags; ++id)
        if (!held.test(static_cast<std::size_t>(id))) return id;
    // Reached only when each ID below kChannelIDFlags is in use, 0 among them.
    return 0;
}

std::int32_t GetFreeOutputIndex() {
    std::bitset<32> taken;
    for (int i = 0; i < kUserChannelSlots; ++i) {
        const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(i)];
        // Audio channels are left out because their OutputIndex is a marker and not an output. The
        // bound keeps set() from throwing on an index the bitset does not have.
        if (ChannelSlotInUse(i) && !IsAudioChannel(r) && r.OutputIndex < 32) taken.set(r.OutputIndex);
    }
    // Drum outputs are passed over: with 0 and 1 taken and 2 marked as drums, the result is 3 if
    // that is free and not a drum output itself.
    for (int out = 0; out < 32; ++out)
        if (!taken.test(static_cast<std::size_t>(out)) && OutputChannels[static_cast<std::size_t>(out)].IsDrums == 0)
            return out;
    // With no free melodic output left, the new channel shares output 0.
    return 0;
}

std::int32_t GetFreeAudioOutputIndex() {
    // Bit 0 stands for kFirstAudioOutputIndex, hence the subtraction wherever a bit is set or
    // tested.
    std::bitset<kLastAudioOutputIndex - kFirstAudioOutputIndex + 1> taken;
    for (int i = 0; i < kUserChannelSlots; ++i) {
        const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(i)];
        if (ChannelSlotInUse(i) && IsAudioChannel(r) && r.AudioOutputIndex >= kFirstAudioOutputIndex &&
            r.AudioOutputIndex <= kLastAudioOutputIndex)
            taken.set(static_cast<std::size_t>(r.AudioOutputIndex - kFirstAudioOutputIndex));
    }
    for (std::int32_t a = kFirstAudioOutputIndex; a <= kLastAudioOutputIndex; ++a)
        if (!taken.test(static_cast<std::size_t>(a - kFirstAudioOutputIndex))) return a;
    return 0;
}

bool IsBusy() {
    const auto& s = g_services;
    // Each hook is tested before it is called, so one that is not set counts as not running.
    return (s.IsRecording && s.IsRecording()) || (s.IsSongPlaying && s.IsSongPlaying()) ||
           (s.IsRecordingWithPlayback && s.IsRecordingWithPlayback());
}

std::int32_t AudioPanVol_FindSlot(std::int32_t ChannelID) {
    for (int i = 0; i < kUserChannelSlots; ++i) {
        const AudioPanVolSlot& s = AudioPanVolTable[static_cast<std::size_t>(i)];
        // The mark must be tested as well as the ID, because RemoveChannel clears Used but leaves
        // ChannelID in the entry.
        if (s.Used == kTrue && s.ChannelID == ChannelID) return i;
    }
    return -1;
}

std::int32_t AudioPanVol_AllocSlot(std::int32_t ChannelID) {
    // An ID that already has an entry gets the same one again, so a channel never takes two. A new
    // entry receives only its mark and ID here; AddChannel makes the curves.
    const std::int32_t found = AudioPanVol_FindSlot(ChannelID);
    if (found >= 0) return found;
    for (int i = 0; i < kUserChannelSlots; ++i) {
        AudioPanVolSlot& s = AudioPanVolTable[static_cast<std::size_t>(i)];
        if (s.Used != kTrue) {
            s.Used = kTrue;
            s.ChannelID = ChannelID;
            return i;
        }
    }
    return -1;
}

void ShowChannelEditor(std::int32_t ChannelID) {
    const std::int32_t slot = GetChannelIndex(ChannelID);
    if (slot < 0) return;
    ChannelObjectsEntry& o = ChannelObjects[static_cast<std::size_t>(slot)];
    if (IsAudioChannel(ChannelTable[static_cast<std::size_t>(slot)])) {
        // The pointer is null when no view factory made an editor; then there is nothing to show.
        if (o.AudioEditor) o.AudioEditor->ShowEditor();
    } else if (o.EventsEditor) {
        o.EventsEditor->ShowEditor();
    }
}

// --- Adding and removing ----------------------------------------------------------------

std::int32_t AddChannel(std::int32_t ChannelID, bool IsAudio, std::int32_t SlotIndex, bool LoadHidden,
                        const std::string& Name) {
    // The slot (and an audio channel's curve slot) first: without one nothing changes.
    std::int32_t slot = -1;
    // -1 asks for the lowest free slot. A given slot that is out of range or in use leaves slot at
    // -1, and the call ends without adding a channel.
    if (SlotIndex == -1) {
        for (int i = 0; i < kUserChannelSlots && slot < 0; ++i)
            if (ChannelTable[static_cast<std::size_t>(i)].InUse == 0) slot = i;
    } else if (SlotIndex >= 0 && SlotIndex < kUserChannelSlots && !ChannelSlotInUse(SlotIndex)) {
        slot = SlotIndex;
    }
    if (slot < 0) return -1;
    std::int32_t curveSlot = -1;
    if (IsAudio) {
        // This comes after the slot test because it marks an entry as used: in the other order, a
        // call that found no channel slot would leave that entry taken.
        curveSlot = AudioPanVol_AllocSlot(ChannelID);
        if (curveSlot < 0) return -1;
    }

    // Raised for named channels too: after two named channels, the first default name tried is
    // "Channel 3".
    ++ChannelNameCounter;
    ++ChannelCount;
    ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];

    if (IsAudio) {
        r.OutputIndex = kAudioChannelOutput;
        // The new record is not marked in use until its name is set, so this search and the name
        // search pass over it and ignore values left by a removed channel.
        r.AudioOutputIndex = static_cast<std::int16_t>(GetFreeAudioOutputIndex());
        AudioPanVolSlot& a = AudioPanVolTable[static_cast<std::size_t>(curveSlot)];
        a.VolumeEditorOpen = 0;
        a.PanEditorOpen = 0;
        // The entry may be one this ID already held, so its old editors go before the curves are
        // replaced.
        a.VolumeEditor.reset();
        a.PanEditor.reset();
        a.VolumeCurve = std::make_unique<PanVol_Class>();
        a.PanCurve = std::make_unique<PanVol_Class>();
        SetFixedPoints(*a.VolumeCurve, kCurveVolumeStart);
        SetFixedPoints(*a.PanCurve, kCurvePanStart);
    } else {
        r.OutputIndex = static_cast<std::uint8_t>(GetFreeOutputIndex());
    }

    r.ChannelID = ChannelID;

    if (!Name.empty()) {
        r.Name = FixedChannelName(Name);
    } else {
        // Each clash raises the counter, and the table holds a limited number of names, so a free
        // one is reached. If a channel is called "channel 3" and the counter is 3, the result is
        // "Channel 4".
        for (;;) {
            const std::string candidate = "Channel " + std::to_string(ChannelNameCounter);
            const std::string folded = TrimmedLower(candidate);
            bool clash = false;
            for (int i = 0; i < kUserChannelSlots && !clash; ++i)
                clash = ChannelSlotInUse(i) && TrimmedLower(ChannelTable[static_cast<std::size_t>(i)].Name) == folded;
            if (!clash) {
                r.Name = FixedChannelName(candidate);
                break;
            }
            ++ChannelNameCounter;
        }
    }

    r.InUse = kTrue;
    r.Intensity = 80;
    r.Patch = 0;
    r.Pan = 64;
    // A channel that shares its output takes the patch of the first other channel on it, in slot
    // order; otherwise patch 0 stands. Audio channels carry the same marker, so they match one
    // another here.
    for (int i = 0; i < kUserChannelSlots; ++i) {
        if (i == slot || !ChannelSlotInUse(i)) continue;
        const ChannelRecord& other = ChannelTable[static_cast<std::size_t>(i)];
        if (other.OutputIndex == r.OutputIndex) {
            r.Patch = other.Patch;
            break;
        }
    }
    r.Mute = 0;
    r.Solo = 0;
    r.IsAudio = IsAudio ? kTrue : 0;
    r.IsMCChannel = 0;

    ChannelObjectsEntry& o = ChannelObjects[static_cast<std::size_t>(slot)];
    // The list and the setup must be in place before CreateChannelEditor, which hands their
    // addresses to the editor. Making both anew keeps the slot's former channel from showing
    // through.
    o.ChannelClass = std::make_shared<mvr::ChannelClass>();
    o.ChannelClass->ChannelID = ChannelID;
    o.EditorSetup = EventsEditorSetup{};
    CreateChannelEditor(slot, LoadHidden);
    return slot;
}

// Slot is not checked: it must be a user slot whose record and objects are already filled. Both
// old editors are released first, so calling this again replaces the editor. Without a factory,
// the channel simply has none.
void CreateChannelEditor(std::int32_t Slot, bool LoadHidden) {
    const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(Slot)];
    ChannelObjectsEntry& o = ChannelObjects[static_cast<std::size_t>(Slot)];
    o.EventsEditor.reset();
    o.AudioEditor.reset();
    const std::string trimmed = text::TrimBlanks(r.Name);
    ViewFactory* factory = Views().Factory;

    if (IsAudioChannel(r)) {
        if (factory) o.AudioEditor = factory->CreateAudioEditor(LoadHidden);
        if (AudioEditorView* ed = o.AudioEditor.get()) {
            // A plain pointer: ChannelObjects keeps ownership, so the editor has to be released
            // before the list, as RemoveChannel does.
            ed->CC = o.ChannelClass.get();
            ed->ChannelID = r.ChannelID;
            ed->SetCaption("Audio Editor [" + trimmed + "]");
            ed->LoadData_From_CC(false);
            ed->UpdateView();
        }
        return;
    }

    if (factory) o.EventsEditor = factory->CreateEventsEditor(LoadHidden);
    if (EventsEditorView* ed = o.EventsEditor.get()) {
        ed->ChannelID = r.ChannelID;
        ed->CC = o.ChannelClass.get();
        // Points into the channel's own entry, so the settings outlive the editor and a
        // replacement editor finds them again.
        ed->Setup = &o.EditorSetup;
        ed->Use_Global_Song_MaxLength = true;
        ed->PlayPos_Set(PlayPos);
        ed->Rec_StartTime = RecStartPos;
        ed->Rec_EndTime = RecEndPos;
        ed->LoadData_From_ChannelClass();
        ed->Update_View();
        ed->SetCaption("Midi events Editor [" + trimmed + "]");
    }
}

void RemoveChannel(std::int32_t ChannelID) {
    // Only user slots are searched, so an unknown ID or one held by a scratch slot changes
    // nothing.
    const std::int32_t slot = GetChannelIndex(ChannelID);
    if (slot < 0) return;
    --ChannelCount;
    ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
    // Every step runs: releasing a window cannot fail, and a curve editor that
    // fails to redraw does not stop ForgetEventList. The editors go while the
    // slot is still in use, so that what they still sound ends on its output.
    ChannelObjectsEntry& o = ChannelObjects[static_cast<std::size_t>(slot)];
    if (!IsAudioChannel(r)) {
        o.EventsEditor.reset();
        o.EditorSetup = EventsEditorSetup{};
    } else {
        o.AudioEditor.reset();
        const std::int32_t a = AudioPanVol_FindSlot(ChannelID);
        if (a >= 0) {
            AudioPanVolSlot& s = AudioPanVolTable[static_cast<std::size_t>(a)];
            s.Used = 0;
            // The curve editors are released before the curves, so that none is left open on a
            // curve that is gone.
            s.VolumeEditor.reset();
            s.PanEditor.reset();
            s.VolumeEditorOpen = 0;
            s.PanEditorOpen = 0;
            s.VolumeCurve.reset();
            s.PanCurve.reset();
        }
    }
    // Clearing the mark is what frees the slot; the ID, name and other fields stay in the record,
    // which is why lookups must test the mark too.
    r.InUse = 0;
    // Must come before the reset below: curve editors of outputs or of other channels may point at
    // this list and would keep a dangling pointer.
    ForgetEventList(o.ChannelClass.get());
    o.ChannelClass.reset();
}

// --- Stored form --------------------------------------------------------------------------

void WriteChannelsArray(io::BinaryWriter& w) {
    // Free and scratch slots are written too, so the table has a fixed stored size and the count
    // follows at a fixed distance.
    for (const ChannelRecord& r : ChannelTable) io::WriteFields(w, r);
    w.WriteInt32(ChannelCount);
}

LoadResult ReadChannelsArray(io::BinaryReader& r) {
    // Read into a separate table, so that a short read leaves ChannelTable as it was; the heap
    // keeps the large array off the stack.
    auto table = std::make_unique<std::array<ChannelRecord, kChannelTableSlots>>();
    for (ChannelRecord& rec : *table) {
        io::ReadFields(r, rec);
        if (!r.Ok()) return LoadResult{false, 0};
    }
    const std::int32_t count = r.ReadInt32();
    if (!r.Ok()) return LoadResult{false, 0};
    return AdoptChannelTable(*table, count);
}

// Mends the given table in place and moves it into ChannelTable only after the last check that can
// refuse it. A refusal therefore leaves the current channels alone, though the caller's table may
// already be changed.
LoadResult AdoptChannelTable(std::array<ChannelRecord, kChannelTableSlots>& table, std::int32_t count) {
    LoadResult result;
    // An impossible count refuses the whole table, while a wrong one within the range is corrected
    // at the end.
    if (count < 0 || count > kMaxChannels) return LoadResult{false, 0};

    std::int32_t inUse = 0;
    for (int i = 0; i < kChannelTableSlots; ++i) {
        ChannelRecord& rec = table[static_cast<std::size_t>(i)];
        if (rec.InUse != kTrue) continue;
        // An output the channel cannot play through becomes output 0; an audio
        // channel keeps its marker 255.
        if (rec.OutputIndex > 31 && !(IsAudioChannel(rec) && rec.OutputIndex == kAudioChannelOutput)) {
            // An audio channel with output 40 and a MIDI channel with 255 both come here; an audio
            // channel with 255 does not.
            rec.OutputIndex = 0;
            ++result.repaired;
        }
        if (rec.Patch < 0) {
            rec.Patch = 0;
            ++result.repaired;
        }
        // Scratch slots get the two repairs above, but they are not counted and may repeat the ID
        // of a user slot.
        if (i >= kUserChannelSlots) continue;
        ++inUse;
        // Looking at lower slots is enough, as each pair is compared when its higher slot is
        // reached. A duplicate ID refuses the table because lookups by ID would only ever find the
        // first of the two.
        for (int j = 0; j < i; ++j) {
            const ChannelRecord& other = table[static_cast<std::size_t>(j)];
            if (other.InUse == kTrue && other.ChannelID == rec.ChannelID) return LoadResult{false, 0};
        }
    }
    // An audio channel whose effect slot lies outside the audio slots loses it
    // (it would otherwise share the effects of an output) and takes a free one.
    std::bitset<kLastAudioOutputIndex - kFirstAudioOutputIndex + 1> taken;
    const auto audioInUse = [&table](int i) {
        const ChannelRecord& rec = table[static_cast<std::size_t>(i)];
        return rec.InUse == kTrue && IsAudioChannel(rec);
    };
    const auto validSlot = [](std::int32_t a) { return a >= kFirstAudioOutputIndex && a <= kLastAudioOutputIndex; };
    // The valid slots are all marked before any is given out. In a single pass, a channel in slot
    // 0 could be handed the effect slot that the channel in slot 5 rightly holds.
    for (int i = 0; i < kUserChannelSlots; ++i) {
        const std::int16_t a = table[static_cast<std::size_t>(i)].AudioOutputIndex;
        if (audioInUse(i) && validSlot(a)) taken.set(static_cast<std::size_t>(a - kFirstAudioOutputIndex));
    }
    for (int i = 0; i < kUserChannelSlots; ++i) {
        ChannelRecord& rec = table[static_cast<std::size_t>(i)];
        if (!audioInUse(i) || validSlot(rec.AudioOutputIndex)) continue;
        for (std::int32_t a = kFirstAudioOutputIndex; a <= kLastAudioOutputIndex; ++a) {
            if (taken.test(static_cast<std::size_t>(a - kFirstAudioOutputIndex))) continue;
            taken.set(static_cast<std::size_t>(a - kFirstAudioOutputIndex));
            rec.AudioOutputIndex = static_cast<std::int16_t>(a);
            break;
        }
        ++result.repaired;
    }

    ChannelTable = std::move(table);
    ChannelCount = count;
    // The records decide, not the stored count: with 5 stored and 4 user slots in use,
    // ChannelCount becomes 4 and one repair is reported.
    if (count != inUse) {
        ChannelCount = inUse;
        ++result.repaired;
    }
    return result;
}

}  // namespace mvr
