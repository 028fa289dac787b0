/*
 * Turns the clip events of one audio channel into decoding file streams that feed one mixer, in
 * step with the song time handed in on each pass. InitData binds the channel and creates
 * MixStream, SetTimePos picks the pending clip, and Play then runs once per pass. A pass starts at
 * most one clip: StartClip fills a voice and FindNextClip supplies the successor. A pass that
 * starts none goes on to UpdateVoices, which runs the fades and frees voices past their end. The
 * pending clip is held as slot, event ID and start time, so that it can be found again after the
 * event list is edited.
 */
#include "audio/AudioChannelPlayer.h"

#include <cmath>
#include <variant>
#include <vector>

#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/PanVol_Class.h"
#include "model/TempoChangeClass.h"
#include "output/OutputFX.h"

namespace mvr {

namespace {

constexpr std::uint32_t kMixRate = 44100;
// Fades shorter than this are not played: the clip starts (or ends) at full level.
constexpr std::int32_t kShortestFadeMS = 10;
// The bound ChooseVoice starts from when every voice sounds.
constexpr std::int32_t kNoVoiceEnd = 10000000;

// Rounds to the nearest whole number by the current rounding mode; by default a half goes to the
// even neighbour. A volume of 100 gives 78.74 and so 79 percent.
std::int32_t Whole(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

// A channel's volume 0..127 as percent, and its pan 0..127 as -100..100.
std::int32_t VolumePercent(std::int32_t Value) { return Whole(Value / 1.27); }
// The centre lies between two values: 63 gives -1 and 64 gives 1, while 0 and 127 give the ends,
// -100 and 100.
std::int32_t PanPercent(std::int32_t Value) { return Whole(Value / 0.635 - 100.0); }

// Gives nullptr both when the event holds another kind of data and when the clip pointer it holds
// is null, so callers need one test.
const AudioClipData* ClipOf(const EventData& Data) {
    const auto* clip = std::get_if<const AudioClipData*>(&Data);
    return clip != nullptr ? *clip : nullptr;
}

}  // namespace

// The function-local static is made on the first call, so the hook can be installed during
// start-up whatever order the other statics are built in.
std::function<std::string(std::int32_t)>& AudioClipFileOf() {
    static std::function<std::string(std::int32_t)> locate;
    return locate;
}

// The voices leave the mixer before it is freed, and the effects slot is released while the handle
// is still valid.
AudioChannelPlayerClass::~AudioChannelPlayerClass() {
    StopVoices(-1);
    if (MixStream != 0) {
        FreeStreamFXSlot(MixStream);
        AudioLib::StreamFree(MixStream);
        MixStream = 0;
    }
}

void AudioChannelPlayerClass::InitData(std::int32_t ChannelI, AudioLib::Handle PostFX, bool MixStream_DecodeMode) {
    NextEventI = -1;
    StopVoices(-1);

    WChannelI = ChannelI;
    const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(WChannelI)];
    Take = r.Take;
    PanVolSlot = AudioPanVol_FindSlot(r.ChannelID);
    // Slots from kUserChannelSlots up have no entry read here, so ChannelEvents is null for them
    // and the code that reads events tests for that. The shared pointer keeps the list alive as
    // long as the player holds it.
    ChannelEvents = WChannelI < kUserChannelSlots ? ChannelObjects[static_cast<std::size_t>(WChannelI)].ChannelClass
                                                  : nullptr;

    // A second InitData replaces the mixer of the first; its effects are released before the
    // handle goes.
    if (MixStream != 0) {
        FreeStreamFXSlot(MixStream);
        AudioLib::StreamFree(MixStream);
    }
    MixStream = AudioLib::Mixer_StreamCreate(kMixRate, 2, MixStream_DecodeMode ? AudioLib::kStreamDecode : 0);
    AudioLib::ChannelPlay(MixStream, false);

    // CurVolume and CurPan hold what was last sent to the chain's output. Play compares the curves
    // with them and sends only what differs.
    CurVolume = VolumePercent(r.Intensity);
    CurPan = PanPercent(r.Pan);
    AudioLib::ChannelSetAttributes(PostFX, AudioLib::kKeepFrequency, CurVolume, CurPan);
    Muted = false;
    PostFXMixStream = PostFX;

    ApplySlotEffects();
}

void AudioChannelPlayerClass::ApplySlotEffects() {
    if (MixStream == 0 || WChannelI < 0) return;
    ApplyOutChannelFX(ChannelTable[static_cast<std::size_t>(WChannelI)].AudioOutputIndex, MixStream);
}

// Follows the list's links and skips events that are no clips and clips of other takes. StartBeats
// is -1 when nothing is found; NextEndBeats is written only on a hit and otherwise keeps its old
// value.
std::int32_t AudioChannelPlayerClass::FindNextClip(std::int32_t I, bool IncludeI, double& StartBeats) {
    StartBeats = -1.0;
    if (!ChannelEvents) return -1;
    const ChannelClass& cc = *ChannelEvents;
    // An index of -1 is passed through, so an empty list or an exhausted search ends in -1 without
    // following a link.
    if (!IncludeI && I != -1) I = cc.Get_NextEventI(I);
    // At most one step per slot, whatever the links say.
    for (std::int32_t steps = 0; I != -1 && steps <= cc.GetEventsUpperBound(); ++steps, I = cc.Get_NextEventI(I)) {
        double start = 0.0;
        std::int32_t type = -1, id = 0;
        EventData data;
        if (cc.ReadEvent(I, start, type, id, data) < 0 || type != EventType_AudioClip) continue;
        const AudioClipData* clip = ClipOf(data);
        if (clip == nullptr || clip->Take != Take) continue;
        // The start is in beats but the length in milliseconds, so the sum is made in milliseconds
        // and turned back: a clip starting at 4000 ms and lasting 1500 ms ends at the beat
        // position of 5500 ms, whatever tempo changes lie between.
        NextEndBeats = TimeMS_To_TimePos(TimePos_To_TimeMS(start) + clip->LengthMS);
        StartBeats = start;
        return I;
    }
    return -1;
}

// Clearing the handle makes a repeated call harmless to the stream. The other fields keep their
// old values until StartClip resets the voice, so they mean nothing while Active is false.
void AudioChannelPlayerClass::StopVoices(std::int32_t h) {
    const std::int32_t first = h < 0 ? 0 : h;
    const std::int32_t last = h < 0 ? kVoices - 1 : h;
    for (std::int32_t i = first; i <= last; ++i) {
        AudioVoice& v = Voices[static_cast<std::size_t>(i)];
        if (v.Stream != 0) {
            AudioLib::Mixer_ChannelRemove(v.Stream);
            AudioLib::StreamFree(v.Stream);
            v.Stream = 0;
        }
        v.Active = false;
        v.Started = false;
    }
}

// Takes the first free voice, or else the one with the least time left, which StartClip then cuts
// off. With T at 5000 and ends at 9000 and 6200, 4000 and 1200 ms are left and the second is
// chosen. On a tie the lower index wins.
std::int32_t AudioChannelPlayerClass::ChooseVoice(std::int32_t T) {
    for (std::int32_t h = 0; h < kVoices; ++h)
        if (!Voices[static_cast<std::size_t>(h)].Active) return h;
    std::int32_t best = 0;
    std::int32_t left = kNoVoiceEnd;
    for (std::int32_t h = 0; h < kVoices; ++h) {
        const std::int32_t d = Voices[static_cast<std::size_t>(h)].EndMS - T;
        if (d < left) {
            left = d;
            best = h;
        }
    }
    return best;
}

// Compares event IDs, since a clip's slot can change when the list is compacted. Active must be
// tested too, because a finished voice keeps its old EventID.
bool AudioChannelPlayerClass::VoicePlays(std::int32_t EventID) const {
    for (const AudioVoice& v : Voices)
        if (v.Active && v.EventID == EventID) return true;
    return false;
}

void AudioChannelPlayerClass::FindPendingFrom(double CurTimeBeats) {
    NextEventI = -1;
    // Noted before the search, so that Play does not search again until the next edit.
    SeenRevision = ChannelEvents ? ChannelEvents->Revision() : 0;
    if (!ChannelEvents) return;
    double start = 0.0;
    std::int32_t i = FindNextClip(ChannelEvents->FirstEventI, true, start);
    while (i != -1) {
        const std::int32_t id = ChannelEvents->GetEvent_ID(i);
        // The end is exclusive: a clip that ends exactly at CurTimeBeats no longer spans it.
        const bool spans = start <= CurTimeBeats && CurTimeBeats < NextEndBeats;
        // Without the VoicePlays test, an edit made while a clip sounds would start the same clip
        // a second time.
        if ((spans && !VoicePlays(id)) || start > CurTimeBeats) {
            NextEventI = i;
            NextEventID = id;
            NextStartBeats = start;
            return;
        }
        i = FindNextClip(i, false, start);
    }
}

void AudioChannelPlayerClass::SetTimePos(double CurTimeBeats) {
    if (WChannelI >= 0) Take = ChannelTable[static_cast<std::size_t>(WChannelI)].Take;
    if (ChannelEvents) ChannelEvents->Clear_Mods();
    // The voices must stop before the search, or a clip still held by a voice would be passed over
    // and not restarted at the new position.
    StopVoices(-1);
    FindPendingFrom(CurTimeBeats);
}

// Finds the pending event again by its ID and refreshes its slot and start. The start may now lie
// later than the time that made the clip due, so Play compares it once more.
bool AudioChannelPlayerClass::PendingStillValid() {
    if (NextEventI == -1 || !ChannelEvents) return false;
    const ChannelClass& cc = *ChannelEvents;
    // The event may have moved to another slot (the list was compacted).
    std::int32_t i = NextEventI;
    if (!cc.ExistsEventI(i) || cc.GetEvent_ID(i) != NextEventID) i = cc.GetEvent_I(NextEventID);
    double start = 0.0;
    std::int32_t type = -1, id = 0;
    EventData data;
    if (i < 0 || cc.ReadEvent(i, start, type, id, data) < 0 || type != EventType_AudioClip) return false;
    const AudioClipData* clip = ClipOf(data);
    if (clip == nullptr || clip->Take != Take) return false;
    NextEventI = i;
    NextStartBeats = start;
    return true;
}

// The offset into the file is the song time less the clip's start: at 5500 ms a clip that began at
// 4000 ms is read from 1.5 s.
void AudioChannelPlayerClass::PositionVoice(const AudioVoice& v, std::int32_t CurTimeMS) {
    if (v.Stream == 0) return;
    const std::int64_t bytes = AudioLib::ChannelSeconds2Bytes(v.Stream, (CurTimeMS - v.StartMS) / 1000.0);
    // A stream already there is left alone: a jump starts its reading afresh.
    if (bytes < 0 || AudioLib::ChannelGetPosition(v.Stream) == bytes) return;
    AudioLib::ChannelSetPosition(v.Stream, static_cast<std::uint64_t>(bytes));
}

void AudioChannelPlayerClass::StartClip(std::int32_t CurTimeMS, const AudioClipData& Clip, double StartBeats,
                                        std::int32_t EventID) {
    const std::int32_t h = ChooseVoice(CurTimeMS);
    // Must come before the reset below, which would otherwise lose the handle of the old stream
    // while the mixer still held it.
    StopVoices(h);
    AudioVoice& v = Voices[static_cast<std::size_t>(h)];
    // Wipes the fades and flags of the voice's previous clip; Started becomes false, so the next
    // Play pass positions and starts the stream.
    v = AudioVoice{};
    v.Active = true;
    v.EventID = EventID;

    // A clip whose file is missing or unreadable keeps its voice, silent, for its length.
    const std::string path = AudioClipFileOf() ? AudioClipFileOf()(Clip.FileN) : std::string();
    v.Stream = path.empty() ? 0 : AudioLib::StreamCreateFile(false, path, 0, 0, AudioLib::kStreamDecode);

    const std::int32_t m = TimePos_To_TimeMS(StartBeats);
    v.StartMS = m;
    v.EndMS = m + Clip.LengthMS;
    // Below any fade level, so that even a first level of 0 counts as a change in UpdateVoices.
    v.Volume = -1;
    v.Reposition = true;
    // A decoding stream plays as soon as its mixer holds it: from the offset of
    // this pass, so that the clip's start is not lost until the next one.
    if (v.Stream != 0) {
        PositionVoice(v, CurTimeMS);
        AudioLib::Mixer_StreamAddChannel(MixStream, v.Stream, 0);
    }

    // The shortest length also keeps the divisor well above zero. A fade-in of 2000 ms has a rate
    // of 0.05, which gives 25 percent after 500 ms.
    if (Clip.FadeInEndMS >= kShortestFadeMS) {
        v.FadingIn = true;
        v.FadeInFromMS = m;
        v.FadeInToMS = m + Clip.FadeInEndMS;
        v.FadeInRate = 100.0 / Clip.FadeInEndMS;
        if (v.Stream != 0) AudioLib::ChannelSetAttributes(v.Stream, AudioLib::kKeepFrequency, 0, AudioLib::kKeepPan);
    }
    // FadeOutStartMS counts from the clip's start, and -1 means no fade-out. With a length of
    // 10000 and a start of 8000 the rate is 0.05, so the level is 50 at 9000 ms into the clip.
    if (Clip.FadeOutStartMS != -1 && Clip.FadeOutStartMS <= Clip.LengthMS - kShortestFadeMS) {
        v.FadingOut = true;
        v.FadeOutFromMS = m + Clip.FadeOutStartMS;
        v.FadeOutToMS = m + Clip.LengthMS;
        v.FadeOutRate = 100.0 / (Clip.LengthMS - Clip.FadeOutStartMS);
    }
}

// Sets Sounding for each voice still within its clip, silent ones included, and leaves it
// untouched otherwise; the caller must set it to false first.
void AudioChannelPlayerClass::UpdateVoices(std::int32_t CurTimeMS, bool& Sounding) {
    for (AudioVoice& v : Voices) {
        if (!v.Active) continue;
        if (v.Reposition) {
            v.Reposition = false;
            PositionVoice(v, CurTimeMS);
        }
        if (CurTimeMS > v.EndMS) {
            if (v.Stream != 0) {
                AudioLib::Mixer_ChannelRemove(v.Stream);
                AudioLib::StreamFree(v.Stream);
                v.Stream = 0;
            }
            v.Active = false;
            continue;
        }
        Sounding = true;
        if (v.FadingIn) {
            const std::int32_t level = std::min(100, Whole((CurTimeMS - v.FadeInFromMS) * v.FadeInRate));
            // A fade-in only ever raises the level. A clip entered part-way through takes the
            // level of that moment at once.
            if (level > v.Volume) {
                if (v.Stream != 0)
                    AudioLib::ChannelSetAttributes(v.Stream, AudioLib::kKeepFrequency, level, AudioLib::kKeepPan);
                v.Volume = level;
                if (level >= 100) v.FadingIn = false;
            }
        }
        // A fade-out waits until the fade-in is complete. If a 1000 ms clip fades in until 800 and
        // out from 600, the pass at 800 ms reaches 100 and then sets 50, the fade-out's level for
        // that moment.
        if (CurTimeMS > v.FadeOutFromMS && v.FadingOut && !v.FadingIn) {
            const std::int32_t level = std::max(0, 100 - Whole((CurTimeMS - v.FadeOutFromMS) * v.FadeOutRate));
            if (level != v.Volume) {
                if (v.Stream != 0)
                    AudioLib::ChannelSetAttributes(v.Stream, AudioLib::kKeepFrequency, level, AudioLib::kKeepPan);
                v.Volume = level;
                // The voice stays active at level 0 until EndMS is passed; only the fade is over.
                if (level == 0) v.FadingOut = false;
            }
        }
    }
}

// The order matters: voices set up by the previous pass start first, then edits and curves are
// taken in, and only then is the pending clip considered.
bool AudioChannelPlayerClass::Play(std::int32_t CurTimeMS, double CurTimeBeats) {
    // Voices that became due on the last pass start now, at their offset.
    for (AudioVoice& v : Voices) {
        if (!v.Active || v.Started) continue;
        v.Started = true;
        if (v.Stream == 0) continue;
        PositionVoice(v, CurTimeMS);
        AudioLib::ChannelPlay(v.Stream, false);
    }

    // Changes of the channel: its effects, its take.
    if (ChannelEvents && ChannelEvents->Channel_Was_Modified) {
        std::vector<std::int32_t> ids, kinds;
        ChannelEvents->Get_Mods(ids, kinds);
        bool takeChanged = false;
        for (std::int32_t kind : kinds) {
            if (kind == ModType_AudioEffects) ApplySlotEffects();
            if (kind == ModType_Take) takeChanged = true;
        }
        ChannelEvents->Clear_Mods();
        // Cuts the clips of the old take and searches the new one from here. It also notes the
        // list's revision, so the test below does not repeat the search.
        if (takeChanged) SetTimePos(CurTimeBeats);
    }
    // The clips were edited (a clip deleted, moved or added while the song plays):
    // the pending clip is looked for again from here, the sounding ones play on.
    if (ChannelEvents && ChannelEvents->Revision() != SeenRevision) {
        SeenRevision = ChannelEvents->Revision();
        FindPendingFrom(CurTimeBeats);
    }

    // The channel's curves.
    if (PanVolSlot >= 0) {
        const AudioPanVolSlot& slot = AudioPanVolTable[static_cast<std::size_t>(PanVolSlot)];
        // A missing curve yields the current value, which compares as unchanged and is not sent.
        const std::int32_t pan = slot.PanCurve ? PanPercent(slot.PanCurve->Play_GetValue_At_TimePos(CurTimeBeats))
                                               : CurPan;
        const std::int32_t volume =
            slot.VolumeCurve ? VolumePercent(slot.VolumeCurve->Play_GetValue_At_TimePos(CurTimeBeats)) : CurVolume;
        // While muted, changes are neither sent nor noted, so the first pass after the mute ends
        // still sees the difference and catches up.
        if (!Muted && (volume != CurVolume || pan != CurPan)) {
            AudioLib::ChannelSetAttributes(PostFXMixStream, AudioLib::kKeepFrequency,
                                           volume != CurVolume ? volume : AudioLib::kKeepVolume,
                                           pan != CurPan ? pan : AudioLib::kKeepPan);
            CurVolume = volume;
            CurPan = pan;
        }
    }

    // The pending clip, when due, starts; the next pass updates the voices.
    if (NextEventI != -1 && CurTimeBeats >= NextStartBeats) {
        if (!PendingStillValid()) {
            // The clip found here starts on the next pass at the earliest; this pass goes on to
            // update the voices.
            FindPendingFrom(CurTimeBeats);
        } else {
            double start = 0.0;
            std::int32_t type = -1, id = 0;
            EventData data;
            ChannelEvents->ReadEvent(NextEventI, start, type, id, data);
            if (CurTimeBeats >= start) {
                // ClipOf cannot give null here, because PendingStillValid has just checked this
                // same event.
                StartClip(CurTimeMS, *ClipOf(data), start, id);
                double next = 0.0;
                NextEventI = FindNextClip(NextEventI, false, next);
                if (NextEventI != -1) {
                    NextEventID = ChannelEvents->GetEvent_ID(NextEventI);
                    NextStartBeats = next;
                }
                // Returns before UpdateVoices, so clips due at the same moment start on successive
                // passes, each at its own offset.
                return true;
            }
        }
    }

    bool sounding = false;
    UpdateVoices(CurTimeMS, sounding);
    // Stays true through a silent gap as long as a later clip is pending.
    return sounding || NextEventI != -1;
}

// The voices keep starting, moving on and ending while muted, so the sound returns at the song's
// current place.
void AudioChannelPlayerClass::SetMuteStatus(bool NewStatus) {
    Muted = NewStatus;
    // The channel's volume stays on PostFXMixStream alone: the mute opens the
    // player's own mixer fully again.
    if (MixStream != 0)
        AudioLib::ChannelSetAttributes(MixStream, AudioLib::kKeepFrequency, Muted ? 0 : 100, AudioLib::kKeepPan);
}

}  // namespace mvr
