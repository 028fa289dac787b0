#pragma once
// What Quillon's tests share: a decoder double that yields chosen bytes, and a
// package written into a temporary folder.

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "support/TempDir.h"
#include "tools/quillon/QuillonBuild.h"

namespace mvr::test {

// Yields `bytes` in reads of whatever length is asked; Open answers `open`.
class FakeDecoder : public quillon::SampleDecoder {
public:
    struct Record {
        int opened = 0;
        int closed = 0;
        int reads = 0;
        std::uint64_t asked = 0;  // the bytes all reads asked for
        std::string openedPath;
    };
    FakeDecoder(std::string bytes, std::shared_ptr<Record> record, OpenResult open = OpenResult::Ok)
        : bytes_(std::move(bytes)), record_(std::move(record)), open_(open) {}

    OpenResult Open(const std::string& path) override {
        ++record_->opened;
        record_->openedPath = path;
        return open_;
    }
    std::int64_t Read(void* buffer, std::uint32_t length) override {
        ++record_->reads;
        record_->asked += length;
        if (onRead) onRead(record_->reads);
        if (at_ >= bytes_.size()) return -1;
        const std::size_t n = std::min<std::size_t>(length, bytes_.size() - at_);
        std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + n),
                  static_cast<char*>(buffer));
        at_ += n;
        return static_cast<std::int64_t>(n);
    }
    void Close() override { ++record_->closed; }
    std::uint64_t LengthSlack() const override { return slack; }

    // What LengthSlack answers.
    std::uint64_t slack = 0;

    // Runs before each read (its number, from 1).
    std::function<void(int)> onRead;

private:
    std::string bytes_;
    std::size_t at_ = 0;
    std::shared_ptr<Record> record_;
    OpenResult open_;
};

// Bytes 0, 1, 2, ... 250, 0, 1, ... (a pattern whose offsets show).
inline std::string Pattern(std::size_t n, int seed = 0) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i + static_cast<std::size_t>(seed)) % 251 + 1);
    return s;
}

inline void PutUInt32LE(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The bytes of a small SoundFont before and after its sample data of
// `samplesBytes` bytes, every chunk size right:
//   RIFF sfbk { LIST INFO { ifil } LIST sdta { smpl } LIST pdta { phdr } }
struct FontFrame {
    std::string part1;
    std::string part2;
};
inline FontFrame SoundFontFrame(std::uint64_t samplesBytes) {
    FontFrame f;
    f.part2 = "LIST";
    PutUInt32LE(f.part2, 4 + 8 + 38);
    f.part2 += "pdtaphdr";
    PutUInt32LE(f.part2, 38);
    f.part2 += std::string("EOP") + std::string(35, '\0');
    std::string info = "LIST";
    PutUInt32LE(info, 4 + 8 + 4);
    info += "INFOifil";
    PutUInt32LE(info, 4);
    info += std::string("\x02\x00\x01\x00", 4);
    const std::uint64_t riff = 4 + info.size() + 12 + 8 + samplesBytes + f.part2.size();
    f.part1 = "RIFF";
    PutUInt32LE(f.part1, static_cast<std::uint32_t>(riff));
    f.part1 += "sfbk" + info + "LIST";
    PutUInt32LE(f.part1, static_cast<std::uint32_t>(4 + 8 + samplesBytes));
    f.part1 += "sdtasmpl";
    PutUInt32LE(f.part1, static_cast<std::uint32_t>(samplesBytes));
    return f;
}

// A package in `folder` of `dir`: part1, part2, a samples file (its bytes are
// the fake decoder's affair), the info file and, when given, a zero list.
// Without parts of its own it has the parts of a SoundFont whose sample data is
// as large as its size says.
struct Package {
    std::string part1;  // empty: the SoundFont frame's
    std::string part2;  // empty: the SoundFont frame's
    std::string samplesName = "samples.wav";
    std::string samplesFile = "not really audio";
    std::string size = "1000";
    std::string zerolist;  // the zero list's text; empty: none named
    std::string extraInfo;  // further lines of the info file

    std::string Info() const {
        std::string info = "part1: part1.bin\r\npart2: part2.bin\r\nsamples: " + samplesName + "\r\nsamples size: " +
                           size + "\r\n";
        if (!zerolist.empty()) info += "zerolist: zero.txt\r\n";
        return info + extraInfo;
    }
    // S' as the info file gives it.
    std::uint64_t SamplesBytes() const {
        quillon::PackageInfo info;
        quillon::ParseInfoText("samples size: " + size, "", info);
        return quillon::SamplesBytes(info);
    }
    std::string Part1() const { return part1.empty() ? SoundFontFrame(SamplesBytes()).part1 : part1; }
    std::string Part2() const { return part2.empty() ? SoundFontFrame(SamplesBytes()).part2 : part2; }

    // Writes the files; returns the info file's path.
    std::string WriteTo(const TempDir& dir, const std::string& folder = "pkg") const {
        dir.Write(folder + "/part1.bin", Part1());
        dir.Write(folder + "/part2.bin", Part2());
        dir.Write(folder + "/" + samplesName, samplesFile);
        if (!zerolist.empty()) dir.Write(folder + "/zero.txt", zerolist);
        return dir.Write(folder + "/info.dat", Info());
    }
};

}  // namespace mvr::test

namespace mvr::test {

// A 16-bit PCM WAV file of `samples` (interleaved little-endian bytes).
inline std::string Wav16(const std::string& samples, std::uint32_t rate = 44100, std::uint16_t chans = 1) {
    std::string w;
    const auto u32 = [&w](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) w.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto u16 = [&w](std::uint16_t v) {
        w.push_back(static_cast<char>(v & 0xFF));
        w.push_back(static_cast<char>(v >> 8));
    };
    w += "RIFF";
    u32(static_cast<std::uint32_t>(36 + samples.size() + (samples.size() & 1)));
    w += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(chans);
    u32(rate);
    u32(rate * chans * 2u);
    u16(static_cast<std::uint16_t>(chans * 2));
    u16(16);
    w += "data";
    u32(static_cast<std::uint32_t>(samples.size()));
    w += samples;
    if (samples.size() & 1) w.push_back('\0');
    return w;
}

// 16-bit mono samples of a sine with some noise, as bytes.
inline std::string ToneBytes(std::size_t frames, double hz = 440.0, std::uint32_t rate = 44100) {
    std::string s(frames * 2, '\0');
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; i < frames; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double v = 12000.0 * std::sin(2.0 * 3.14159265358979 * hz * static_cast<double>(i) / rate) +
                         static_cast<double>(static_cast<int>(noise >> 24) - 128);
        const auto x = static_cast<std::int16_t>(v);
        s[2 * i] = static_cast<char>(static_cast<std::uint16_t>(x) & 0xFF);
        s[2 * i + 1] = static_cast<char>(static_cast<std::uint16_t>(x) >> 8);
    }
    return s;
}

}  // namespace mvr::test
