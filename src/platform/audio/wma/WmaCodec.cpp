// The WMA codec module: FFmpeg's Windows Media Audio 2 encoder writing into an
// ASF file. The 16-bit interleaved samples it is handed are gathered into the
// codec's frames (planar floats) and encoded as each frame fills.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/audio/wma/WmaCodec.h"

// C linkage keeps the names unmangled, and default visibility exports them even if the module is
// built with hidden symbols.
#define MVRWMA_EXPORT extern "C" __attribute__((visibility("default")))

// One file being encoded: Open once, Write any number of times, then Finish. `failed_` and
// `finished_` are never reset, so after an error or the end, every further Write is refused.
struct MvrWmaEncoder {
    ~MvrWmaEncoder() { Close(); }

    // Returns at the first failure without cleaning up; whatever exists by then is released by
    // Close through the destructor. The encoder is looked up before the arguments are checked, so
    // a missing codec is the result reported first.
    int Open(const char* path, std::uint32_t rate, std::uint32_t chans, std::uint32_t bitrate) {
        chans_ = chans;
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
        if (codec == nullptr) return kMvrWmaNoCodec;
        if (chans < 1 || chans > 2 || rate == 0 || bitrate == 0) return kMvrWmaNotAvailable;

        // The container is named outright, so the extension of `path` does not influence it.
        if (avformat_alloc_output_context2(&format_, nullptr, "asf", nullptr) < 0 || format_ == nullptr)
            return kMvrWmaNoCodec;
        codecContext_ = avcodec_alloc_context3(codec);
        if (codecContext_ == nullptr) return kMvrWmaOutOfMemory;
        codecContext_->sample_fmt = AV_SAMPLE_FMT_FLTP;
        codecContext_->sample_rate = static_cast<int>(rate);
        codecContext_->bit_rate = static_cast<std::int64_t>(bitrate);
        av_channel_layout_default(&codecContext_->ch_layout, static_cast<int>(chans));
        // Must be set before the codec is opened: it makes the encoder put its setup data into the
        // context, where the container header can pick it up.
        if (format_->oformat->flags & AVFMT_GLOBALHEADER) codecContext_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(codecContext_, codec, nullptr) < 0) return kMvrWmaNotAvailable;

        stream_ = avformat_new_stream(format_, nullptr);
        if (stream_ == nullptr) return kMvrWmaOutOfMemory;
        stream_->time_base = AVRational{1, static_cast<int>(rate)};
        // Comes after avcodec_open2, which fills in values that the stream description has to
        // carry.
        if (avcodec_parameters_from_context(stream_->codecpar, codecContext_) < 0) return kMvrWmaOutOfMemory;
        if (avio_open(&format_->pb, path, AVIO_FLAG_WRITE) < 0) return kMvrWmaFileCreate;
        if (avformat_write_header(format_, nullptr) < 0) return kMvrWmaFileCreate;

        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (frame_ == nullptr || packet_ == nullptr) return kMvrWmaOutOfMemory;
        // A frame size of 0 means that the codec accepts any length; 2048 samples are then
        // gathered per frame.
        frameSamples_ = codecContext_->frame_size > 0 ? codecContext_->frame_size : 2048;
        frame_->format = codecContext_->sample_fmt;
        frame_->nb_samples = frameSamples_;
        frame_->sample_rate = codecContext_->sample_rate;
        if (av_channel_layout_copy(&frame_->ch_layout, &codecContext_->ch_layout) < 0) return kMvrWmaOutOfMemory;
        // Allocates by the format, sample count and channel layout, so those three have to be set
        // beforehand.
        if (av_frame_get_buffer(frame_, 0) < 0) return kMvrWmaOutOfMemory;
        return kMvrWmaOk;
    }

    // What the codec reports as its own delay.
    int Delay() const { return codecContext_ != nullptr ? std::max(0, codecContext_->initial_padding) : 0; }

    // Takes any number of frames per call. Samples that do not fill a codec frame stay in `frame_`
    // for the next Write or for Finish.
    bool Write(const std::int16_t* s, std::size_t frames) {
        if (failed_ || finished_) return false;
        for (std::size_t i = 0; i < frames && !failed_; ++i) {
            // The encoder may still hold a reference to the buffers of the frame sent last. Asking
            // at the start of each new frame gives us buffers of our own before anything is
            // overwritten.
            if (filled_ == 0 && av_frame_make_writable(frame_) < 0) {
                failed_ = true;
                break;
            }
            // Splits the interleaved samples into one plane per channel and scales them: -32768
            // becomes -1.0 and 32767 just under 1.0.
            for (std::uint32_t c = 0; c < chans_; ++c)
                reinterpret_cast<float*>(frame_->data[c])[filled_] = s[i * chans_ + c] / 32768.0f;
            // SendFrame sets `filled_` back to 0, so the loop carries on with an empty frame.
            if (++filled_ == frameSamples_) SendFrame(frameSamples_);
        }
        return !failed_;
    }

    // A second call does no work and repeats the first one's outcome. Whatever that outcome, the
    // file and the codec are closed afterwards.
    bool Finish() {
        if (finished_) return !failed_;
        finished_ = true;
        if (!failed_ && filled_ > 0) {
            // The codec takes whole frames: the last is filled up with silence.
            for (std::uint32_t c = 0; c < chans_; ++c)
                for (int i = filled_; i < frameSamples_; ++i) reinterpret_cast<float*>(frame_->data[c])[i] = 0.0f;
            // With frames of 2048, an input of 5000 samples leaves 904 for this last one, which
            // gets 1144 zeros. The frame is already writable here, as Write saw to that with its
            // first sample.
            SendFrame(frameSamples_);
        }
        // Packets the encoder is still holding come out only once it is told of the end, and they
        // must reach the file before the trailer.
        if (!failed_) Drain(nullptr);
        if (!failed_ && av_write_trailer(format_) < 0) failed_ = true;
        Close();
        return !failed_;
    }

private:
    void SendFrame(int samples) {
        frame_->nb_samples = samples;
        // Timestamps count samples per channel from the start of the file, padding included.
        frame_->pts = pts_;
        pts_ += samples;
        filled_ = 0;
        Drain(frame_);
    }

    // Hands a frame (nullptr: the end) to the codec and writes what comes out.
    void Drain(AVFrame* frame) {
        // Every earlier call has emptied the encoder down to EAGAIN, so it has room for this
        // frame.
        if (avcodec_send_frame(codecContext_, frame) < 0) {
            failed_ = true;
            return;
        }
        // One frame may yield no packet or several. EAGAIN means that the codec wants more input,
        // and AVERROR_EOF that the final flush is complete.
        for (;;) {
            const int got = avcodec_receive_packet(codecContext_, packet_);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
            if (got < 0) {
                failed_ = true;
                return;
            }
            // Writing the header may replace the time base asked for in Open, so the stream's
            // current one is used.
            av_packet_rescale_ts(packet_, codecContext_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            if (av_interleaved_write_frame(format_, packet_) < 0) failed_ = true;
            av_packet_unref(packet_);
            if (failed_) return;
        }
    }

    // Runs again from the destructor after Finish; the pointers are null by then and nothing
    // happens. The file is closed first because its handle is reached through `format_`.
    void Close() {
        if (format_ != nullptr && format_->pb != nullptr) avio_closep(&format_->pb);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codecContext_);
        avformat_free_context(format_);
        // avformat_free_context takes the pointer by value and cannot clear it, unlike the calls
        // above. `stream_` belongs to the format context and is gone with it.
        format_ = nullptr;
        stream_ = nullptr;
    }

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codecContext_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::uint32_t chans_ = 2;
    int frameSamples_ = 2048;
    int filled_ = 0;
    std::int64_t pts_ = 0;
    bool failed_ = false;
    bool finished_ = false;
};

MVRWMA_EXPORT int mvrwma_Available() { return avcodec_find_encoder(AV_CODEC_ID_WMAV2) != nullptr ? 1 : 0; }

// The caller owns the returned encoder and hands it to mvrwma_Free, also after mvrwma_Finish. On
// failure it gets null, with the reason in `result` if that was given.
MVRWMA_EXPORT MvrWmaEncoder* mvrwma_Open(const char* path, std::uint32_t rate, std::uint32_t chans,
                                         std::uint32_t bitrate, int* result) {
    // With nothrow, a failed allocation becomes a result code and not an exception crossing the C
    // interface.
    auto* encoder = new (std::nothrow) MvrWmaEncoder();
    int why = encoder == nullptr ? kMvrWmaOutOfMemory : encoder->Open(path, rate, chans, bitrate);
    if (why != kMvrWmaOk) {
        delete encoder;
        encoder = nullptr;
    }
    if (result != nullptr) *result = why;
    return encoder;
}

MVRWMA_EXPORT int mvrwma_Write(MvrWmaEncoder* encoder, const std::int16_t* samples, std::size_t frames) {
    return encoder != nullptr && encoder->Write(samples, frames) ? 1 : 0;
}

// Has to be asked before mvrwma_Finish, which frees the codec context; from then on the answer is
// 0.
MVRWMA_EXPORT int mvrwma_Delay(MvrWmaEncoder* encoder) { return encoder != nullptr ? encoder->Delay() : 0; }

MVRWMA_EXPORT int mvrwma_Finish(MvrWmaEncoder* encoder) { return encoder != nullptr && encoder->Finish() ? 1 : 0; }

// Without a preceding mvrwma_Finish the file is closed with neither the buffered samples nor the
// trailer written.
MVRWMA_EXPORT void mvrwma_Free(MvrWmaEncoder* encoder) { delete encoder; }

// ---- Decoding ---------------------------------------------------------------------

namespace {

// An ASF file can carry audio of other codecs; streams of those are passed over.
bool IsWmaCodec(AVCodecID id) {
    return id == AV_CODEC_ID_WMAV1 || id == AV_CODEC_ID_WMAV2 || id == AV_CODEC_ID_WMAPRO ||
           id == AV_CODEC_ID_WMALOSSLESS || id == AV_CODEC_ID_WMAVOICE;
}

// FFmpeg expects the end as AVERROR_EOF, not as a count of 0. A negative result from the source is
// reported as the end too.
int ReadSource(void* opaque, std::uint8_t* buffer, int size) {
    const auto* source = static_cast<const MvrWmaSource*>(opaque);
    const int got = source->read(source->user, buffer, size);
    return got > 0 ? got : AVERROR_EOF;
}

std::int64_t SeekSource(void* opaque, std::int64_t offset, int whence) {
    const auto* source = static_cast<const MvrWmaSource*>(opaque);
    // FFmpeg asks for the total size through the seek callback; nothing may move in that case.
    if (whence & AVSEEK_SIZE) return source->size(source->user);
    // AVSEEK_FORCE is a flag added to `whence`; without it the source sees only the plain origin.
    return source->seek(source->user, offset, whence & ~AVSEEK_FORCE);
}

}  // namespace

// One WMA stream decoded to interleaved 16-bit samples at its own rate and channel count. Read
// pulls from `pending_`, Decode refills that, and SendPacket feeds the codec from the file.
struct MvrWmaDecoder {
    ~MvrWmaDecoder() {
        swr_free(&swr_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
        // Leaves `io_` alone because of the custom I/O flag, so it is released separately, after
        // the format context that uses it.
        avformat_close_input(&format_);
        // FFmpeg may have replaced the buffer since Open, so the one to free is the one the
        // context holds now.
        if (io_ != nullptr) av_freep(&io_->buffer);
        avio_context_free(&io_);
    }

    bool Open(const MvrWmaSource& source) {
        // Our own copy, as `io_` keeps its address for the callbacks. The caller's struct may go
        // after Open, but what `user` points to must last as long as the decoder reads; the
        // decoder itself must not be moved.
        source_ = source;
        constexpr int kIoBytes = 32768;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBytes));
        if (buffer == nullptr) return false;
        io_ = avio_alloc_context(buffer, kIoBytes, 0, &source_, ReadSource, nullptr, SeekSource);
        if (io_ == nullptr) {
            // No context has taken over the buffer yet, so the destructor could not find it.
            av_free(buffer);
            return false;
        }
        format_ = avformat_alloc_context();
        if (format_ == nullptr) return false;
        format_->pb = io_;
        format_->flags |= AVFMT_FLAG_CUSTOM_IO;
        const AVInputFormat* asf = av_find_input_format("asf");
        if (asf == nullptr || avformat_open_input(&format_, nullptr, asf, nullptr) < 0) return false;  // frees format_
        for (unsigned i = 0; i < format_->nb_streams; ++i) {
            const AVCodecParameters* par = format_->streams[i]->codecpar;
            if (par->codec_type == AVMEDIA_TYPE_AUDIO && IsWmaCodec(par->codec_id)) {
                stream_ = static_cast<int>(i);
                break;
            }
        }
        if (stream_ < 0) return false;
        const AVStream* st = format_->streams[stream_];
        const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
        if (codec == nullptr) return false;
        codec_ = avcodec_alloc_context3(codec);
        if (codec_ == nullptr || avcodec_parameters_to_context(codec_, st->codecpar) < 0) return false;
        if (avcodec_open2(codec_, codec, nullptr) < 0) return false;
        chans_ = codec_->ch_layout.nb_channels;
        rate_ = codec_->sample_rate;
        if (chans_ < 1 || chans_ > 2 || rate_ < 1000 || rate_ > 384000) return false;
        AVChannelLayout in{};
        // An unspecified layout knows only its channel count; the resampler is given the usual
        // mono or stereo layout for it.
        if (codec_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) av_channel_layout_default(&in, chans_);
        else if (av_channel_layout_copy(&in, &codec_->ch_layout) < 0) return false;
        AVChannelLayout out{};
        av_channel_layout_default(&out, chans_);
        // Rate and channel count are equal on both sides, so only the sample format changes, to
        // interleaved 16-bit.
        const int made = swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_S16, rate_, &in, codec_->sample_fmt, rate_, 0,
                                             nullptr);
        // The resampler has its own copies by now. Freeing these before the result is tested
        // covers the failing path as well.
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        if (made < 0 || swr_init(swr_) < 0) return false;
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (frame_ == nullptr || packet_ == nullptr) return false;
        // A duration of 2500 in units of 1/1000 s at 44100 Hz gives 110250 frames. With no known
        // duration `frames_` stays -1.
        if (st->duration > 0 && st->time_base.den > 0)
            frames_ = av_rescale_q(st->duration, st->time_base, AVRational{1, rate_});
        return true;
    }

    // Fills the whole request if it can; a shorter count means the stream has ended, and later
    // calls return 0.
    long long Read(std::int16_t* out, std::size_t frames) {
        std::size_t done = 0;
        while (done < frames) {
            // `used_` counts single samples: 4096 stereo samples with 1024 used leave 1536 frames.
            const std::size_t ready = (pending_.size() - used_) / static_cast<std::size_t>(chans_);
            if (ready > 0) {
                const std::size_t n = std::min(ready, frames - done);
                std::memcpy(out + done * chans_, pending_.data() + used_, n * chans_ * sizeof(std::int16_t));
                used_ += n * chans_;
                done += n;
                continue;
            }
            if (!Decode()) break;
        }
        return static_cast<long long>(done);
    }

    std::uint32_t rate() const { return static_cast<std::uint32_t>(rate_); }
    std::uint32_t chans() const { return static_cast<std::uint32_t>(chans_); }
    long long frames() const { return frames_; }

private:
    // Converts the next frame into pending_; false at the end.
    bool Decode() {
        // Nothing is lost here, since Read asks for more only when every pending frame is used up.
        pending_.clear();
        used_ = 0;
        while (!ended_) {
            // Output is collected before more input is sent, so the codec gets a new packet only
            // after answering EAGAIN.
            const int got = avcodec_receive_frame(codec_, frame_);
            if (got == 0) {
                Convert(frame_->extended_data, frame_->nb_samples);
                av_frame_unref(frame_);
                // The resampler may hold back what it was given; then the next frame is tried.
                if (!pending_.empty()) return true;
                continue;
            }
            if (got == AVERROR_EOF) {
                ended_ = true;
                break;
            }
            if (got != AVERROR(EAGAIN)) {
                ended_ = true;  // a damaged stream ends here
                break;
            }
            if (!SendPacket()) {
                // Each way out of the loop at the end sets `ended_` and breaks instead of
                // returning, so the resampler's remainder below is still delivered.
                ended_ = true;
                break;
            }
        }
        // What the resampler still holds.
        if (!flushed_) {
            // Set before converting, so the remainder is asked for once and the next call reports
            // the end.
            flushed_ = true;
            Convert(nullptr, 0);
            if (!pending_.empty()) return true;
        }
        return false;
    }

    // Hands the decoder the next packet of our stream, or the end.
    bool SendPacket() {
        for (;;) {
            if (inputEnded_) return false;
            const int r = av_read_frame(format_, packet_);
            if (r < 0) {
                inputEnded_ = true;
                // A null packet starts draining: the codec then gives out the frames it still
                // holds, followed by AVERROR_EOF.
                return avcodec_send_packet(codec_, nullptr) >= 0;
            }
            if (packet_->stream_index != stream_) {
                av_packet_unref(packet_);
                continue;
            }
            const int sent = avcodec_send_packet(codec_, packet_);
            // avcodec_send_packet leaves our reference with us, so it is dropped here whatever the
            // outcome.
            av_packet_unref(packet_);
            if (sent >= 0 || sent == AVERROR(EAGAIN)) return true;
            // A packet the decoder refuses is skipped.
        }
    }

    void Convert(std::uint8_t** in, int samples) {
        // An upper bound that includes samples held back earlier, so the buffer is sized for it
        // first and cut to the real count after converting.
        const int room = swr_get_out_samples(swr_, samples);
        if (room <= 0) return;
        pending_.resize(static_cast<std::size_t>(room) * chans_);
        auto* dst = reinterpret_cast<std::uint8_t*>(pending_.data());
        // Null input with 0 samples makes the resampler flush what it has buffered.
        const int made = swr_convert(swr_, &dst, room, const_cast<const std::uint8_t**>(in), samples);
        pending_.resize(made > 0 ? static_cast<std::size_t>(made) * chans_ : 0);
    }

    MvrWmaSource source_{};
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    SwrContext* swr_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    int stream_ = -1;
    int chans_ = 0;
    int rate_ = 0;
    long long frames_ = -1;
    std::vector<std::int16_t> pending_;
    std::size_t used_ = 0;
    bool inputEnded_ = false;
    bool ended_ = false;
    bool flushed_ = false;
};

// `rate`, `chans` and `frames` may each be null and are set only on success; `frames` gets -1 when
// the length is unknown. The caller releases the decoder with mvrwma_DecodeFree.
MVRWMA_EXPORT MvrWmaDecoder* mvrwma_DecodeOpen(const MvrWmaSource* source, std::uint32_t* rate, std::uint32_t* chans,
                                               long long* frames) {
    if (source == nullptr) return nullptr;
    // This level applies to FFmpeg in the whole process, encoding included.
    av_log_set_level(AV_LOG_QUIET);
    auto* decoder = new (std::nothrow) MvrWmaDecoder();
    if (decoder == nullptr) return nullptr;
    if (!decoder->Open(*source)) {
        delete decoder;
        return nullptr;
    }
    if (rate != nullptr) *rate = decoder->rate();
    if (chans != nullptr) *chans = decoder->chans();
    if (frames != nullptr) *frames = decoder->frames();
    return decoder;
}

MVRWMA_EXPORT long long mvrwma_DecodeRead(MvrWmaDecoder* decoder, std::int16_t* samples, std::size_t frames) {
    return decoder != nullptr ? decoder->Read(samples, frames) : 0;
}

MVRWMA_EXPORT void mvrwma_DecodeFree(MvrWmaDecoder* decoder) { delete decoder; }
