// Recording devices through RtAudio (PulseAudio's, then ALSA's input devices),
// with the inputs of an ALSA sound card read and switched through its mixer: an
// enumerated capture source gives its items (one of them on), otherwise every
// element with a capture switch is an input. A device without a card (the sound
// server, ALSA's "default") has one input, which is on. The same device numbers
// open capture streams: 16-bit input whose callback fills the stream's ring.

#include <alsa/asoundlib.h>
#include <rtaudio/RtAudio.h>

#include <cstdlib>
#include <future>
#include <map>
#include <new>
#include <mutex>
#include <optional>
#include <system_error>

#include "platform/audio/CaptureStream.h"
#include "platform/audio/RecordingDevices.h"
#include "platform/audio/RtAudioDevices.h"

namespace mvr::audio {

namespace {

struct FoundInput {
    RtAudio::Api api = RtAudio::UNSPECIFIED;
    unsigned int id = 0;  // RtAudio's device number in its sound system
    std::string name;     // as RtAudio describes it
    std::string ownName;  // as its sound system knows it: "hw:<card>,<device>" for an ALSA card's
    int card = -1;        // the ALSA card number, -1 for none
    RecordingFormats formats;
};

struct AlsaCard {
    int index = -1;
    std::string name;  // the card's name, as devices of RtAudio are named after it
    std::string id;    // the card's short id
};

// The system's ALSA cards, in its order.
std::vector<AlsaCard> ListAlsaCards() {
    std::vector<AlsaCard> out;
    for (int c = -1; snd_card_next(&c) == 0 && c >= 0;) {
        AlsaCard card;
        card.index = c;
        char* name = nullptr;
        if (snd_card_get_name(c, &name) == 0 && name) card.name = name;
        std::free(name);
        snd_ctl_t* ctl = nullptr;
        const std::string hw = "hw:" + std::to_string(c);
        if (snd_ctl_open(&ctl, hw.c_str(), 0) == 0) {
            snd_ctl_card_info_t* info = nullptr;
            if (snd_ctl_card_info_malloc(&info) == 0) {
                if (snd_ctl_card_info(ctl, info) == 0)
                    if (const char* id = snd_ctl_card_info_get_id(info)) card.id = id;
                snd_ctl_card_info_free(info);
            }
            snd_ctl_close(ctl);
        }
        out.push_back(std::move(card));
    }
    return out;
}

// The card of each ALSA device named "hw:<card>,<device>" and its own name
// "hw:<number>,<device>". <card> is a card's name, id or number. Cards of one
// model share their name: RtAudio lists the cards in the system's order, so the
// k-th device of a name is on the k-th card of that name.
void NameCards(std::vector<FoundInput>& found) {
    std::optional<std::vector<AlsaCard>> cards;  // read at the first ALSA card device
    std::map<std::string, std::size_t> seen;     // the devices of each name so far
    for (FoundInput& f : found) {
        if (f.api != RtAudio::LINUX_ALSA || f.name.rfind("hw:", 0) != 0) continue;
        const std::string::size_type comma = f.name.rfind(',');
        if (comma == std::string::npos || comma <= 3) continue;
        const std::string card = f.name.substr(3, comma - 3);
        const std::size_t before = seen[f.name]++;
        if (!cards) cards = ListAlsaCards();
        std::vector<int> named;
        for (const AlsaCard& c : *cards)
            if (c.name == card || c.id == card) named.push_back(c.index);
        if (named.empty())
            if (const int number = snd_card_get_index(card.c_str()); number >= 0) named.push_back(number);
        if (before >= named.size()) continue;
        f.card = named[before];
        f.ownName = "hw:" + std::to_string(f.card) + f.name.substr(comma);
    }
}

std::vector<FoundInput> ProbeInputs() {
    std::vector<FoundInput> out;
    ForEachRtAudioDevice([&](RtAudio::Api api, unsigned int id, const RtAudio::DeviceInfo& info) {
        if (info.inputChannels < 1) return;
        FoundInput f;
        f.api = api;
        f.id = id;
        f.name = info.name;
        f.ownName = RtAudio::getApiDisplayName(api) + " " + std::to_string(id);
        for (unsigned int rate : info.sampleRates) f.formats.rates.push_back(rate);
        // RtAudio converts any sample format; a native 16-bit format is asked
        // for all the same, as the device's own word.
        f.formats.sixteenBit = (info.nativeFormats & RTAUDIO_SINT16) != 0;
        f.formats.channels = info.inputChannels;
        out.push_back(std::move(f));
    });
    NameCards(out);
    return out;
}

// One input of a card's mixer: an item of the enumerated capture source, or an
// element with a capture switch.
struct MixerInput {
    snd_mixer_elem_t* elem = nullptr;
    int item = -1;  // the enumerated item; -1: the element's capture switch
    RecordingInput input;
};

class CardSession final : public RecordingSession {
public:
    CardSession(RecordingFormats formats, snd_mixer_t* mixer) : formats_(std::move(formats)), mixer_(mixer) {
        if (mixer_) ReadInputs();
        if (inputs_.empty()) inputs_.push_back(MixerInput{nullptr, -1, RecordingInput{"Input", true}});
    }
    ~CardSession() override {
        if (mixer_) snd_mixer_close(mixer_);
    }

    std::optional<RecordingFormats> Formats() override { return formats_; }

    std::optional<RecordingInput> Input(int k) override {
        if (k < 0 || static_cast<std::size_t>(k) >= inputs_.size()) return std::nullopt;
        return inputs_[static_cast<std::size_t>(k)].input;
    }

    bool SwitchInputOn(int k) override {
        if (k < 0 || static_cast<std::size_t>(k) >= inputs_.size()) return false;
        const MixerInput& in = inputs_[static_cast<std::size_t>(k)];
        if (!in.elem) return true;  // the one input is always on
        if (in.item >= 0) {
            bool any = false;
            for (int ch = 0; ch <= SND_MIXER_SCHN_LAST; ++ch) {
                const auto channel = static_cast<snd_mixer_selem_channel_id_t>(ch);
                unsigned int current = 0;
                if (snd_mixer_selem_get_enum_item(in.elem, channel, &current) < 0) continue;
                any = snd_mixer_selem_set_enum_item(in.elem, channel, static_cast<unsigned int>(in.item)) == 0 || any;
            }
            return any;
        }
        return snd_mixer_selem_set_capture_switch_all(in.elem, 1) == 0;
    }

private:
    void ReadInputs() {
        // An enumerated capture source names the inputs the card records from.
        for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer_); e; e = snd_mixer_elem_next(e)) {
            if (!snd_mixer_selem_is_active(e) || !snd_mixer_selem_is_enumerated(e) ||
                !snd_mixer_selem_is_enum_capture(e))
                continue;
            unsigned int current = 0;
            const bool known = snd_mixer_selem_get_enum_item(e, SND_MIXER_SCHN_FRONT_LEFT, &current) == 0;
            const int items = snd_mixer_selem_get_enum_items(e);
            for (int i = 0; i < items; ++i) {
                char name[128] = {};
                if (snd_mixer_selem_get_enum_item_name(e, static_cast<unsigned int>(i), sizeof name - 1, name) < 0)
                    break;
                inputs_.push_back(MixerInput{e, i, RecordingInput{name, known && current == static_cast<unsigned int>(i)}});
            }
            if (!inputs_.empty()) return;
        }
        for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer_); e; e = snd_mixer_elem_next(e)) {
            if (!snd_mixer_selem_is_active(e) || !snd_mixer_selem_has_capture_switch(e)) continue;
            int on = 0;
            snd_mixer_selem_get_capture_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &on);
            inputs_.push_back(MixerInput{e, -1, RecordingInput{snd_mixer_selem_get_name(e), on != 0}});
        }
    }

    RecordingFormats formats_;
    snd_mixer_t* mixer_;
    std::vector<MixerInput> inputs_;
};

// The mixer of a card, loaded; nullptr when it has none.
snd_mixer_t* OpenMixer(int card) {
    if (card < 0) return nullptr;
    snd_mixer_t* mixer = nullptr;
    if (snd_mixer_open(&mixer, 0) < 0) return nullptr;
    const std::string hw = "hw:" + std::to_string(card);
    if (snd_mixer_attach(mixer, hw.c_str()) < 0 || snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 ||
        snd_mixer_load(mixer) < 0) {
        snd_mixer_close(mixer);
        return nullptr;
    }
    return mixer;
}

// An input stream opened paused; its callback only copies into the ring.
class RtAudioCapture final : public CaptureStream {
public:
    RtAudioCapture(std::unique_ptr<CaptureRing> ring, RtAudio::Api api)
        : ring_(std::move(ring)), rt_(std::make_unique<RtAudio>(api)) {
        rt_->showWarnings(false);
    }
    ~RtAudioCapture() override {
        try {
            if (rt_->isStreamRunning()) rt_->stopStream();
            if (rt_->isStreamOpen()) rt_->closeStream();
        } catch (const RtAudioError&) {
        }
    }

    // Throws RtAudioError.
    void Open(unsigned int id) {
        RtAudio::StreamParameters params;
        params.deviceId = id;
        params.nChannels = static_cast<unsigned int>(ring_->Channels());
        RtAudio::StreamOptions options;
        options.streamName = "Melvora recording";
        unsigned int frames = kCallbackFrames;
        rt_->openStream(nullptr, &params, RTAUDIO_SINT16, kCaptureRate, &frames, &RtAudioCapture::Callback, this,
                        &options);
    }

    bool Start(ErrorCode& error) override {
        try {
            if (!rt_->isStreamRunning()) rt_->startStream();
            return true;
        } catch (const RtAudioError&) {
            error = ErrorCode::Driver;
            return false;
        }
    }
    void Stop() override {
        try {
            if (rt_->isStreamRunning()) rt_->stopStream();
        } catch (const RtAudioError&) {
        }
    }
    std::size_t BytesAvailable() const override { return ring_->AvailableBytes(); }
    std::size_t Take(void* into, std::size_t bytes) override { return ring_->Read(into, bytes); }
    std::uint64_t DroppedBytes() const override { return ring_->DroppedFrames() * ring_->FrameBytes(); }
    int Channels() const override { return ring_->Channels(); }

private:
    static constexpr unsigned int kCallbackFrames = 512;

    static int Callback(void*, void* in, unsigned int frames, double, RtAudioStreamStatus, void* user) {
        if (in) static_cast<RtAudioCapture*>(user)->ring_->Write(static_cast<const std::int16_t*>(in), frames);
        return 0;
    }

    std::unique_ptr<CaptureRing> ring_;
    std::unique_ptr<RtAudio> rt_;
};

ErrorCode CaptureErrorOf(const RtAudioError& e) {
    switch (e.getType()) {
        case RtAudioError::INVALID_DEVICE:
        case RtAudioError::NO_DEVICES_FOUND: return ErrorCode::NoDevice;
        case RtAudioError::INVALID_PARAMETER: return ErrorCode::BadFormat;
        case RtAudioError::MEMORY_ERROR: return ErrorCode::OutOfMemory;
        default: return ErrorCode::Driver;
    }
}

class RtAudioRecording final : public RecordingSystem, public CaptureSystem {
public:
    std::optional<std::string> DeviceDescription(int device) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Each listing from the first device on sees the devices as they are now.
        Found(device == 0);
        if (device < 0 || static_cast<std::size_t>(device) >= found_.size()) return std::nullopt;
        return found_[static_cast<std::size_t>(device)].name;
    }

    std::string DeviceName(int device) override {
        std::lock_guard<std::mutex> lock(mutex_);
        Found(false);
        if (device < 0 || static_cast<std::size_t>(device) >= found_.size()) return {};
        return found_[static_cast<std::size_t>(device)].ownName;
    }

    std::unique_ptr<RecordingSession> Open(int device) override {
        FoundInput f;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            Found(false);
            if (device < 0 || static_cast<std::size_t>(device) >= found_.size()) return nullptr;
            f = found_[static_cast<std::size_t>(device)];
        }
        return std::make_unique<CardSession>(f.formats, OpenMixer(f.card));
    }

    std::unique_ptr<CaptureStream> OpenCapture(int device, int channels, ErrorCode& error) override {
        if (channels != 1 && channels != 2) {
            error = ErrorCode::BadFormat;
            return nullptr;
        }
        FoundInput f;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            Found(false);
            if (device < 0 || static_cast<std::size_t>(device) >= found_.size()) {
                error = ErrorCode::NoDevice;
                return nullptr;
            }
            f = found_[static_cast<std::size_t>(device)];
        }
        std::unique_ptr<CaptureRing> ring;
        try {
            ring = std::make_unique<CaptureRing>(static_cast<std::size_t>(kCaptureRate) * kCaptureRingSeconds, channels);
        } catch (const std::bad_alloc&) {
            error = ErrorCode::OutOfMemory;
            return nullptr;
        }
        try {
            auto stream = std::make_unique<RtAudioCapture>(std::move(ring), f.api);
            stream->Open(f.id);
            return stream;
        } catch (const RtAudioError& e) {
            error = CaptureErrorOf(e);
            return nullptr;
        }
    }

    void Prefetch() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (prefetch_.valid()) return;
        try {
            prefetch_ = std::async(std::launch::async, ProbeInputs);
        } catch (const std::system_error&) {
            // No thread to spare: the listing reads the devices itself.
        }
    }

private:
    // Under the lock: the devices, read again when `fresh` or never read. A
    // reading the prefetch started is taken first, waiting for it if it runs.
    void Found(bool fresh) {
        if (prefetch_.valid()) found_ = prefetch_.get();
        else if (fresh || found_.empty()) found_ = ProbeInputs();
    }

    std::mutex mutex_;
    std::vector<FoundInput> found_;
    std::future<std::vector<FoundInput>> prefetch_;  // a reading not taken yet
};

}  // namespace

namespace {
RtAudioRecording& TheSystem() {
    static RtAudioRecording system;
    return system;
}
}  // namespace

RecordingSystem& SystemRecording() { return TheSystem(); }
void PrefetchRecordingDevices() { TheSystem().Prefetch(); }
CaptureSystem& SystemCapture() { return TheSystem(); }

}  // namespace mvr::audio
