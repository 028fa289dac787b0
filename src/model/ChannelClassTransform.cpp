// Whole-channel operations: store compaction, speed changes, bar moves and
// deletions, the list of audio files in use and the developer listing.

#include <string>

#include "base/TextRoutines.h"
#include "base/NoteNames.h"
#include "model/ChannelClass.h"
#include "model/ModelGlobals.h"
#include "platform/ui/Ui.h"

namespace mvr {

// Compacts one store: with j rising to each free slot and i falling to each slot
// in use, the record at i moves down to j and every event of this store's type
// that referred to i now refers to j. A record that must move and that no event
// refers to is dropped. Afterwards the records in use fill 0..count - 1.
template <typename T, typename MarkFree>
void ChannelClass::DefragStore(Store<T>& store, std::int32_t type, MarkFree markFree) {
    const std::int32_t upper = static_cast<std::int32_t>(store.recs.size()) - 1;
    // The events of this type that refer to each slot, chained through `nextRef`.
    std::vector<std::int32_t> head(store.recs.size(), -1);
    std::vector<std::int32_t> nextRef(events_.size(), -1);
    for (std::size_t s = events_.size(); s-- > 0;) {
        const ChannelEvent& e = events_[s];
        if (e.Valid == 0 || e.EventType != type || e.DataIndex < 0 || e.DataIndex > upper) continue;
        nextRef[s] = head[static_cast<std::size_t>(e.DataIndex)];
        head[static_cast<std::size_t>(e.DataIndex)] = static_cast<std::int32_t>(s);
    }
    std::int32_t j = 0;
    std::int32_t i = upper;
    for (;;) {
        while (j <= upper && store.Used(j)) ++j;
        if (j > upper) return;  // no free slot: the count stays
        while (i >= 0 && !store.Used(i)) --i;
        if (i <= j) {
            store.count = j;
            return;
        }
        const std::size_t si = static_cast<std::size_t>(i);
        const std::size_t sj = static_cast<std::size_t>(j);
        store.recs[sj] = store.recs[si];
        markFree(store.recs[si]);
        store.inUse[si] = 0;
        if (head[si] >= 0) {
            for (std::int32_t s = head[si]; s >= 0; s = nextRef[static_cast<std::size_t>(s)])
                events_[static_cast<std::size_t>(s)].DataIndex = j;
            head[sj] = head[si];
            head[si] = -1;
            store.inUse[sj] = 1;
            ++j;
        }
        // else the copy in j is not kept: the next record in use overwrites it
    }
}

void ChannelClass::DefragMCEvents() {
    auto& store = mcEvents_;
    if (FirstEventI == -1) {
        store.count = 0;
        store.inUse.assign(store.recs.size(), 0);
        return;
    }
    // After UnshareEventData each record has one event at most.
    std::vector<std::int32_t> owner(store.recs.size(), -1);
    for (std::size_t s = 0; s < events_.size(); ++s) {
        const ChannelEvent& e = events_[s];
        if (e.Valid != 0 && e.EventType == EventType_MCEvent && store.Used(e.DataIndex))
            owner[static_cast<std::size_t>(e.DataIndex)] = static_cast<std::int32_t>(s);
    }
    // The records take the order of their events in the chain. Each event is
    // placed once: a chain that does not reach every event (or comes back to
    // one) cannot hand out more places than there are records, and the events
    // it misses follow in slot order.
    std::vector<std::uint8_t> placed(events_.size(), 0);
    std::vector<std::int32_t> visit;
    for (std::int32_t s = FirstEventI; s >= 0 && static_cast<std::size_t>(s) < events_.size() &&
                                       !placed[static_cast<std::size_t>(s)];
         s = events_[static_cast<std::size_t>(s)].NextI) {
        placed[static_cast<std::size_t>(s)] = 1;
        visit.push_back(s);
    }
    for (std::size_t s = 0; s < events_.size(); ++s)
        if (!placed[s]) visit.push_back(static_cast<std::int32_t>(s));
    std::int32_t n = 0;
    for (const std::int32_t s : visit) {
        if (n >= store.count) break;  // every record is placed
        ChannelEvent& e = events_[static_cast<std::size_t>(s)];
        if (e.Valid == 0 || e.EventType != EventType_MCEvent || !store.Used(e.DataIndex)) continue;
        const std::int32_t d = e.DataIndex;
        if (d != n) {
            const std::size_t sn = static_cast<std::size_t>(n);
            const std::size_t sd = static_cast<std::size_t>(d);
            if (store.Used(n)) {
                std::swap(store.recs[sn], store.recs[sd]);
                const std::int32_t other = owner[sn];
                if (other >= 0 && other != s) events_[static_cast<std::size_t>(other)].DataIndex = d;
                owner[sd] = other;
            } else {
                store.recs[sn] = store.recs[sd];
                store.recs[sd].Used = 0;
                store.inUse[sd] = 0;
                store.inUse[sn] = 1;
                owner[sd] = -1;
            }
            owner[sn] = s;
            e.DataIndex = n;
        }
        ++n;
    }
    store.count = n;
    for (std::size_t k = static_cast<std::size_t>(n); k < store.inUse.size(); ++k) store.inUse[k] = 0;
}

void ChannelClass::Defrag_Data() {
    // Compaction moves one record per event: shared records are split first.
    // Afterwards the stores hold exactly the records that events (or the
    // recording buffer) refer to: a record nothing refers to counts as free.
    UnshareEventData();
    RecomputeStoreUse(true);
    DefragStore(notes_, EventType_Note, [](NoteData& r) { r.Note = 0; });
    DefragStore(qchords_, EventType_QChord, [](QChordData& r) { r.Count = 0; });
    DefragStore(blocks_, EventType_Block, [](EventBlock& r) { r.Used = 0; });
    DefragMCEvents();
    DefragStore(audioClips_, EventType_AudioClip, [](AudioClipData& r) { r.Used = 0; });
}

void ChannelClass::Project_ChangeSpeed(float Factor) {
    const double f = Factor;
    for (auto& e : events_) {
        if (e.Valid == 0) continue;
        e.StartTime *= f;
        const std::int32_t count = GetStoreCount(e.EventType);
        if (e.DataIndex < 0 || e.DataIndex >= count) continue;
        const std::size_t d = static_cast<std::size_t>(e.DataIndex);
        switch (e.EventType) {
            case EventType_Note: notes_.recs[d].Length *= f; break;
            case EventType_QChord: qchords_.recs[d].Length *= f; break;
            case EventType_MCEvent: mcEvents_.recs[d].Length *= f; break;
            default: break;
        }
    }
    LengthChanged();
    MarkOrderFromChain();
}

void ChannelClass::MC_MoveBarEvents(std::int32_t StartBar, std::int32_t NewBars) {
    ForgetEnd();
    const double from = 4.0 * StartBar;
    const double shift = 4.0 * NewBars;
    for (auto& e : events_)
        if (e.Valid != 0 && e.StartTime >= from) e.StartTime += shift;
    MarkOrderFromChain();
}

void ChannelClass::MC_DeleteBarEvents(std::int32_t StartBar, std::int32_t TotalBars) {
    ForgetEnd();
    const double b = 4.0 * StartBar;
    const double e = b + 4.0 * TotalBars;
    const double shift = 4.0 * TotalBars;
    EnsureOrderIndex();  // deletions find their predecessor through it
    for (std::size_t s = 0; s < events_.size(); ++s) {
        ChannelEvent& ev = events_[s];
        if (ev.Valid == 0) continue;
        if (ev.StartTime >= b && ev.StartTime < e) DeleteEvent(Const_NoValue, static_cast<std::int32_t>(s));
        else if (ev.StartTime >= e) ev.StartTime -= shift;
    }
    MarkOrderFromChain();
}

void ChannelClass::wGen_CC_UsedWav_List() const {
    if (!Services().Mark_AudioFileUsed) return;
    for (std::size_t s = 0; s < events_.size(); ++s) {
        const ChannelEvent& e = events_[s];
        if (e.Valid != 0 && e.EventType == EventType_AudioClip && ValidEventI(static_cast<std::int32_t>(s)))
            Services().Mark_AudioFileUsed(audioClips_.recs[static_cast<std::size_t>(e.DataIndex)].FileN);
    }
}

std::string ChannelClass::Dbg_EventListText() const {
    if (lastEventI_ <= 0) return {};
    if (NoteNameTable[0][0].empty()) InitNoteNames();
    std::string text = "Event list - Channel ID (" + std::to_string(ChannelID) + ")\r\n";
    std::size_t steps = 0;
    for (std::int32_t s = FirstEventI; s >= 0 && steps < events_.size(); s = Get_NextEventI(s), ++steps) {
        const ChannelEvent& e = events_[static_cast<std::size_t>(s)];
        std::string kind;
        std::int32_t n = 0;
        if (ValidEventI(s)) {
            const std::size_t d = static_cast<std::size_t>(e.DataIndex);
            switch (e.EventType) {
                case EventType_Note: kind = "Note", n = notes_.recs[d].Note; break;
                case EventType_QChord: kind = "QChord", n = qchords_.recs[d].Notes[0]; break;
                case EventType_MCEvent: kind = "MC Event", n = mcEvents_.recs[d].ChordNote + 48; break;
                default: break;
            }
        }
        text += BeatsToBarBeatText(e.StartTime, 0) + " - " + kind + ": " + std::to_string(n) + " " +
                NoteName(n, false) + " (Data index " + std::to_string(e.DataIndex) + ")\r\n";
    }
    return text;
}

void ChannelClass::Dbg_PrintEventList() const {
    static bool listing = false;
    if (lastEventI_ <= 0) return;
    const ui::PumpGuard guard(listing);
    if (guard.Nested()) return;  // a listing is already on its way to the clipboard
    // Built line by line, letting the windows breathe between lines. The channel may
    // be deleted while events run, so nothing of it is read after the text is made.
    const std::string text = Dbg_EventListText();
    const std::int32_t lines = lastEventI_;
    for (std::int32_t k = 0; k <= lines; ++k) guard.DoEvents();
    if (Services().SetClipboardText) Services().SetClipboardText(text);
}

}  // namespace mvr
