/*
 * Turns a channel's event list into note messages as the song position advances. A step first
 * applies logged edits, then ends or continues what sounds, and last starts at most one listed
 * event and one lead-in. The sounding table joins these stages: starting an event adds an item,
 * edits and mutes change stop times, and EndDueNotes sends the ending messages and removes the
 * item. SetChannel has to come first, since the channel lookup compares the table's ID with the
 * one bound there, and SetTimePos has to follow it before anything can start.
 */
#include "output/CHannelPlayerClass.h"

#include <algorithm>
#include <variant>

#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "output/RenderModule.h"
#include "output/DueStamp.h"
#include "output/GCM_Midi.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "platform/numeric/Rounding.h"
#include "base/VGetTickCount.h"

namespace mvr {

namespace {

constexpr std::int16_t kInUse = -1;
// Lies below the position 0.0 that MuteChannel passes to EndDueNotes, so an item given this stop
// time is due at the next check.
constexpr double kEndNow = -1000.0;
constexpr std::int32_t kNoteOffVelocity = 100;
constexpr std::uint8_t kStyleDistortedGuitar = 2;
// The sounding table's first size; it grows beyond as needed.
constexpr std::size_t kFirstSoundingRoom = 1001;
constexpr std::size_t kFirstLeadInRoom = 101;

// These types stay in the sounding table for a length of time, so a changed start or length can
// concern an item already playing. A patch change is over as soon as it is sent.
bool TimedType(std::int32_t type) {
    return type == EventType_Note || type == EventType_QChord || type == EventType_MCEvent;
}

}  // namespace

CHannelPlayerClass::CHannelPlayerClass() {
    sounding_.reserve(kFirstSoundingRoom);
    leadIns_.reserve(kFirstLeadInRoom);
}

CHannelPlayerClass::~CHannelPlayerClass() = default;

// Looked up anew at each use instead of being kept, so a deleted or replaced channel gives null
// and not a stale pointer. The range here is the user slots, while SetChannel and
// InitChannel_MidiData check against the whole table.
ChannelClass* CHannelPlayerClass::CC() const {
    if (ChannelI < 0 || ChannelI >= kUserChannelSlots) return nullptr;
    const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(ChannelI)];
    // A channel deleted during the run leaves nothing to play (its slot may even
    // hold another channel by now).
    if (r.InUse != kInUse || r.ChannelID != boundChannelID_) return nullptr;
    return ChannelObjects[static_cast<std::size_t>(ChannelI)].ChannelClass.get();
}

void CHannelPlayerClass::SetChannel(std::int32_t wChannelID, std::int32_t Index) {
    ChannelI = Index == -1 ? GetChannelIndex(wChannelID) : Index;
    // Read back from the table, so a caller that gives the slot may pass any wChannelID, such as
    // 0. A slot outside the table binds ID 0.
    boundChannelID_ =
        ChannelI >= 0 && ChannelI < kChannelTableSlots ? ChannelTable[static_cast<std::size_t>(ChannelI)].ChannelID : 0;
    // Plain notes are dropped here without a note-off; MuteChannel beforehand is what ends them
    // with one.
    sounding_.clear();
    if (ChannelClass* cc = CC()) cc->Clear_Mods();
}

void CHannelPlayerClass::InitChannel_MidiData() {
    if (ChannelI < 0 || ChannelI >= kChannelTableSlots) return;
    const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(ChannelI)];
    // An index of kOutputChannelCount or more falls back to output 0.
    const std::int32_t outputIndex = r.OutputIndex < kOutputChannelCount ? r.OutputIndex : 0;
    OutputNumber = OutputChannels[static_cast<std::size_t>(outputIndex)].OutputNumber;
    Patch = r.Patch;
    VelocityFactor = static_cast<float>(r.Intensity) / 100.0f;
    LastVolumeSent[static_cast<std::size_t>(outputIndex)] = -1;
    LastPanSent[static_cast<std::size_t>(outputIndex)] = -1;
}

// Two walks along the links: the first stops at the first event at or after TimePos, relying on
// the links running in order of start, and the second collects lead-ins from there on. An event
// that began before TimePos is not started, even if it would still be sounding. Without a channel
// there is no next event and no lead-in.
void CHannelPlayerClass::SetTimePos(double TimePos) {
    NextEventI = -1;
    leadIns_.clear();
    NextLeadIn = 0;
    const ChannelClass* cc = CC();
    if (!cc) return;
    // Each walk takes at most one step per slot, whatever the links say.
    const std::int32_t slots = cc->GetEventsUpperBound() + 1;
    std::int32_t steps = 0;
    for (std::int32_t slot = cc->FirstEventI; slot >= 0 && steps < slots; slot = cc->Get_NextEventI(slot), ++steps) {
        if (!cc->ValidEventI(slot)) continue;
        if (cc->GetEventSlot(slot).StartTime >= TimePos) {
            NextEventI = slot;
            break;
        }
    }
    steps = 0;
    for (std::int32_t slot = NextEventI; slot >= 0 && steps < slots; slot = cc->Get_NextEventI(slot), ++steps) {
        double start = 0.0;
        std::int32_t type = -1, id = 0;
        EventData data;
        if (cc->ReadEvent(slot, start, type, id, data) < 0 || type != EventType_MCEvent) continue;
        const auto* const* mc = std::get_if<const MCEventData*>(&data);
        if (!mc || !*mc || (*mc)->PrePatternLength == 0.0) continue;
        const double lead = start - (*mc)->PrePatternLength;
        // With TimePos 8, an event at 10 with a lead-in of 2 is listed at 8. With a lead-in of 4
        // it would have begun at 6, so it is left out and does not play, because StartEvent passes
        // over events that have a lead-in.
        if (lead >= TimePos) leadIns_.push_back(LeadIn{lead, id});
    }
    // Order of start is not order of lead-in: an event at 10 with lead-in 1 begins at 9, but one
    // at 11 with lead-in 4 begins at 7 and must come first. PlayNextEvent looks only at the entry
    // in front.
    std::stable_sort(leadIns_.begin(), leadIns_.end(),
                     [](const LeadIn& a, const LeadIn& b) { return a.Time < b.Time; });
}

// The flag is set before the ending pass, because EndDueNotes hands it to a chord's last messages
// and so holds back a note-on among them.
void CHannelPlayerClass::MuteChannel() {
    ChannelMuted = true;
    for (SoundingItem& item : sounding_) item.StopTime = kEndNow;
    EndDueNotes(0.0);
}

void CHannelPlayerClass::UnMuteChannel() { ChannelMuted = false; }

bool CHannelPlayerClass::HeldLiveAndSpared(std::int32_t Note) const {
    if (Ignora_Rec_ActiveNotes || Note < 0 || Note > 127) return false;
    return LiveNoteCounts[static_cast<std::size_t>(Note)] != 0;
}

// Halves go to the even neighbour: at Intensity 50, velocity 101 gives 50.5 and becomes 50, while
// 103 gives 51.5 and becomes 52. At Intensity 150, velocity 100 is cut from 150 to 127.
std::int32_t CHannelPlayerClass::ScaledVelocity(std::int32_t Velocity) const {
    const float scaled = static_cast<float>(Velocity) * VelocityFactor;
    return std::clamp(static_cast<std::int32_t>(RoundHalfEven(scaled)), 0, 127);
}

// Marks the items instead of erasing them, so that the note-offs still go out. From HandleMods
// that happens in the same step, as EndDueNotes runs right after it.
void CHannelPlayerClass::EndItemsOf(std::int32_t EventID) {
    for (SoundingItem& item : sounding_)
        if (item.EventID == EventID) item.StopTime = kEndNow;
}

void CHannelPlayerClass::SendChordMessages(QChordPlayer& chord, double TimePos, bool NoteOnsAllowed) {
    QChordPlayer::NoteArray notes{}, msgs{};
    // The result serves as the last index and not as a count: 0 means one message, and a negative
    // value sends nothing.
    const std::int32_t last = std::min(chord.GetMsg_On_Time(TimePos, notes, msgs), QChordPlayer::kMaxMessages - 1);
    for (std::int32_t k = 0; k <= last; ++k) {
        const std::int32_t note = notes[static_cast<std::size_t>(k)];
        if (note >= 128 || HeldLiveAndSpared(note)) continue;
        const std::uint8_t msg = msgs[static_cast<std::size_t>(k)];
        // A note-on that is not allowed matches neither branch and is dropped, while note-offs are
        // still sent for a muted channel.
        if (msg == QChordPlayer::kMsgNoteOn && NoteOnsAllowed)
            OutChannel_NoteOn(OutputNumber, note, ScaledVelocity(chord.NotesVolume), false);
        else if (msg == QChordPlayer::kMsgNoteOff)
            OutChannel_NoteOff(OutputNumber, note, kNoteOffVelocity, false);
    }
}

// One pass both ends what is due and asks the remaining chords and parts for their messages.
// Removal does not keep the order of the items, so nothing may rely on an item's place in
// sounding_.
void CHannelPlayerClass::EndDueNotes(double Now) {
    std::size_t i = 0;
    while (i < sounding_.size()) {
        SoundingItem& item = sounding_[i];
        // An item that stops at 4.0 ends in the step at 4.0, before PlayNextEvent starts the event
        // at 4.0. In the other order the old note-off would cut a repeated note of the same pitch.
        if (Now >= item.StopTime) {
            stamp::DueAt(item.StopTime);
            switch (item.EventType) {
                case EventType_Note:
                    if (!HeldLiveAndSpared(item.Note))
                        OutChannel_NoteOff(OutputNumber, item.Note, kNoteOffVelocity, false);
                    break;
                case EventType_QChord:
                    if (item.Chord) SendChordMessages(*item.Chord, -1.0, !ChannelMuted);
                    break;
                default:
                    break;  // a part ends its own notes when it is released
            }
            // The last item takes this place, which is then examined again.
            if (i + 1 != sounding_.size()) sounding_[i] = std::move(sounding_.back());
            // When another item was moved into the place, that assignment already released the
            // ended item's chord or part; when the ended item was the last one, it is released
            // here.
            sounding_.pop_back();
            continue;
        }
        // A chord's or a part's messages fell due since the previous step (a chord's
        // first notes at the chord's own start).
        if (item.Chord) {
            // A chord with stop time 6 and length 2 began at 4: if the previous step was at 3.9
            // the stamp is 4, and if it was at 4.2 the stamp is 4.2.
            stamp::DueAt(std::max(stepFrom_, item.StopTime - item.EventLength));
            SendChordMessages(*item.Chord, Now, !ChannelMuted);
        }
        if (item.Part && !ChannelMuted) {
            stamp::DueAt(stepFrom_);
            item.Part->Play(Now);
        }
        Done = false;
        ++i;
    }
}

// Goes through the log once, adjusting only what sounds, and finds the position again at most once
// at the end. The log holds event IDs, so for a changed length or start the slot is looked up now
// and an event that has gone since is passed over.
void CHannelPlayerClass::HandleMods(ChannelClass& cc, double Now) {
    std::vector<std::int32_t> ids, types;
    cc.Get_Mods(ids, types);
    bool reposition = false;
    for (std::size_t k = 0; k < ids.size() && k < types.size(); ++k) {
        const std::int32_t id = ids[k];
        switch (types[k]) {
            case ModType_Deleted:
                EndItemsOf(id);
                reposition = true;
                break;
            case ModType_Length: {
                const std::int32_t index = cc.GetEvent_I(id);
                if (index < 0 || !cc.ValidEventI(index) || !TimedType(cc.GetEventSlot(index).EventType)) break;
                const double length = cc.GetEvent_Length(index);
                for (SoundingItem& item : sounding_) {
                    if (item.EventID != id) continue;
                    // Shifted by the difference, so the item keeps its real start: begun at 4 with
                    // length 2 it stops at 6, and a new length of 3 moves that to 7. If the
                    // shortened stop has already passed, EndDueNotes ends the item in this step.
                    item.StopTime += length - item.EventLength;
                    item.EventLength = length;
                }
                break;
            }
            case ModType_Start: {
                const std::int32_t index = cc.GetEvent_I(id);
                if (index < 0 || !cc.ValidEventI(index)) break;  // deleted since
                const ChannelEvent& e = cc.GetEventSlot(index);
                if (TimedType(e.EventType)) {
                    const double start = e.StartTime;
                    // An event moved so that it still spans Now goes on sounding with its old stop
                    // time; one moved away from Now is ended.
                    if (Now < start || Now > start + cc.GetEvent_Length(index)) EndItemsOf(id);
                }
                reposition = true;
                break;
            }
            case ModType_Added:
                reposition = true;
                break;
            case ModType_Note:
            case ModType_Properties:
                // The event keeps its place in the list, so the position stays valid and nothing
                // is restarted; the change is heard when the event is next started.
                EndItemsOf(id);
                break;
            default:
                break;
        }
    }
    // With the engine running, every logged change hands the channel over, even a length that
    // leaves the position alone. Otherwise only an added, deleted or moved event calls for a new
    // position.
    if (ThreadEngineRunning)
        RenderModifiedChannel(ChannelI);
    else if (reposition)
        SetTimePos(Now);
    cc.Clear_Mods();
}

void CHannelPlayerClass::StartMCPart(const MCEventData& Event, std::int32_t EventID, double Now, double StopTime) {
    SoundingItem item;
    item.EventID = EventID;
    item.EventType = EventType_MCEvent;
    item.StopTime = StopTime;
    // Without the lead-in, although StopTime includes it: started at 6 with lead-in 2 and length
    // 4, the item stops at 12 but has EventLength 4. HandleMods uses only the difference of
    // lengths, so both cases shift correctly.
    item.EventLength = Event.Length;
    // Without a factory, or when it returns null, the item is still added and keeps Done false
    // until its stop time.
    if (PartPlayers().NewMCPart) item.Part = PartPlayers().NewMCPart();
    if (item.Part) {
        item.Part->AutoAddPreLength = true;
        item.Part->PlayBassPreEvent = true;
        item.Part->SetStyle(Event.Style);
        item.Part->SetClassParams(Now, Event.Length, ChannelI, false);
        item.Part->LoadData(Event.CtrlData);
    }
    sounding_.push_back(std::move(item));
}

// Each case asks the variant for the data its type needs and starts nothing when that is absent.
void CHannelPlayerClass::StartEvent(ChannelClass& cc, std::int32_t Index, double Now) {
    double start = 0.0;
    std::int32_t type = -1, id = 0;
    EventData data;
    if (cc.ReadEvent(Index, start, type, id, data) < 0) return;
    stamp::DueAt(start);
    switch (type) {
        case EventType_Note: {
            const auto* const* p = std::get_if<const NoteData*>(&data);
            if (!p || !*p) return;
            const NoteData& n = **p;
            if (!HeldLiveAndSpared(n.Note)) OutChannel_NoteOn(OutputNumber, n.Note, ScaledVelocity(n.Velocity), false);
            // Added even when the note-on was held back for a live note; whether to send the
            // note-off is decided afresh at the end.
            SoundingItem item;
            item.EventID = id;
            item.EventType = EventType_Note;
            // Counted from the step and not from the event's start, so a late note keeps its
            // length: due at 4, started at 4.02 with length 1, it stops at 5.02.
            item.StopTime = Now + n.Length;
            item.EventLength = n.Length;
            item.Note = n.Note;
            sounding_.push_back(std::move(item));
            return;
        }
        case EventType_QChord: {
            const auto* const* p = std::get_if<const QChordData*>(&data);
            if (!p || !*p) return;
            const QChordData& chord = **p;
            // Sent only when the output carries another patch than the channel's; channels of
            // other styles play the chord with whatever patch the output has.
            if (ChannelTable[static_cast<std::size_t>(ChannelI)].Style == kStyleDistortedGuitar &&
                OutputCurrentPatch[static_cast<std::size_t>(OutputNumber)] != Patch)
                Channel_SetPatch(ChannelI, Patch);
            SoundingItem item;
            item.EventID = id;
            item.EventType = EventType_QChord;
            item.StopTime = Now + chord.Length;
            item.EventLength = chord.Length;
            if (PartPlayers().NewQChord) item.Chord = PartPlayers().NewQChord();
            if (item.Chord) {
                item.Chord->WorkClock = &SharedSongClock;
                item.Chord->SetQchordData(chord, 0, Now);
            }
            sounding_.push_back(std::move(item));
            return;
        }
        case EventType_PatchChange: {
            const auto* p = std::get_if<std::int32_t>(&data);
            if (const PatchEntry* e = p ? PatchAt(MelodicPatchList, *p) : nullptr)
                Midi_SetPatch(OutputNumber, e->Program, e->Bank, static_cast<std::int32_t>(e->Font));
            return;
        }
        case EventType_MCEvent: {
            const auto* const* p = std::get_if<const MCEventData*>(&data);
            // Events with a lead-in start from the lead-in list instead.
            if (!p || !*p || (*p)->PrePatternLength != 0.0) return;
            StartMCPart(**p, id, Now, Now + (*p)->Length);
            return;
        }
        default:
            return;  // data blocks and audio clips
    }
}

void CHannelPlayerClass::PlayNextEvent(double CurTime) {
    const double Now = CurTime - AddTimeValue;
    // Repeated calls at one position, as PlayDueEvents makes, must not move stepFrom_, or the span
    // since the previous step would shrink to nothing and the stamps of chords and parts would be
    // too late.
    if (Now != stepAt_) {
        stepFrom_ = stepAt_;
        stepAt_ = Now;
    }
    // Assumed true, then cleared by whatever is found sounding or still waiting. The step that
    // starts the last event therefore still reports false.
    Done = true;
    ChannelClass* cc = CC();
    if (cc) VelocityFactor = static_cast<float>(ChannelTable[static_cast<std::size_t>(ChannelI)].Intensity) / 100.0f;
    if (cc && cc->Channel_Was_Modified) HandleMods(*cc, Now);

    EndDueNotes(Now);

    if (!cc) {
        // The channel is gone: nothing is left to start.
        NextEventI = -1;
        NextLeadIn = leadIns_.size();
        return;
    }
    // A position left on an event that no longer exists is found again.
    if (NextEventI != -1 && !cc->ValidEventI(NextEventI)) SetTimePos(Now);
    if (NextEventI != -1) {
        Done = false;
        if (cc->GetEventSlot(NextEventI).StartTime <= Now) {
            if (!ChannelMuted) StartEvent(*cc, NextEventI, Now);
            // Moves on even when muted, so that unmuting does not release a backlog of passed
            // events.
            NextEventI = cc->Get_NextEventI(NextEventI);
        }
    }

    if (NextLeadIn < leadIns_.size()) {
        Done = false;
        const LeadIn& lead = leadIns_[NextLeadIn];
        if (lead.Time <= Now) {
            if (!ChannelMuted) {
                double start = 0.0;
                std::int32_t type = -1, id = 0;
                EventData data;
                // The lead-in keeps the ID because the slot may have changed since SetTimePos; if
                // the event is gone, the entry is passed over.
                const std::int32_t index = cc->GetEvent_I(lead.EventID);
                if (index >= 0 && cc->ReadEvent(index, start, type, id, data) >= 0 && type == EventType_MCEvent) {
                    if (const auto* const* p = std::get_if<const MCEventData*>(&data); p && *p)
                        StartMCPart(**p, id, Now, Now + (*p)->Length + (*p)->PrePatternLength);
                }
            }
            ++NextLeadIn;
        }
    }
}

// Each pass moves the next event or the next lead-in past one due entry, which brings the loop to
// its end. Three notes at beat 4 take three passes, and the third returns because the event after
// them is not yet due.
void CHannelPlayerClass::PlayDueEvents(double CurTime) {
    const double Now = CurTime - AddTimeValue;
    for (;;) {
        PlayNextEvent(CurTime);
        if (ChannelClass* cc = CC(); cc && NextEventI != -1 && cc->ValidEventI(NextEventI) &&
                                     cc->GetEventSlot(NextEventI).StartTime <= Now)
            continue;
        if (NextLeadIn < leadIns_.size() && leadIns_[NextLeadIn].Time <= Now) continue;
        return;
    }
}

}  // namespace mvr
