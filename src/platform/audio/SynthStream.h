#pragma once
// A SoundFont synthesizer stream: one FluidSynth synthesizer of its own (so that
// streams render independently, on whatever thread pulls them), playing fonts
// that are read once and shared by all streams (SoundFontData).
//
// Events reach the stream through a lock-free queue, stamped with the frame at
// which they sound; the renderer sorts them into a pending list and splits its
// rendering at their frames. FluidSynth renders in blocks of 64 frames and takes
// events only between blocks. While nothing sounds the renderer starts the next
// block at an event's own frame, so that event sounds exactly on its frame; while
// voices sound, an event takes effect at the block boundary nearest to its frame,
// at most 32 frames (0.73 ms at 44.1 kHz) early or late. Events are queued ahead
// of their frames, so the renderer knows an event before the boundary it starts at.
//
// FluidSynth calls on a stream's synthesizer are made only under the stream's
// render lock: by the renderer, or by the API and the I/O thread, which then act
// as the stream's consumer.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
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
    std::vector<SynthStream*> users;  // streams that hold this font (under the API lock)
};

struct TimedEvent {
    std::int64_t frame = 0;
    SynthEvent event;
};

class SynthStream final : public Channel {
public:
    // nullptr when FluidSynth cannot make a synthesizer.
    static std::unique_ptr<SynthStream> Create(int midiChannels, std::uint32_t rate, std::uint32_t flags, int voices);
    ~SynthStream() override;

    std::size_t Generate(float* out, std::size_t frames, const RenderContext& ctx) override;

    // Any thread, lock-free.
    bool Queue(std::int64_t frame, const SynthEvent& e) { return queue_.Push(TimedEvent{frame, e}); }
    std::int64_t RenderedFrames() const { return rendered_.load(std::memory_order_acquire); }
    bool MaybeWaiting() const { return queue_.MaybeNonEmpty(); }
    std::int64_t LastPullUs() const { return lastPullUs_.load(std::memory_order_relaxed); }

    // Under renderLock (and the API lock for the font calls).
    // Applies every queued event that is due now, as if a block started now.
    void ApplyDue(std::int64_t engineFrameNow);
    void SetFonts(const std::vector<std::pair<FontObject*, FontEntry>>& entries);
    void DropFont(FontObject* font);
    int ActiveVoices() const;
    int MidiChannels() const { return static_cast<int>(channels_.size()); }
    // The fonts this stream's synthesizer holds (under the API lock).
    std::vector<FontObject*> FontsHeld() const;

private:
    SynthStream(int midiChannels, std::uint32_t rate, std::uint32_t flags);

    struct Proxy;  // a font as this stream's synthesizer sees it
    struct ListEntry {
        FontObject* font;
        Proxy* proxy;
        int preset;
        int bank;
    };
    struct MidiState {
        int bank = 0;
        int program = 0;
        bool drums = false;
        const Proxy* selProxy = nullptr;  // what the channel plays now
        int selIndex = -1;
    };

    Proxy* ProxyFor(FontObject* font);
    void FreeProxy(Proxy* p);
    void Drain(std::int64_t start);
    void Apply(const SynthEvent& e);
    void Resolve(int chan, bool force);
    void RenderSynth(float* out, std::size_t frames);

    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    MpscQueue<TimedEvent> queue_;
    // Due events sorted by frame (stable), a ring of fixed capacity.
    std::vector<TimedEvent> pending_;
    std::size_t pendingHead_ = 0, pendingCount_ = 0;
    std::vector<MidiState> channels_;
    std::vector<ListEntry> fonts_;
    std::vector<Proxy*> proxies_;
    std::atomic<std::int64_t> rendered_{0};
    std::atomic<std::int64_t> lastPullUs_{0};
    bool lastPullRealtime_ = false;
    std::size_t buffered_ = 0;  // frames FluidSynth has rendered but not yet handed out (0..63)
    bool silent_ = false;

    friend struct ProxyCallbacks;
};

}  // namespace mvr::audio::core
