#pragma once
// Plays one MIDI channel's event list in process. Each time the run loop calls
// PlayNextEvent with the song position, the player ends what has run out, starts
// the next event when it is due (at most one event and one lead-in per call, so
// events due together start on consecutive calls) and keeps its QChords and Music
// Creator parts going. Notes leave through the output bridge as not live, so they
// are not heard while the event player plays the rendered song; the player then
// still keeps its position and Done flag, and hands an edited channel's new list
// to the event player on its next step.
//
// Calling order of a run: SetChannel(0, slot); Ignora_Rec_ActiveNotes;
// InitChannel_MidiData; SetTimePos(start); MuteChannel when muted. Then
// PlayNextEvent on every pass, reading Done. A seek mutes every player, then
// unmutes and repositions them; the end of the run mutes them all.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "output/PartPlayers.h"

namespace mvr {

class ChannelClass;

class CHannelPlayerClass {
public:
    CHannelPlayerClass();
    ~CHannelPlayerClass();
    CHannelPlayerClass(const CHannelPlayerClass&) = delete;
    CHannelPlayerClass& operator=(const CHannelPlayerClass&) = delete;

    // The channel-table slot played.
    std::int32_t ChannelI = -1;
    // True: notes start and end whatever the user holds live. False: a note the
    // user holds live (its live count is not 0) is neither started nor ended.
    bool Ignora_Rec_ActiveNotes = true;
    // After each PlayNextEvent: nothing left to start, no lead-in pending and
    // nothing sounding.
    bool Done = false;
    // Events and lead-ins are passed over without starting; QChords and parts
    // send no new notes.
    bool ChannelMuted = false;
    // Taken off the position given to PlayNextEvent.
    double AddTimeValue = 0.0;

    // Binds the player to a slot (Index -1: the slot of the channel wChannelID),
    // forgets what sounds and clears the channel's modification log.
    void SetChannel(std::int32_t wChannelID, std::int32_t Index);
    // Takes the output number, patch and velocity factor (Intensity / 100) of the
    // channel and makes the next automation step send its output's pan and volume.
    void InitChannel_MidiData();
    // The first event starting at or after TimePos becomes the next; the lead-ins
    // at or after it are listed. What sounds is not touched.
    void SetTimePos(double TimePos);
    void PlayNextEvent(double CurTime);
    // PlayNextEvent, called again at the same position while another event or
    // lead-in is due there: the events due together (a chord's notes) all start
    // at this position instead of one per step. The exports step their players
    // with it, so that a step of a tick (MIDI) or 10 ms (audio) does not spread
    // a chord over several steps.
    void PlayDueEvents(double CurTime);
    // Ends everything sounding at once.
    void MuteChannel();
    // Later events sound again; nothing restarts.
    void UnMuteChannel();

    // What the player holds, for tests and diagnostics.
    std::int32_t SoundingCount() const { return static_cast<std::int32_t>(sounding_.size()); }

private:
    struct SoundingItem {
        std::int32_t EventID = 0;
        std::uint8_t EventType = 0;
        double StopTime = 0.0;     // beat the item ends at; kEndNow ends it at the next check
        double EventLength = 0.0;  // beats
        std::uint8_t Note = 0;     // notes
        std::unique_ptr<QChordPlayer> Chord;
        std::unique_ptr<MCPartPlayer> Part;
    };
    struct LeadIn {
        double Time = 0.0;  // the event's start less its lead-in length
        std::int32_t EventID = 0;
    };

    ChannelClass* CC() const;
    void HandleMods(ChannelClass& cc, double Now);
    void EndItemsOf(std::int32_t EventID);
    void EndDueNotes(double Now);
    void SendChordMessages(QChordPlayer& chord, double TimePos, bool NoteOnsAllowed);
    bool HeldLiveAndSpared(std::int32_t Note) const;
    std::int32_t ScaledVelocity(std::int32_t Velocity) const;
    void StartEvent(ChannelClass& cc, std::int32_t Index, double Now);
    void StartMCPart(const MCEventData& Event, std::int32_t EventID, double Now, double StopTime);

    std::int32_t boundChannelID_ = 0;
    std::int32_t OutputNumber = 0;
    std::int32_t Patch = 0;
    float VelocityFactor = 1.0f;
    std::int32_t NextEventI = -1;
    // The sounding items grow past their first 1001 as needed.
    std::vector<SoundingItem> sounding_;
    // The lead-ins from the position on, by time; NextLeadIn is the next to start.
    std::vector<LeadIn> leadIns_;
    std::size_t NextLeadIn = 0;
    // The positions of this step and of the one before (a step: a call with a new position).
    double stepAt_ = -1.0e300;
    double stepFrom_ = -1.0e300;
};

}  // namespace mvr
