#include "sound_synth.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "media_files.h"

namespace lexis_media {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = kSampleRate;
constexpr double kNyquist = kRate / 2.0;

// Peak levels (fractions of full scale); all below -3 dBFS (0.708).
constexpr double kPeakEffect = 0.5;     // -6 dBFS
constexpr double kPeakAmbience = 0.35;  // -9 dBFS

class Xorshift32 {
public:
    explicit Xorshift32(uint32_t seed) : m_state(seed ? seed : 0x9E3779B9u) {}
    uint32_t Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    double Unit() { return (Next() >> 8) / 16777216.0; }  // [0, 1)
    double Signed() { return Unit() * 2.0 - 1.0; }        // [-1, 1)
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

private:
    uint32_t m_state;
};

struct Track {
    explicit Track(double seconds) : s(static_cast<size_t>(std::lround(seconds * kRate)), 0.0) {}
    std::vector<double> s;
};

// Raised-cosine taper over the last few milliseconds of a partial, so a cut never steps.
double EndTaper(size_t k, size_t n) {
    const size_t taper = static_cast<size_t>(0.005 * kRate);
    if (n <= taper || k + taper < n) return 1.0;
    const double u = static_cast<double>(n - k) / taper;  // 1 -> 0 towards the end
    return 0.5 - 0.5 * std::cos(kPi * u);
}

// A sine whose frequency glides exponentially from f0 to f1 over dur seconds, with a linear attack and
// an exponential decay. With wrap set, samples past the end continue at the start (for loops).
struct Glide {
    double start, dur, f0, f1, amp, attack, tau;
    bool wrap = false;
};

void AddGlide(Track& t, const Glide& g) {
    const size_t n = static_cast<size_t>(g.dur * kRate);
    const size_t first = static_cast<size_t>(g.start * kRate);
    double phase = 0.0;
    for (size_t k = 0; k < n; ++k) {
        size_t idx = first + k;
        if (idx >= t.s.size()) {
            if (!g.wrap) break;
            idx %= t.s.size();
        }
        const double tt = k / kRate;
        const double f = g.f0 * std::pow(g.f1 / g.f0, tt / g.dur);
        if (f >= kNyquist) break;
        const double attack = g.attack > 0.0 ? std::min(1.0, tt / g.attack) : 1.0;
        const double env = attack * std::exp(-tt / g.tau) * EndTaper(k, n);
        t.s[idx] += g.amp * env * std::sin(phase);
        phase += 2.0 * kPi * f / kRate;
    }
}

struct Partial {
    double ratio, level, decayScale;
};

// A struck tone: a few partials, each decaying on its own; partials above the Nyquist limit are left out.
void AddBell(Track& t, double start, double f0, double amp, double tau, const std::vector<Partial>& partials) {
    const double remaining = t.s.size() / kRate - start;
    for (const Partial& p : partials) {
        const double f = f0 * p.ratio;
        if (f >= kNyquist * 0.95) continue;
        const double pt = tau * p.decayScale;
        AddGlide(t, {start, std::min(remaining, 8.0 * pt), f, f, amp * p.level, 0.002, pt});
    }
}

const std::vector<Partial> kBellPartials = {{1.0, 1.0, 1.0}, {2.0, 0.35, 0.6}, {2.76, 0.18, 0.45}, {4.07, 0.07, 0.3}};
const std::vector<Partial> kGlockPartials = {{1.0, 1.0, 1.0}, {2.0, 0.28, 0.7}, {3.0, 0.10, 0.5}};
const std::vector<Partial> kCoinPartials = {{1.0, 1.0, 1.0}, {2.76, 0.4, 0.6}, {5.4, 0.2, 0.4}};

// Filtered noise with an attack and an exponential decay; lowHz and highHz are one-pole cut-offs (0: none).
struct NoiseBurst {
    double start, dur, amp, attack, tau, lowpassHz, highpassHz;
    uint32_t seed;
};

double OnePoleCoefficient(double hz) { return 1.0 - std::exp(-2.0 * kPi * hz / kRate); }

void AddNoise(Track& t, const NoiseBurst& b) {
    Xorshift32 rng(b.seed);
    const size_t n = static_cast<size_t>(b.dur * kRate);
    const size_t first = static_cast<size_t>(b.start * kRate);
    const double lowA = b.lowpassHz > 0.0 ? OnePoleCoefficient(b.lowpassHz) : 1.0;
    const double highA = b.highpassHz > 0.0 ? OnePoleCoefficient(b.highpassHz) : 0.0;
    double low = 0.0, highState = 0.0;
    for (size_t k = 0; k < n && first + k < t.s.size(); ++k) {
        const double tt = k / kRate;
        low += lowA * (rng.Signed() - low);
        highState += highA * (low - highState);
        const double x = low - highState;
        const double attack = b.attack > 0.0 ? std::min(1.0, tt / b.attack) : 1.0;
        t.s[first + k] += b.amp * x * attack * std::exp(-tt / b.tau) * EndTaper(k, n);
    }
}

// Noise through a band-pass whose centre and level follow two curves over u = 0..1 of the burst.
void AddSweptNoise(Track& t, double start, double dur, double amp, double q, uint32_t seed,
                   const std::function<double(double)>& centreHz, const std::function<double(double)>& level) {
    Xorshift32 rng(seed);
    const size_t n = static_cast<size_t>(dur * kRate);
    const size_t first = static_cast<size_t>(start * kRate);
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t k = 0; k < n && first + k < t.s.size(); ++k) {
        const double u = static_cast<double>(k) / n;
        const double w0 = 2.0 * kPi * std::min(centreHz(u), kNyquist * 0.9) / kRate;
        const double alpha = std::sin(w0) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        const double x = rng.Signed();
        const double y = (alpha * x - alpha * x2 + 2.0 * std::cos(w0) * y1 - (1.0 - alpha) * y2) / a0;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        t.s[first + k] += amp * y * level(u) * EndTaper(k, n);
    }
}

int16_t Quantize(double v) {
    const long q = std::lround(v * 32767.0);
    return static_cast<int16_t>(std::clamp(q, -32767L, 32767L));
}

double PeakOf(const std::vector<double>& s) {
    double peak = 0.0;
    for (double v : s) peak = std::max(peak, std::fabs(v));
    return peak;
}

// Scales to the peak, fades both ends (raised cosine) and quantises.
std::vector<int16_t> Finish(Track& t, double peak, double fadeInSeconds, double fadeOutSeconds) {
    const double scale = peak / std::max(PeakOf(t.s), 1e-12);
    const size_t n = t.s.size();
    const size_t in = std::max<size_t>(1, static_cast<size_t>(fadeInSeconds * kRate));
    const size_t out = std::max<size_t>(1, static_cast<size_t>(fadeOutSeconds * kRate));
    std::vector<int16_t> samples(n);
    for (size_t i = 0; i < n; ++i) {
        double g = scale;
        if (i < in) g *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / in);
        if (i + out >= n) g *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(n - 1 - i) / out);
        samples[i] = Quantize(t.s[i] * g);
    }
    return samples;
}

// Scales to the peak without fades: the track is already periodic.
std::vector<int16_t> FinishLoop(Track& t, double peak) {
    const double scale = peak / std::max(PeakOf(t.s), 1e-12);
    std::vector<int16_t> samples(t.s.size());
    for (size_t i = 0; i < t.s.size(); ++i) samples[i] = Quantize(t.s[i] * scale);
    return samples;
}

// Soft descending blip.
std::vector<int16_t> MakeCancel() {
    Track t(0.22);
    AddGlide(t, {0.0, 0.21, 660.0, 330.0, 0.7, 0.004, 0.07});
    AddGlide(t, {0.0, 0.21, 1320.0, 660.0, 0.08, 0.004, 0.05});
    return Finish(t, kPeakEffect, 0.002, 0.015);
}

// Bright two-note confirm, upwards.
std::vector<int16_t> MakeGo() {
    Track t(0.2);
    AddGlide(t, {0.0, 0.08, 880.0, 880.0, 0.55, 0.002, 0.04});
    AddGlide(t, {0.0, 0.08, 1760.0, 1760.0, 0.1, 0.002, 0.03});
    AddGlide(t, {0.06, 0.14, 1318.5, 1318.5, 0.7, 0.002, 0.05});
    AddGlide(t, {0.06, 0.14, 2637.0, 2637.0, 0.1, 0.002, 0.03});
    return Finish(t, kPeakEffect, 0.002, 0.015);
}

// Gentle rising chime under the logo: G4, C5, E5, G5 as soft bells.
std::vector<int16_t> MakeLogo() {
    Track t(1.5);
    const double notes[] = {392.0, 523.25, 659.25, 783.99};
    for (int i = 0; i < 4; ++i) AddBell(t, 0.02 + 0.14 * i, notes[i], 0.5, 0.7, kBellPartials);
    return Finish(t, kPeakEffect, 0.004, 0.25);
}

// "Time to go" call: a two-tone door chime, high then low.
std::vector<int16_t> MakeTimeToGo() {
    Track t(1.0);
    AddBell(t, 0.01, 659.25, 0.6, 0.45, kBellPartials);
    AddBell(t, 0.33, 523.25, 0.6, 0.5, kBellPartials);
    return Finish(t, kPeakEffect, 0.003, 0.15);
}

// Object picked up: a short upward bloop.
std::vector<int16_t> MakeLayoutHung() {
    Track t(0.18);
    AddGlide(t, {0.0, 0.17, 330.0, 700.0, 0.7, 0.003, 0.06});
    AddGlide(t, {0.0, 0.17, 660.0, 1400.0, 0.12, 0.003, 0.04});
    return Finish(t, kPeakEffect, 0.002, 0.015);
}

// Object set down: a soft low thud.
std::vector<int16_t> MakeLayoutDrop() {
    Track t(0.3);
    AddGlide(t, {0.0, 0.28, 150.0, 55.0, 1.0, 0.002, 0.07});
    AddNoise(t, {0.0, 0.06, 0.35, 0.002, 0.015, 600.0, 0.0, 0x5EED0006u});
    AddGlide(t, {0.0, 0.03, 900.0, 700.0, 0.1, 0.001, 0.008});
    return Finish(t, kPeakEffect, 0.002, 0.02);
}

// Award jingle: a quick C major arpeggio ending on a held C7 with a fifth below.
std::vector<int16_t> MakeMedal() {
    Track t(1.2);
    const double notes[] = {1046.5, 1318.5, 1568.0};
    for (int i = 0; i < 3; ++i) AddBell(t, 0.01 + 0.09 * i, notes[i], 0.6, 0.22, kGlockPartials);
    AddBell(t, 0.28, 2093.0, 0.7, 0.5, kGlockPartials);
    AddBell(t, 0.28, 1568.0, 0.35, 0.5, kGlockPartials);
    return Finish(t, kPeakEffect, 0.002, 0.2);
}

// Shop purchase: a register click and clunk, two bright rings and a few coins.
std::vector<int16_t> MakeCasher() {
    Track t(0.8);
    AddNoise(t, {0.0, 0.03, 0.5, 0.001, 0.006, 6000.0, 1500.0, 0x5EED0007u});
    AddGlide(t, {0.03, 0.08, 220.0, 160.0, 0.4, 0.002, 0.03});
    AddBell(t, 0.06, 2093.0, 0.6, 0.35, kCoinPartials);
    AddBell(t, 0.10, 2637.0, 0.5, 0.3, kCoinPartials);
    Xorshift32 rng(0x5EED1007u);
    for (int i = 0; i < 5; ++i) {
        const double start = rng.Range(0.15, 0.45);
        const double f = rng.Range(3500.0, 6000.0);
        const double tau = rng.Range(0.02, 0.04);
        AddGlide(t, {start, 6.0 * tau, f, f, rng.Range(0.15, 0.3), 0.001, tau});
    }
    return Finish(t, kPeakEffect, 0.001, 0.05);
}

// Cleaning: a brush swish forth and back (band-passed noise sweeping up, then down).
std::vector<int16_t> MakeClean() {
    Track t(1.2);
    auto hump = [](double u) {
        const double s = std::sin(kPi * u);
        return s * s;
    };
    AddSweptNoise(
        t, 0.02, 0.58, 1.0, 1.5, 0x5EED0008u, [](double u) { return 600.0 * std::pow(3500.0 / 600.0, u); }, hump);
    AddSweptNoise(
        t, 0.55, 0.62, 0.8, 1.5, 0x5EED1008u, [](double u) { return 3000.0 * std::pow(900.0 / 3000.0, u); }, hump);
    return Finish(t, kPeakEffect, 0.005, 0.03);
}

// Diving into the tank: a rising whoosh that opens into a soft sparkle.
std::vector<int16_t> MakeTitleGo() {
    Track t(1.3);
    AddSweptNoise(
        t, 0.0, 0.8, 1.0, 2.0, 0x5EED0009u, [](double u) { return 250.0 * std::pow(10.0, u); },
        [](double u) { return std::pow(u, 0.6) * std::sin(kPi * u); });
    const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};
    for (int i = 0; i < 4; ++i) AddBell(t, 0.45 + 0.12 * i, notes[i], 0.3, 0.3, kGlockPartials);
    return Finish(t, kPeakEffect, 0.01, 0.1);
}

// Ambience loop: gentle water noise with a slow swell and a few bubbles. Every part is periodic in the
// loop length (filters run twice round the buffer, bubbles wrap), so the repeat has no seam.
std::vector<int16_t> MakeWater() {
    Track t(1.5);
    const size_t n = t.s.size();
    Xorshift32 rng(0x5EED000Au);
    std::vector<double> white(n);
    for (double& v : white) v = rng.Signed();

    // Two one-pole low-passes (a soft rumble without hiss), less a slow one (no drift).
    const double lowA = OnePoleCoefficient(500.0);
    const double highA = OnePoleCoefficient(80.0);
    double low1 = 0.0, low2 = 0.0, slow = 0.0;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            low1 += lowA * (white[i] - low1);
            low2 += lowA * (low1 - low2);
            slow += highA * (low2 - slow);
            if (pass == 1) t.s[i] = low2 - slow;
        }
    }
    double sumSquares = 0.0;
    for (double v : t.s) sumSquares += v * v;
    const double rms = std::sqrt(sumSquares / n);
    for (size_t i = 0; i < n; ++i) {
        const double swell = 0.75 + 0.25 * std::sin(2.0 * kPi * 2.0 * static_cast<double>(i) / n);
        t.s[i] *= 0.12 / rms * swell;
    }

    for (int b = 0; b < 9; ++b) {
        const double start = rng.Range(0.0, 1.5);
        const double f0 = rng.Range(500.0, 1400.0);
        const double tau = rng.Range(0.008, 0.02);
        AddGlide(t, {start, 6.0 * tau, f0, f0 * 1.6, rng.Range(0.25, 0.6), 0.001, tau, true});
    }
    return FinishLoop(t, kPeakAmbience);
}

// A knuckle on the glass, twice: a dull thump, the glass ring and a click.
std::vector<int16_t> MakeKnock() {
    Track t(0.4);
    const double knocks[] = {0.01, 0.16};
    for (int i = 0; i < 2; ++i) {
        const double at = knocks[i];
        const double level = i == 0 ? 1.0 : 0.8;
        AddGlide(t, {at, 0.1, 200.0, 150.0, 0.6 * level, 0.0005, 0.012});
        AddGlide(t, {at, 0.2, 1180.0, 1180.0, 0.5 * level, 0.0005, 0.03});
        AddGlide(t, {at, 0.12, 2410.0, 2410.0, 0.3 * level, 0.0005, 0.018});
        AddGlide(t, {at, 0.07, 3630.0, 3630.0, 0.2 * level, 0.0005, 0.01});
        AddNoise(t, {at, 0.008, 0.3 * level, 0.0002, 0.0015, 0.0, 2000.0, 0x5EED000Bu + static_cast<uint32_t>(i)});
    }
    return Finish(t, kPeakEffect, 0.002, 0.03);
}

// Camera shutter: the opening click, a short whir of the blades and the closing click.
std::vector<int16_t> MakeShutter() {
    Track t(0.25);
    AddNoise(t, {0.005, 0.012, 0.7, 0.0003, 0.003, 0.0, 2500.0, 0x5EED000Cu});
    AddGlide(t, {0.005, 0.03, 3200.0, 3200.0, 0.3, 0.0003, 0.004});
    AddNoise(t, {0.02, 0.06, 0.08, 0.01, 0.03, 5000.0, 1200.0, 0x5EED100Cu});
    AddNoise(t, {0.085, 0.015, 1.0, 0.0003, 0.004, 0.0, 1800.0, 0x5EED200Cu});
    AddGlide(t, {0.085, 0.04, 2400.0, 2400.0, 0.4, 0.0003, 0.006});
    AddGlide(t, {0.085, 0.05, 300.0, 200.0, 0.3, 0.0005, 0.01});
    return Finish(t, kPeakEffect, 0.002, 0.02);
}

// A fish goes into the water: a small splash, the plop, and two bubbles rising after it.
std::vector<int16_t> MakeAddFish() {
    Track t(0.4);
    AddNoise(t, {0.0, 0.05, 0.25, 0.003, 0.015, 2500.0, 0.0, 0x5EED000Du});
    AddGlide(t, {0.01, 0.09, 260.0, 1100.0, 1.0, 0.002, 0.035});
    AddGlide(t, {0.16, 0.05, 1300.0, 1900.0, 0.3, 0.001, 0.015});
    AddGlide(t, {0.24, 0.04, 1700.0, 2400.0, 0.22, 0.001, 0.012});
    return Finish(t, kPeakEffect, 0.002, 0.02);
}

}  // namespace

std::vector<SoundEffectFile> MakeSoundEffects() {
    return {
        {"sfx_cancel.wav", MakeCancel()},
        {"sfx_go.wav", MakeGo()},
        {"sfx_logo.wav", MakeLogo()},
        {"sfx_time_to_go.wav", MakeTimeToGo()},
        {"sfx_layout_hung.wav", MakeLayoutHung()},
        {"sfx_layout_drop.wav", MakeLayoutDrop()},
        {"sfx_medal.wav", MakeMedal()},
        {"sfx_casher.wav", MakeCasher()},
        {"sfx_clean.wav", MakeClean()},
        {"sfx_title_go.wav", MakeTitleGo()},
        {"sfx_water.wav", MakeWater()},
        {"sfx_knock.wav", MakeKnock()},
        {"sfx_shutter.wav", MakeShutter()},
        {"sfx_addfish.wav", MakeAddFish()},
    };
}

}  // namespace lexis_media
