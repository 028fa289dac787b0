// The WMA codec module: FFmpeg's Windows Media Audio 2 encoder writing into an
// ASF file. The 16-bit interleaved samples it is handed are gathered into the
// codec's frames (planar floats) and encoded as each frame fills.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <new>

#include "platform/audio/wma/WmaCodec.h"

#define MVRWMA_EXPORT extern "C" __attribute__((visibility("default")))

struct MvrWmaEncoder {
    ~MvrWmaEncoder() { Close(); }

    int Open(const char* path, std::uint32_t rate, std::uint32_t chans, std::uint32_t bitrate) {
        chans_ = chans;
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
        if (codec == nullptr) return kMvrWmaNoCodec;
        if (chans < 1 || chans > 2 || rate == 0 || bitrate == 0) return kMvrWmaNotAvailable;

        if (avformat_alloc_output_context2(&format_, nullptr, "asf", nullptr) < 0 || format_ == nullptr)
            return kMvrWmaNoCodec;
        codecContext_ = avcodec_alloc_context3(codec);
        if (codecContext_ == nullptr) return kMvrWmaOutOfMemory;
        codecContext_->sample_fmt = AV_SAMPLE_FMT_FLTP;
        codecContext_->sample_rate = static_cast<int>(rate);
        codecContext_->bit_rate = static_cast<std::int64_t>(bitrate);
        av_channel_layout_default(&codecContext_->ch_layout, static_cast<int>(chans));
        if (format_->oformat->flags & AVFMT_GLOBALHEADER) codecContext_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(codecContext_, codec, nullptr) < 0) return kMvrWmaNotAvailable;

        stream_ = avformat_new_stream(format_, nullptr);
        if (stream_ == nullptr) return kMvrWmaOutOfMemory;
        stream_->time_base = AVRational{1, static_cast<int>(rate)};
        if (avcodec_parameters_from_context(stream_->codecpar, codecContext_) < 0) return kMvrWmaOutOfMemory;
        if (avio_open(&format_->pb, path, AVIO_FLAG_WRITE) < 0) return kMvrWmaFileCreate;
        if (avformat_write_header(format_, nullptr) < 0) return kMvrWmaFileCreate;

        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (frame_ == nullptr || packet_ == nullptr) return kMvrWmaOutOfMemory;
        frameSamples_ = codecContext_->frame_size > 0 ? codecContext_->frame_size : 2048;
        frame_->format = codecContext_->sample_fmt;
        frame_->nb_samples = frameSamples_;
        frame_->sample_rate = codecContext_->sample_rate;
        if (av_channel_layout_copy(&frame_->ch_layout, &codecContext_->ch_layout) < 0) return kMvrWmaOutOfMemory;
        if (av_frame_get_buffer(frame_, 0) < 0) return kMvrWmaOutOfMemory;
        return kMvrWmaOk;
    }

    bool Write(const std::int16_t* s, std::size_t frames) {
        if (failed_ || finished_) return false;
        for (std::size_t i = 0; i < frames && !failed_; ++i) {
            if (filled_ == 0 && av_frame_make_writable(frame_) < 0) {
                failed_ = true;
                break;
            }
            for (std::uint32_t c = 0; c < chans_; ++c)
                reinterpret_cast<float*>(frame_->data[c])[filled_] = s[i * chans_ + c] / 32768.0f;
            if (++filled_ == frameSamples_) SendFrame(frameSamples_);
        }
        return !failed_;
    }

    bool Finish() {
        if (finished_) return !failed_;
        finished_ = true;
        if (!failed_ && filled_ > 0) {
            // The codec takes whole frames: the last is filled up with silence.
            for (std::uint32_t c = 0; c < chans_; ++c)
                for (int i = filled_; i < frameSamples_; ++i) reinterpret_cast<float*>(frame_->data[c])[i] = 0.0f;
            SendFrame(frameSamples_);
        }
        if (!failed_) Drain(nullptr);
        if (!failed_ && av_write_trailer(format_) < 0) failed_ = true;
        Close();
        return !failed_;
    }

private:
    void SendFrame(int samples) {
        frame_->nb_samples = samples;
        frame_->pts = pts_;
        pts_ += samples;
        filled_ = 0;
        Drain(frame_);
    }

    // Hands a frame (nullptr: the end) to the codec and writes what comes out.
    void Drain(AVFrame* frame) {
        if (avcodec_send_frame(codecContext_, frame) < 0) {
            failed_ = true;
            return;
        }
        for (;;) {
            const int got = avcodec_receive_packet(codecContext_, packet_);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
            if (got < 0) {
                failed_ = true;
                return;
            }
            av_packet_rescale_ts(packet_, codecContext_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            if (av_interleaved_write_frame(format_, packet_) < 0) failed_ = true;
            av_packet_unref(packet_);
            if (failed_) return;
        }
    }

    void Close() {
        if (format_ != nullptr && format_->pb != nullptr) avio_closep(&format_->pb);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codecContext_);
        avformat_free_context(format_);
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

MVRWMA_EXPORT MvrWmaEncoder* mvrwma_Open(const char* path, std::uint32_t rate, std::uint32_t chans,
                                         std::uint32_t bitrate, int* result) {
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

MVRWMA_EXPORT int mvrwma_Finish(MvrWmaEncoder* encoder) { return encoder != nullptr && encoder->Finish() ? 1 : 0; }

MVRWMA_EXPORT void mvrwma_Free(MvrWmaEncoder* encoder) { delete encoder; }
