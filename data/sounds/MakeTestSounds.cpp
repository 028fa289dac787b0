// Writes the two test sounds the program ships: "dxtest.ogg", a short rising
// arpeggio the output device dialog plays to test the synthesizer output, and
// "fxtest.ogg", a plucked phrase with a dry ending the effect editor plays through
// an audio channel's effect. Both are made here from sine partials, so that the
// program ships no recording of anyone's.
//
// Usage: MakeTestSounds OUTPUT_FOLDER

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

double NoteHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A plucked tone: a few partials under a quick attack and an exponential decay.
void AddTone(std::vector<float>& out, double startSec, double lengthSec, int note, double level, double pan) {
    const auto start = static_cast<std::size_t>(startSec * kRate);
    const auto frames = static_cast<std::size_t>(lengthSec * kRate);
    if (out.size() < (start + frames) * 2) out.resize((start + frames) * 2, 0.0f);
    const double hz = NoteHz(note);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double attack = std::min(1.0, t / 0.005);
        const double release = std::min(1.0, (lengthSec - t) / 0.02);
        const double env = attack * release * std::exp(-3.0 * t / lengthSec);
        const double s = std::sin(2 * kPi * hz * t) + 0.4 * std::sin(4 * kPi * hz * t) + 0.15 * std::sin(6 * kPi * hz * t);
        const double v = level * env * s / 1.55;
        out[(start + i) * 2] += static_cast<float>(v * (1.0 - pan));
        out[(start + i) * 2 + 1] += static_cast<float>(v * (1.0 + pan));
    }
}

bool Write(const std::string& path, const std::vector<float>& frames) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    const auto count = static_cast<sf_count_t>(frames.size() / 2);
    const bool ok = sf_writef_float(f, frames.data(), count) == count;
    sf_close(f);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeTestSounds OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];

    // C major arpeggio up and a held chord: about 1.6 seconds.
    std::vector<float> dx;
    const int arp[] = {60, 64, 67, 72};
    for (int i = 0; i < 4; ++i) AddTone(dx, i * 0.15, 0.9, arp[i], 0.45, (i - 1.5) * 0.2);
    for (int n : {60, 64, 67, 72}) AddTone(dx, 0.7, 0.9, n, 0.22, 0.0);

    // Short plucks left and right, then silence for the effect's tail: 2 seconds.
    std::vector<float> fx;
    const int phrase[] = {57, 60, 64, 69, 64, 60};
    for (int i = 0; i < 6; ++i) AddTone(fx, i * 0.16, 0.25, phrase[i], 0.6, i % 2 == 0 ? -0.5 : 0.5);
    fx.resize(static_cast<std::size_t>(2.0 * kRate) * 2, 0.0f);

    return Write(folder + "/dxtest.ogg", dx) && Write(folder + "/fxtest.ogg", fx) ? 0 : 1;
}
