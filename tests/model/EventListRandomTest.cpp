// Long random scripts of edits against a plain reference: the events in chain
// order, each with its slot, ID, start and data. After every step the list's
// chain, slots, IDs and records must be the reference's, its undo image must
// read back to the same list and the same image, and the project payload of
// that copy must decode (field by field, from the stored layout) to the
// reference re-sorted.

#include <algorithm>
#include <random>

#include "ModelTestSupport.h"

using namespace mvr;
using namespace mvr::test;

namespace {

struct RefEvent {
    std::int32_t id = 0;
    double start = 0.0;
    std::int32_t slot = 0;
    std::int32_t type = EventType_Note;
    std::uint8_t pitch = 0;   // note, a chord's only note, a Music Creator root
    double length = 0.0;      // note, chord, Music Creator event
    std::uint8_t tag = 0;     // velocity, chord volume, style, first payload byte
    std::int32_t patch = 0;   // patch change
};

struct Reference {
    std::vector<RefEvent> chain;  // in chain order
    std::int32_t nextFreeI = 0;
    std::int32_t nextID = kFirstID;

    // What a re-sort does: slots compacted in their order, then linked by start
    // and, among equal starts, by slot.
    void ReSort() {
        std::vector<RefEvent*> bySlot;
        for (auto& e : chain) bySlot.push_back(&e);
        std::sort(bySlot.begin(), bySlot.end(), [](const RefEvent* a, const RefEvent* b) { return a->slot < b->slot; });
        for (std::size_t k = 0; k < bySlot.size(); ++k) bySlot[k]->slot = static_cast<std::int32_t>(k);
        nextFreeI = static_cast<std::int32_t>(chain.size());
        std::sort(chain.begin(), chain.end(), [](const RefEvent& a, const RefEvent& b) {
            return a.start < b.start || (a.start == b.start && a.slot < b.slot);
        });
    }
    std::vector<RefEvent> BySlot() const {
        std::vector<RefEvent> v = chain;
        std::sort(v.begin(), v.end(), [](const RefEvent& a, const RefEvent& b) { return a.slot < b.slot; });
        return v;
    }
};

// The record a reference event stands for, as the list takes it.
struct Records {
    NoteData note;
    QChordData chord;
    BlockPayload payload{};
    MCEventData mc;
    EventData For(const RefEvent& e) {
        switch (e.type) {
            case EventType_Note: note = Note(e.pitch, e.length, e.tag); return &note;
            case EventType_QChord:
                chord = QChordData{};
                chord.Count = 1;
                chord.Notes[0] = e.pitch;
                chord.ChordType = 255;  // free notes: moved as they are
                chord.SetNameText("Q");
                chord.Length = e.length;
                chord.Volume = e.tag;
                return &chord;
            case EventType_Block: payload.fill(0); payload[0] = e.tag; return &payload;
            case EventType_MCEvent:
                mc = MCEventData{};
                mc.ChordNote = e.pitch;
                mc.CtrlData[0] = e.pitch;
                mc.Length = e.length;
                mc.Style = e.tag;
                return &mc;
            default: return e.patch;
        }
    }
};

// The list's record of the event in `slot` against the reference's.
void ExpectRecord(const ChannelClass& cc, std::int32_t slot, const RefEvent& e) {
    double start = 0;
    std::int32_t type = -1, id = 0;
    EventData data;
    ASSERT_EQ(cc.ReadEvent(slot, start, type, id, data), slot);
    ASSERT_EQ(type, e.type);
    switch (e.type) {
        case EventType_Note: {
            const NoteData& n = *std::get<const NoteData*>(data);
            EXPECT_EQ(n.Note, e.pitch);
            EXPECT_EQ(n.Velocity, e.tag);
            EXPECT_EQ(n.Length, e.length);
            break;
        }
        case EventType_QChord: {
            const QChordData& q = *std::get<const QChordData*>(data);
            EXPECT_EQ(q.Count, 1);
            EXPECT_EQ(q.Notes[0], e.pitch);
            EXPECT_EQ(q.Volume, e.tag);
            EXPECT_EQ(q.Length, e.length);
            EXPECT_EQ(q.NameText(), "Q         ");
            break;
        }
        case EventType_Block: EXPECT_EQ((*std::get<const BlockPayload*>(data))[0], e.tag); break;
        case EventType_MCEvent: {
            const MCEventData& m = *std::get<const MCEventData*>(data);
            EXPECT_EQ(m.ChordNote, e.pitch);
            EXPECT_EQ(m.CtrlData[0], e.pitch);
            EXPECT_EQ(m.Style, e.tag);
            EXPECT_EQ(m.Length, e.length);
            break;
        }
        default: EXPECT_EQ(std::get<std::int32_t>(data), e.patch); break;
    }
}

void ExpectList(const ChannelClass& cc, const Reference& ref) {
    ASSERT_TRUE(cc.CheckList(false));
    std::vector<std::int32_t> ids, slots;
    std::vector<double> starts;
    for (const auto& e : ref.chain) {
        ids.push_back(e.id);
        slots.push_back(e.slot);
        starts.push_back(e.start);
    }
    ASSERT_EQ(ChainIDs(cc), ids);
    ASSERT_EQ(ChainSlots(cc), slots);
    ASSERT_EQ(ChainStarts(cc), starts);
    EXPECT_EQ(cc.GetTotalEvents(), static_cast<std::int32_t>(ref.chain.size()) - 1);
    EXPECT_EQ(cc.GetNextFreeI(), ref.nextFreeI);
    EXPECT_EQ(cc.GetNextEventID(), ref.nextID);
    for (const auto& e : ref.chain) ExpectRecord(cc, e.slot, e);
}

// Decodes a project payload from the stored layout and compares it with the
// reference re-sorted: the events in slot order with IDs numbered from the
// first, links in start order, and each store holding exactly one record per
// event of its type. Music Creator records follow their events' order.
void ExpectPayload(const std::string& bytes, std::int32_t channelID, Reference sorted) {
    sorted.ReSort();
    const std::vector<RefEvent> bySlot = sorted.BySlot();
    const auto n = static_cast<std::int32_t>(bySlot.size());
    io::BinaryReader r(bytes);
    ASSERT_EQ(r.ReadInt32(), n - 1);
    ASSERT_EQ(r.ReadInt32(), channelID);
    if (n == 0) {
        EXPECT_TRUE(r.AtEnd());
        return;
    }
    std::vector<std::int32_t> next(static_cast<std::size_t>(n), -1);
    for (std::size_t k = 0; k + 1 < sorted.chain.size(); ++k)
        next[static_cast<std::size_t>(sorted.chain[k].slot)] = sorted.chain[k + 1].slot;
    std::vector<std::int32_t> dataIndex(static_cast<std::size_t>(n));
    for (std::int32_t k = 0; k < n; ++k) {
        const RefEvent& e = bySlot[static_cast<std::size_t>(k)];
        EXPECT_EQ(r.ReadInt32(), kFirstID + k);
        EXPECT_EQ(r.ReadDouble(), e.start);
        EXPECT_EQ(r.ReadByte(), e.type);
        dataIndex[static_cast<std::size_t>(k)] = r.ReadInt32();
        EXPECT_EQ(r.ReadInt16(), -1);
        EXPECT_EQ(r.ReadInt32(), next[static_cast<std::size_t>(k)]) << "slot " << k;
        if (e.type == EventType_PatchChange) {
            EXPECT_EQ(dataIndex[static_cast<std::size_t>(k)], e.patch);
        }
    }
    EXPECT_EQ(r.ReadInt32(), kFirstID + n);
    // Each store: its count, then its records; the events of its type must use
    // every record once.
    const auto store = [&](std::int32_t type, int recordBytes, auto check) {
        std::vector<std::int32_t> owner;
        for (std::int32_t k = 0; k < n; ++k)
            if (bySlot[static_cast<std::size_t>(k)].type == type) owner.push_back(k);
        const std::int32_t count = r.ReadInt32();
        ASSERT_EQ(count, static_cast<std::int32_t>(owner.size())) << "store of type " << type;
        std::vector<std::int32_t> atRecord(static_cast<std::size_t>(count), -1);
        for (std::int32_t k : owner) {
            const std::int32_t d = dataIndex[static_cast<std::size_t>(k)];
            ASSERT_TRUE(d >= 0 && d < count) << "slot " << k;
            ASSERT_EQ(atRecord[static_cast<std::size_t>(d)], -1) << "record " << d << " shared";
            atRecord[static_cast<std::size_t>(d)] = k;
        }
        for (std::int32_t d = 0; d < count; ++d) {
            const std::string rec = r.ReadBytes(recordBytes);
            ASSERT_EQ(rec.size(), static_cast<std::size_t>(recordBytes));
            io::BinaryReader f(rec);
            check(f, bySlot[static_cast<std::size_t>(atRecord[static_cast<std::size_t>(d)])], d);
        }
    };
    store(EventType_QChord, kQChordDataBytes, [](io::BinaryReader& f, const RefEvent& e, std::int32_t) {
        EXPECT_EQ(f.ReadByte(), 1);
        EXPECT_EQ(f.ReadBytes(10), "Q         ");
        f.ReadBytes(3);  // octave, guitar
        EXPECT_EQ(f.ReadDouble(), e.length);
        f.ReadBytes(2);  // root, chord type
        EXPECT_EQ(f.ReadByte(), e.pitch);
        f.ReadBytes(6);  // the other five notes, repeat
        EXPECT_EQ(f.ReadByte(), e.tag);
    });
    store(EventType_Note, kNoteDataBytes, [](io::BinaryReader& f, const RefEvent& e, std::int32_t) {
        EXPECT_EQ(f.ReadByte(), e.pitch);
        EXPECT_EQ(f.ReadByte(), e.tag);
        EXPECT_EQ(f.ReadDouble(), e.length);
    });
    store(EventType_Block, kEventBlockBytes, [](io::BinaryReader& f, const RefEvent& e, std::int32_t) {
        EXPECT_EQ(f.ReadInt16(), -1);
        EXPECT_EQ(f.ReadBytes(20), std::string(20, '\0'));
        EXPECT_EQ(f.ReadByte(), e.tag);
    });
    std::int32_t mcSeen = 0;
    std::vector<std::int32_t> mcOrder;  // chain order of the Music Creator events
    for (const auto& e : sorted.chain)
        if (e.type == EventType_MCEvent) mcOrder.push_back(e.slot);
    store(EventType_MCEvent, kMCEventDataBytes, [&](io::BinaryReader& f, const RefEvent& e, std::int32_t d) {
        EXPECT_EQ(e.slot, mcOrder.at(static_cast<std::size_t>(d)));
        EXPECT_EQ(f.ReadByte(), e.pitch);
        f.ReadByte();
        EXPECT_EQ(f.ReadDouble(), e.length);
        f.ReadDouble();
        EXPECT_EQ(f.ReadInt16(), -1);
        EXPECT_EQ(f.ReadByte(), e.tag);
        EXPECT_EQ(f.ReadByte(), e.pitch);
        ++mcSeen;
    });
    EXPECT_EQ(mcSeen, static_cast<std::int32_t>(mcOrder.size()));
    EXPECT_EQ(r.ReadInt32(), 0);  // no audio clips
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(r.AtEnd());
}

std::string UndoImage(ChannelClass& cc) {
    io::BinaryWriter w;
    cc.UNDO_SaveData_To_File(w);
    return w.Take();
}

std::string Payload(ChannelClass& cc) {
    io::BinaryWriter w;
    EXPECT_TRUE(cc.SaveData_To_File_V2(w, 1));
    return w.Take();
}

// The stored forms of the list, without changing it: its undo image read into
// `copy` gives the same list and the same image, and the copy's project payload
// is the reference re-sorted.
void ExpectStoredForms(ChannelClass& cc, const Reference& ref, ChannelClass& copy) {
    const std::string image = UndoImage(cc);
    io::BinaryReader r(image);
    const LoadResult result = copy.UNDO_LoadData_From_File(r);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.repaired, 0);
    ASSERT_EQ(UndoImage(copy), image);
    ASSERT_EQ(ChainIDs(copy), ChainIDs(cc));
    ExpectPayload(Payload(copy), cc.ChannelID, ref);
}

class Script {
public:
    explicit Script(std::uint32_t seed) : rng_(seed) { cc_.ChannelID = 7; }

    // One random step; its name, for the failure message.
    std::string Step() {
        const int n = static_cast<int>(ref_.chain.size());
        // Adds outweigh deletions while the list is short, and the other way round.
        const int op = Pick(n < 8 ? 40 : n > 60 ? 10 : 25, n > 0 ? (n > 60 ? 40 : 12) : 0, n > 0 ? 25 : 0,
                            n > 0 ? 6 : 0, n > 0 ? 6 : 0, 6, 3, 3, 2, 3, 2);
        switch (op) {
            case 0: return Add();
            case 1: return Delete();
            case 2: return Move();
            case 3: return Length();
            case 4: return NoteChange();
            case 5: cc_.ReSort_StartTime(); ref_.ReSort(); return "re-sort";
            case 6: cc_.Defrag_Data(); return "compaction";
            case 7: {
                const std::string payload = Payload(cc_);
                ref_.ReSort();
                ExpectPayload(payload, cc_.ChannelID, ref_);
                return "save";
            }
            case 8: return Load();
            case 9: {
                if (images_.size() == 3) images_.erase(images_.begin() + static_cast<std::ptrdiff_t>(Below(3)));
                images_.push_back({UndoImage(cc_), ref_});
                return "undo image";
            }
            default: return Restore();
        }
    }

    ChannelClass& List() { return cc_; }
    const Reference& Ref() const { return ref_; }

private:
    template <typename... W>
    int Pick(W... weights) {
        const int w[] = {weights...};
        int total = 0;
        for (int x : w) total += x;
        int roll = static_cast<int>(Below(static_cast<std::uint32_t>(total)));
        for (int k = 0;; ++k) {
            if (roll < w[k]) return k;
            roll -= w[k];
        }
    }
    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(rng_() % n); }
    // Starts on a quarter-beat grid over 16 beats: many events share a start.
    double Grid() { return Below(64) * 0.25; }
    std::size_t AnyEvent() { return Below(static_cast<std::uint32_t>(ref_.chain.size())); }
    void Forget(std::size_t k) { ref_.chain.erase(ref_.chain.begin() + static_cast<std::ptrdiff_t>(k)); }

    std::string Add() {
        static constexpr std::int32_t kTypes[] = {EventType_Note, EventType_Note, EventType_Note, EventType_QChord,
                                                  EventType_PatchChange, EventType_Block, EventType_MCEvent};
        RefEvent e;
        e.type = kTypes[Below(7)];
        e.start = Grid();
        e.pitch = static_cast<std::uint8_t>(e.type == EventType_MCEvent ? Below(12) : Below(128));
        e.length = 0.25 * (1 + Below(16));
        e.tag = static_cast<std::uint8_t>(Below(128));
        e.patch = static_cast<std::int32_t>(Below(128));
        if (e.type == EventType_PatchChange || e.type == EventType_Block) e.length = 0;
        // The walk of the chain: after every event that starts at or before it.
        const auto at = std::find_if(ref_.chain.begin(), ref_.chain.end(),
                                     [&](const RefEvent& x) { return x.start > e.start; });
        if (ref_.chain.empty()) ref_.nextFreeI = 0;
        e.slot = ref_.nextFreeI++;
        e.id = ref_.nextID++;
        ref_.chain.insert(at, e);
        const std::int32_t slot = cc_.AddNewEvent(e.type, e.start, records_.For(e));
        EXPECT_EQ(slot, e.slot);
        return "add at " + std::to_string(e.start);
    }

    std::string Delete() {
        const std::size_t k = AnyEvent();
        const RefEvent e = ref_.chain[k];
        if (Below(2) == 0) cc_.DeleteEvent(e.id, -1);
        else cc_.DeleteEvent(Const_NoValue, e.slot);
        Forget(k);
        return "delete at " + std::to_string(e.start);
    }

    std::string Move() {
        const std::size_t k = AnyEvent();
        RefEvent& e = ref_.chain[k];
        const bool relative = Below(2) == 0;
        const double value = relative ? Grid() - 8.0 : Grid();
        const double to = relative ? e.start + value : value;
        const std::string name = "move " + std::to_string(e.start) + " to " + std::to_string(to);
        const bool bySlot = Below(4) == 0;
        const bool kept = cc_.Set_Event_StartTime(e.id, relative ? Const_NoValueD : value,
                                                  relative ? value : Const_NoValueD, bySlot ? e.slot : -1);
        EXPECT_EQ(kept, to >= 0.0) << name;
        if (to >= 0.0) e.start = to;
        else Forget(k);
        return name;
    }

    std::string Length() {
        RefEvent& e = ref_.chain[AnyEvent()];
        const bool relative = Below(2) == 0;
        const double value = 0.25 * (static_cast<double>(Below(24)) - (relative ? 12.0 : 2.0));
        if (e.type != EventType_PatchChange && e.type != EventType_Block)
            e.length = std::max(relative ? e.length + value : value, 0.05);
        cc_.Set_Event_Length(e.id, relative ? Const_NoValueD : value, relative ? value : Const_NoValueD);
        return "length";
    }

    std::string NoteChange() {
        const std::size_t k = AnyEvent();
        RefEvent& e = ref_.chain[k];
        const bool relative = Below(2) == 0;
        const std::int32_t value =
            relative ? static_cast<std::int32_t>(Below(41)) - 20 : static_cast<std::int32_t>(Below(140)) - 6;
        const std::int32_t to = relative ? e.pitch + value : value;
        bool kept = true;
        switch (e.type) {
            case EventType_Note:
            case EventType_QChord:
                kept = to >= 0 && to <= 127;
                if (kept) e.pitch = static_cast<std::uint8_t>(to);
                break;
            case EventType_MCEvent: e.pitch = static_cast<std::uint8_t>(((to % 12) + 12) % 12); break;
            default: break;
        }
        const std::int32_t id = e.id;
        if (!kept) Forget(k);
        EXPECT_EQ(cc_.Set_Event_Note(id, relative ? Const_NoValue : value, relative ? value : Const_NoValue), kept);
        return "note change";
    }

    std::string Load() {
        const std::string payload = Payload(cc_);
        ChannelClass loaded;
        io::BinaryReader r(payload);
        const LoadResult result = loaded.LoadData_From_File_V2(r, 1);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.repaired, 0);
        EXPECT_EQ(Payload(loaded), payload);  // and writes the same payload again
        cc_ = std::move(loaded);
        // A loaded list numbers its IDs by slot.
        ref_.ReSort();
        for (auto& e : ref_.chain) e.id = kFirstID + e.slot;
        ref_.nextID = kFirstID + static_cast<std::int32_t>(ref_.chain.size());
        return "save and load";
    }

    std::string Restore() {
        if (images_.empty()) return "no undo image yet";
        const auto& [image, then] = images_[Below(static_cast<std::uint32_t>(images_.size()))];
        io::BinaryReader r(image);
        const LoadResult result = cc_.UNDO_LoadData_From_File(r);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.repaired, 0);
        ref_ = then;
        // Slots stay as they were; the next free one lies above the highest in use.
        ref_.nextFreeI = 0;
        for (const auto& e : ref_.chain) ref_.nextFreeI = std::max(ref_.nextFreeI, e.slot + 1);
        return "undo";
    }

    std::mt19937 rng_;
    ChannelClass cc_;
    Reference ref_;
    Records records_;
    std::vector<std::pair<std::string, Reference>> images_;
};

class EventListRandom : public ModelTest {};

TEST_F(EventListRandom, ScriptsOfEditsMatchThePlainList) {
    ChannelClass copy;
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        Script script(seed);
        std::vector<std::string> recent;
        for (int step = 0; step < 800; ++step) {
            const std::string what = script.Step();
            recent.push_back(what);
            if (recent.size() > 8) recent.erase(recent.begin());
            std::string trail;
            for (const auto& w : recent) trail += w + "; ";
            SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step) + ": " + trail);
            ExpectList(script.List(), script.Ref());
            ExpectStoredForms(script.List(), script.Ref(), copy);
            if (HasFailure()) return;
        }
    }
}

}  // namespace
