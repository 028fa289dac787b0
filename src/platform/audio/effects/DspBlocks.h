#pragma once
// Small building blocks of the effects: a delay line and a two-pole filter.

#include <cmath>
#include <cstddef>
#include <vector>

namespace mvr::audio::fx {

inline constexpr double kPi = 3.14159265358979323846;

// Values this small are set to zero so that decaying tails never turn into slow
// denormal arithmetic.
inline float Flush(float x) { return std::fabs(x) < 1e-20f ? 0.0f : x; }

// A circular delay line holding at least `maxDelay` samples of history.
class DelayLine {
public:
    void Allocate(std::size_t maxDelay) {
        std::size_t size = 1;
        while (size < maxDelay + 4) size <<= 1;
        buf_.assign(size, 0.0f);
        mask_ = size - 1;
        write_ = 0;
    }
    // The sample written `delay` samples ago (1 = the previous one).
    float Tap(std::size_t delay) const { return buf_[(write_ - delay) & mask_]; }
    // The same at a fractional delay (>= 1), linearly interpolated.
    float TapFrac(float delay) const {
        const auto whole = static_cast<std::size_t>(delay);
        const float frac = delay - static_cast<float>(whole);
        const float a = Tap(whole);
        const float b = Tap(whole + 1);
        return a + (b - a) * frac;
    }
    void Push(float x) {
        buf_[write_ & mask_] = x;
        ++write_;
    }

private:
    std::vector<float> buf_;
    std::size_t mask_ = 0;
    std::size_t write_ = 0;
};

// A two-pole, two-zero filter (transposed direct form II).
class Biquad {
public:
    void SetLowpass(double freq, double q, double rate) {
        const double w0 = 2.0 * kPi * Limit(freq, rate) / rate;
        const double c = std::cos(w0);
        const double alpha = std::sin(w0) / (2.0 * q);
        Set((1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
    }
    void SetPeak(double freq, double q, double gainDb, double rate) {
        const double w0 = 2.0 * kPi * Limit(freq, rate) / rate;
        const double c = std::cos(w0);
        const double alpha = std::sin(w0) / (2.0 * q);
        const double a = std::pow(10.0, gainDb / 40.0);
        Set(1.0 + alpha * a, -2.0 * c, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * c, 1.0 - alpha / a);
    }
    float Run(float x) {
        const float y = b0_ * x + z1_;
        z1_ = Flush(b1_ * x - a1_ * y + z2_);
        z2_ = Flush(b2_ * x - a2_ * y);
        return y;
    }

private:
    static double Limit(double freq, double rate) { return std::fmin(std::fmax(freq, 10.0), rate * 0.45); }
    void Set(double b0, double b1, double b2, double a0, double a1, double a2) {
        b0_ = static_cast<float>(b0 / a0);
        b1_ = static_cast<float>(b1 / a0);
        b2_ = static_cast<float>(b2 / a0);
        a1_ = static_cast<float>(a1 / a0);
        a2_ = static_cast<float>(a2 / a0);
    }
    float b0_ = 1.0f, b1_ = 0.0f, b2_ = 0.0f, a1_ = 0.0f, a2_ = 0.0f;
    float z1_ = 0.0f, z2_ = 0.0f;
};

inline float DbToGain(float db) { return std::pow(10.0f, db / 20.0f); }

}  // namespace mvr::audio::fx
