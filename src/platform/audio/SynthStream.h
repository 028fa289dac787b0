#pragma once
// A SoundFont synthesizer stream: one FluidSynth synthesizer of its own (so that
// streams render independently, on whatever thread pulls them), playing fonts
// that are read once and shared by all streams (SoundFontData).
//
// Events reach the stream through a lock-free queue, stamped with the frame at
// which they sound; the renderer sorts them into a pending list and splits its
// rendering at their frames. FluidSynth renders in blocks of 64 frames and takes
// events only between blocks. While nothing sounds the renderer starts the next
// block at an event's own frame, so that event sounds exactly on its frame. While
// voices sound, a note due inside the next block starts at the block's boundary
// and its voices first play the silence kept before their samples up to the
// note's frame (SoundFontData::NoteOn), so it too sounds on its frame; the events
// before it take effect with it, and any other event at the boundary nearest to
// its frame, at most 32 frames (0.73 ms at 44.1 kHz) early or late. Events are
// queued ahead of their frames, so the renderer knows an event before the
// boundary it starts at.
//
// Threads. Only the thread that renders the stream (holding its render lock)
// calls FluidSynth on its synthesizer. A new font list is built whole by the API
// on its own thread and offered through one atomic pointer; the renderer takes it
// over between two blocks, after the events queued before it. The list it
// replaces stays with the renderer until no voice can still read its samples,
// and then goes to the engine's I/O thread to be freed, so the renderer never
// waits, allocates or frees. A new synthesizer (Renew) is made by the API too,
// and put in place while the API holds the render lock (a device pulling the
// stream then leaves it out for that block: what sounded stops anyway).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/EngineCore.h"
#include "platform/audio/EventQueue.h"
#include "platform/audio/SoundFontData.h"

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_sfont_t fluid_sfont_t;
typedef struct _fluid_preset_t fluid_preset_t;

namespace mvr::audio::core {

class SynthStream;

// A loaded font: a handle on shared font data.
class FontObject final : public Object {
public:
    FontObject(std::shared_ptr<SoundFontData> data, std::string path)
        : Object(ObjectKind::Font), data(std::move(data)), path(std::move(path)) {}
    std::shared_ptr<SoundFontData> data;
    std::string path;
    std::vector<SynthStream*> users;  // streams whose font list names it (under the API lock)
};

// A preset of a font as a stream's synthesizer starts it.
struct PresetRef {
    const SoundFontData* data;
    int index;        // into data->Presets()
    double rate;      // the synthesizer's sample rate
    const int* lead;  // the stream's lead for the note being started (SoundFontData::NoteOn)
    // Whether the stream renders offline now: a note then waits for samples still being read.
    const bool* offline;
};

// A font list as one stream's synthesizer plays it: for each entry the font's
// data (kept alive by the list) and FluidSynth presets that start voices from it.
struct FontList final : Retired {
    struct Entry {
        std::shared_ptr<const SoundFontData> data;
        int preset = -1;
        int bank = 0;
        std::vector<fluid_preset_t*> presets;  // parallel to data->Presets()
        std::vector<PresetRef> refs;
    };
    ~FontList() override;
    std::vector<Entry> entries;
    std::uint32_t generation = 0;
    bool silence = false;       // stop every voice when it is taken over (a font was freed)
    FontList* next = nullptr;   // the renderer's chain of replaced lists
};

struct TimedEvent {
    std::int64_t frame = 0;
    SynthEvent event;
    std::uint32_t fontGeneration = 0;  // the newest font list offered when the event was queued
};

class SynthStream final : public Channel {
public:
    // nullptr when FluidSynth cannot make a synthesizer.
    static std::unique_ptr<SynthStream> Create(int midiChannels, std::uint32_t rate, std::uint32_t flags, int voices);
    // A stream whose synthesizer Build makes later (on another thread): until
    // then a live pull hears silence and its events wait, and an offline pull
    // waits for the synthesizer.
    static std::unique_ptr<SynthStream> CreateUnbuilt(int midiChannels, std::uint32_t rate, std::uint32_t flags);
    // Makes the synthesizer, once; false when FluidSynth cannot (the stream then
    // stays silent).
    bool Build(int voices);
    bool Built() const { return build_.load(std::memory_order_acquire) == kBuilt; }
    // Promises a Build to come: the stream's end waits for it.
    void ClaimBuild() { buildClaimed_.store(true, std::memory_order_release); }
    ~SynthStream() override;

    std::size_t Generate(float* out, std::size_t frames, const RenderContext& ctx) override;

    // Any thread, lock-free.
    bool Queue(std::int64_t frame, const SynthEvent& e) {
        return queue_.Push(TimedEvent{frame, e, offeredGeneration_.load(std::memory_order_acquire)});
    }
    std::int64_t RenderedFrames() const { return rendered_.load(std::memory_order_acquire); }
    // Whether events or a font list wait to be taken.
    bool MaybeWaiting() const { return queue_.MaybeNonEmpty() || offered_.load(std::memory_order_acquire) != nullptr; }
    std::int64_t LastPullUs() const { return lastPullUs_.load(std::memory_order_relaxed); }
    // Voices sounding after the last block rendered.
    int ActiveVoices() const { return activeVoices_.load(std::memory_order_acquire); }
    int MidiChannels() const { return static_cast<int>(channels_.size()); }

    // Under the render lock: applies every queued event that is due now, as if a
    // block started now (for a stream that nothing pulls).
    void ApplyDue(std::int64_t engineFrameNow);

    // Under the API lock. Offers a new font list; `silence` stops every voice when
    // the renderer takes it over.
    void SetFonts(const std::vector<std::pair<FontObject*, FontEntry>>& entries, bool silence = false);
    // Takes a font out of the list (the font is being freed) and silences the stream.
    void DropFont(FontObject* font);
    // Under the API lock. Starts the stream over on a new synthesizer, whose voices
    // have never sounded: FluidSynth keeps in each of its voices the gains of the
    // last note it played, and a note started on that voice fades from them to its
    // own over its first block, so the same notes start a little differently after
    // other notes. The channels keep their kinds, programs, controllers, pitch
    // wheels and tunings; what sounds stops. Waits for the stream's renderer;
    // false when FluidSynth cannot make a synthesizer (the stream then plays on as
    // it was).
    bool Renew();
    // The fonts the list names.
    std::vector<FontObject*> FontsListed() const;

private:
    SynthStream(int midiChannels, std::uint32_t rate, std::uint32_t flags);

    struct MidiState {
        int bank = 0;
        int program = 0;
        bool drums = false;
        fluid_preset_t* selected = nullptr;  // what the channel plays now
        bool nrpn = false;                   // a non-registered parameter is selected
        int rpnCoarse = 127, rpnFine = 127;  // the registered parameter selected (127: none)
    };

    // A router font that answers for this stream, and a synthesizer with this
    // stream's settings that has it as its one font (false, nothing made, when
    // FluidSynth cannot make one).
    fluid_sfont_t* NewRouter();
    bool MakeSynth(int voices, fluid_sfont_t* router, fluid_settings_t*& settings, fluid_synth_t*& synth,
                   int& routerId) const;
    // A font list of `entries` whose presets belong to `router`.
    std::unique_ptr<FontList> BuildList(const std::vector<std::pair<FontObject*, FontEntry>>& entries,
                                        fluid_sfont_t* router) const;
    // Gives the channels of `to` the kinds, controllers, pitch wheels and tunings
    // of those of `from` (their programs are chosen by Resolve).
    void CarryChannels(fluid_synth_t* from, fluid_synth_t* to) const;

    void Drain(std::int64_t start);
    // `lead`: frames after the block's start at which a note-on is due.
    void Apply(const TimedEvent& t, int lead = 0);
    // Applies the first pending event and takes it off the list.
    void ApplyFirstPending(int lead = 0);
    void Resolve(int chan, bool force);
    void RenderSynth(float* out, std::size_t frames);
    // Takes over the offered font list, if any.
    void TakeOfferedFonts();
    // Plays `list` in place of the current list, which joins the replaced ones.
    void Play(FontList* list);
    // Hands replaced font lists to the I/O thread once no voice can read them.
    void RetireReplacedFonts();
    void PublishVoices();

    friend struct RouterCallbacks;

    // Whether the synthesizer is made yet; Build's end wakes the waiters.
    static constexpr int kUnbuilt = 0, kBuilt = 1, kFailed = 2;
    bool BuildSynth(int voices);
    void WaitForBuild();
    std::atomic<int> build_{kUnbuilt};
    std::atomic<bool> buildClaimed_{false};

    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    // The one FluidSynth font of the synthesizer: it hands out the list's presets.
    fluid_sfont_t* router_ = nullptr;
    int routerId_ = -1;
    MpscQueue<TimedEvent> queue_;
    // Due events sorted by frame (stable), a ring of fixed capacity.
    std::vector<TimedEvent> pending_;
    std::size_t pendingHead_ = 0, pendingCount_ = 0;
    std::vector<MidiState> channels_;
    std::atomic<std::int64_t> rendered_{0};
    std::atomic<std::int64_t> lastPullUs_{0};
    std::atomic<int> activeVoices_{0};
    bool lastPullRealtime_ = false;
    std::size_t buffered_ = 0;  // frames FluidSynth has rendered but not yet handed out (0..63)
    bool silent_ = false;
    int noteLead_ = 0;  // read by the presets while Apply starts a note
    bool renderingOffline_ = false;  // during an offline Generate (read by the presets too)

    // Font lists. Offered by the API, taken by the renderer.
    std::atomic<FontList*> offered_{nullptr};
    std::atomic<std::uint32_t> offeredGeneration_{0};
    // The renderer's: the list played, the lists it replaced, the preset a
    // program selection asks the router for.
    FontList* current_ = nullptr;
    std::uint32_t currentGeneration_ = 0;
    FontList* replaced_ = nullptr;
    fluid_preset_t* selecting_ = nullptr;
    // The API's (under its lock): what the list names, the last generation offered.
    std::vector<std::pair<FontObject*, FontEntry>> listed_;
    std::uint32_t lastGeneration_ = 0;
};

}  // namespace mvr::audio::core
