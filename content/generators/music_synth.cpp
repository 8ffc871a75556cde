/*
 * Renders each track plan to 16-bit samples by adding sounds into one circular buffer of doubles.
 * For each bar Render adds pads, a bass note and an arpeggio of bells with echoes; then bubbles
 * and filtered noise go over the whole loop. The Add functions only sum into the shared Loop, so
 * their levels are relative, and the final level is set once, after everything has been added.
 * Each track has its own random generator, seeded from its plan, so editing one plan leaves the
 * other tracks unchanged.
 */
#include "music_synth.h"

#include <algorithm>
#include <cmath>

#include "media_files.h"

namespace music {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = lexis_media::kSampleRate;
constexpr double kPeak = 0.63;  // about -4 dBFS

class Random {
public:
    // The shifts and XORs below turn zero into zero for ever, so a zero seed is replaced.
    explicit Random(uint32_t seed) : m_state(seed ? seed : 0x2545F491u) {}
    double Unit() {  // [0, 1)
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        // Keeps the top 24 bits and divides by 2^24, so the largest result is 16777215 / 16777216,
        // just below 1. Render relies on that when it takes the logarithm of 1 - Unit().
        return (m_state >> 8) / 16777216.0;
    }
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

private:
    uint32_t m_state;
};

// A periodic buffer: writing past the end continues at the start.
class Loop {
public:
    explicit Loop(size_t frames) : m_s(frames, 0.0) {}
    size_t Size() const { return m_s.size(); }
    // The modulo lets a sound start a whole loop late, or ring for longer than the loop, and still
    // land in place. The buffer must not be empty.
    void Add(size_t index, double v) { m_s[index % m_s.size()] += v; }
    std::vector<double>& Samples() { return m_s; }

private:
    std::vector<double> m_s;
};

double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// The lowest note of pitch class pc at or above low.
int Voice(int pc, int low) {
    // pc must lie in 0 to 11, or the search never ends. Voice(2, 52) starts at 52, whose class is
    // 4, and climbs to 62.
    int n = low;
    while (((n % 12) + 12) % 12 != pc) ++n;
    return n;
}

// Eases from 0 to 1 with a flat slope at both ends, so swells and fades start and stop without a
// click. Input outside 0 to 1 is held at the nearer end, which lets callers pass times before or
// after the fade.
double RaisedCosine(double u) { return u <= 0.0 ? 0.0 : u >= 1.0 ? 1.0 : 0.5 - 0.5 * std::cos(kPi * u); }

// A sine by rotation: one complex multiplication per sample instead of a sine.
class Sine {
public:
    Sine(double hz) : m_stepRe(std::cos(2.0 * kPi * hz / kRate)), m_stepIm(std::sin(2.0 * kPi * hz / kRate)) {}
    double Next() {
        // The value is read before the rotation, so the first sample is sin(0) = 0 and a note
        // starts without a jump.
        const double v = m_im;
        // Held aside because the next line still needs the old m_re.
        const double re = m_re * m_stepRe - m_im * m_stepIm;
        m_im = m_re * m_stepIm + m_im * m_stepRe;
        m_re = re;
        return v;
    }

private:
    double m_stepRe, m_stepIm;
    double m_re = 1.0, m_im = 0.0;
};

// A held note of a few soft harmonics, each doubled a few cents apart for a slow shimmer; it swells in
// over attack seconds, holds for hold seconds and fades over release seconds.
void AddPad(Loop& loop, double start, double hold, double hz, double amp, double attack, double release) {
    static constexpr double kHarmonics[] = {1.0, 0.32, 0.12, 0.05};
    const size_t first = static_cast<size_t>(start * kRate);
    // The release comes after the hold, so the note lasts for the sum of both and its envelope has
    // reached zero when the loop below stops.
    const size_t count = static_cast<size_t>((hold + release) * kRate);
    // Worked out once, because up to eight sines share it.
    std::vector<double> envelope(count);
    for (size_t k = 0; k < count; ++k) {
        const double t = k / kRate;
        envelope[k] = RaisedCosine(t / attack) * (1.0 - RaisedCosine((t - hold) / release));
    }
    for (int h = 0; h < 4; ++h) {
        // The two copies drift in and out of phase. At 220 Hz they lie about 1 Hz apart, so the
        // fundamental swells roughly once a second, and higher harmonics proportionally faster.
        for (double cents : {-4.0, 4.0}) {
            const double f = hz * (h + 1) * std::pow(2.0, cents / 1200.0);
            // Leaves out partials above 8820 Hz, well short of the 11025 Hz limit beyond which
            // they would fold back as false lower tones.
            if (f > kRate * 0.4) continue;
            const double level = amp * kHarmonics[h] * 0.5;
            Sine sine(f);
            for (size_t k = 0; k < count; ++k) loop.Add(first + k, level * envelope[k] * sine.Next());
        }
    }
}

// A struck bell-like tone: fundamental, octave and a faint inharmonic partial, each decaying.
void AddBell(Loop& loop, double start, double hz, double amp, double tau) {
    struct Partial {
        double ratio, level, decay;
    };
    static constexpr Partial kPartials[] = {{1.0, 1.0, 1.0}, {2.0, 0.22, 0.55}, {3.01, 0.06, 0.35}};
    const size_t first = static_cast<size_t>(start * kRate);
    // Six time constants: by then the fundamental is down to e^-6, about 0.25 % of its start, so
    // the cut is hardly audible. The other partials die sooner.
    const size_t count = static_cast<size_t>(6.0 * tau * kRate);
    for (const Partial& p : kPartials) {
        const double f = hz * p.ratio;
        if (f > kRate * 0.4) continue;
        // The factor per sample that brings the partial down to 1/e after tau * decay seconds.
        // Multiplying by it saves an exp call for each sample.
        const double fall = std::exp(-1.0 / (tau * p.decay * kRate));
        // A ramp of 132 samples softens the strike, which would otherwise click.
        const size_t attack = static_cast<size_t>(0.006 * kRate);
        Sine sine(f);
        double decay = amp * p.level;
        for (size_t k = 0; k < count; ++k) {
            const double env = k < attack ? static_cast<double>(k) / attack : 1.0;
            loop.Add(first + k, decay * env * sine.Next());
            decay *= fall;
        }
    }
}

// A soft round bass note.
void AddBass(Loop& loop, double start, double length, double hz, double amp) {
    const size_t first = static_cast<size_t>(start * kRate);
    // The extra second is the length of the closing fade in the envelope, which therefore ends at
    // zero.
    const size_t count = static_cast<size_t>((length + 1.0) * kRate);
    Sine fundamental(hz), octave(2.0 * hz);
    for (size_t k = 0; k < count; ++k) {
        const double t = k / kRate;
        const double env = RaisedCosine(t / 0.25) * std::exp(-t / (length * 0.8)) *
                           (1.0 - RaisedCosine((t - length) / 1.0));
        loop.Add(first + k, amp * env * (fundamental.Next() + 0.2 * octave.Next()));
    }
}

// A bubble: a short sine whose pitch rises as it decays.
void AddBubble(Loop& loop, double start, double hz, double rise, double length, double amp) {
    const size_t first = static_cast<size_t>(start * kRate);
    const size_t count = static_cast<size_t>(length * kRate);
    // Phase is accumulated from the current pitch. With a moving pitch, sin(2 * pi * f * t) would
    // sweep at the wrong rate.
    double phase = 0.0;
    for (size_t k = 0; k < count; ++k) {
        const double u = static_cast<double>(k) / count;
        // rise is the ratio of the final pitch to the first: 500 Hz with a rise of 2 passes 707 Hz
        // halfway and approaches 1000 Hz.
        const double f = hz * std::pow(rise, u);
        const double env = std::min(1.0, k / (0.002 * kRate)) * std::exp(-4.0 * u) *
                           (1.0 - RaisedCosine((u - 0.85) / 0.15));
        loop.Add(first + k, amp * env * std::sin(phase));
        phase += 2.0 * kPi * f / kRate;
    }
}

// Noise through a one-pole low-pass, run round the loop twice so that its end meets its start.
void AddHush(Loop& loop, double amp, double cutoffHz, uint32_t seed) {
    Random random(seed);
    const size_t n = loop.Size();
    std::vector<double> noise(n);
    for (double& v : noise) v = random.Range(-1.0, 1.0);
    const double a = 1.0 - std::exp(-2.0 * kPi * cutoffHz / kRate);
    double state = 0.0;
    // The first pass only brings the filter to the state it has at the end of the noise. The
    // second pass starts from there and is the one that is heard, so the last sample leads
    // smoothly into the first.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            state += a * (noise[i] - state);
            if (pass == 1) loop.Add(i, amp * state);
        }
    }
}

// Everything that distinguishes one track from another. Render needs at least one chord, two or
// more notes in each chord, a non-empty pattern and a positive bubble rate. The root comes first
// because the bass plays chord[0]; the order of the other notes does not matter, since the
// arpeggio is sorted.
struct TrackPlan {
    const char* fileName;
    double bpm;
    std::vector<std::vector<int>> chords;  // one per bar: pitch classes, root first
    int stepsPerBeat;                      // arpeggio: 1 quarter notes, 2 eighth notes
    std::vector<int> pattern;              // indices into the bar's arpeggio notes, one per step
    double bubblesPerSecond;
    uint32_t seed;
};

constexpr int kBeatsPerBar = 4;

std::vector<int16_t> Render(const TrackPlan& plan) {
    const double beat = 60.0 / plan.bpm;
    const double bar = beat * kBeatsPerBar;
    // Rounded once for the whole loop, not bar by bar, so that rounding errors do not add up. At
    // 72 bpm a bar lasts 3.333 s and eight bars make 588000 frames.
    const size_t frames = static_cast<size_t>(std::lround(bar * plan.chords.size() * kRate));
    Loop loop(frames);
    Random random(plan.seed);

    for (size_t b = 0; b < plan.chords.size(); ++b) {
        const std::vector<int>& chord = plan.chords[b];
        const double start = b * bar;
        // Pads swell a little before the bar and fade into the next one.
        for (int pc : chord) AddPad(loop, start + frames / kRate - 0.6, bar, NoteHz(Voice(pc, 52)), 0.055, 1.4, 2.0);
        AddBass(loop, start, bar, NoteHz(Voice(chord[0], 33)), 0.16);

        // The chord in rising order, with its two lowest notes repeated an octave up. D, Gb, A, Db
        // becomes 66, 69, 73, 74, 78, 81, so pattern index 4 plays 78.
        std::vector<int> arp;
        for (int pc : chord) arp.push_back(Voice(pc, 64));
        std::sort(arp.begin(), arp.end());
        arp.push_back(arp[0] + 12);
        arp.push_back(arp[1] + 12);
        const int steps = plan.stepsPerBeat * kBeatsPerBar;
        const double stepLength = beat / plan.stepsPerBeat;
        for (int s = 0; s < steps; ++s) {
            // A skipped step drops its echoes too, but the pattern still moves on, because the
            // index comes from s.
            if (random.Unit() < 0.12) continue;  // a breath now and then
            const int note = arp[plan.pattern[s % plan.pattern.size()] % arp.size()];
            const double at = start + s * stepLength + random.Range(0.0, 0.012);
            const double amp = 0.085 * random.Range(0.7, 1.0);
            const double hz = NoteHz(note);
            AddBell(loop, at, hz, amp, 0.55);
            // Echoes are counted in steps to stay in rhythm: at 72 bpm with eighth notes they
            // follow after 1.25 s and 2.5 s.
            AddBell(loop, at + 3 * stepLength, hz, amp * 0.32, 0.5);  // echo
            AddBell(loop, at + 6 * stepLength, hz, amp * 0.11, 0.45);
        }
    }

    // Bubbles rise in small clusters at random moments.
    const double seconds = frames / kRate;
    double t = random.Range(0.0, 1.0 / plan.bubblesPerSecond);
    while (t < seconds) {
        const int cluster = 1 + static_cast<int>(random.Unit() * 4);
        double at = t;
        for (int i = 0; i < cluster; ++i) {
            AddBubble(loop, at, random.Range(500.0, 1300.0), random.Range(1.5, 2.2), random.Range(0.04, 0.09),
                      random.Range(0.03, 0.06));
            at += random.Range(0.04, 0.13);
        }
        // Exponentially distributed gaps give independent random moments with the planned average:
        // 0.8 per second means 1.25 s between clusters on average.
        t += -std::log(1.0 - random.Unit()) / plan.bubblesPerSecond;
    }
    AddHush(loop, 0.05, 300.0, plan.seed ^ 0x9E3779B9u);

    // The pads were placed one loop late so that their swell wraps into the bar before; the sum is
    // periodic, so only its level is adjusted here.
    std::vector<double>& s = loop.Samples();
    // The mean must go before the peak is measured, since the shift changes the largest magnitude.
    double mean = 0.0;
    for (double v : s) mean += v;
    mean /= s.size();
    // Starts just above zero so that a silent loop does not divide by zero below.
    double peak = 1e-12;
    for (double& v : s) {
        v -= mean;
        peak = std::max(peak, std::fabs(v));
    }
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp(std::lround(s[i] * kPeak / peak * 32767.0), -32767L, 32767L));
    return out;
}

// Pitch classes.
constexpr int C = 0, Db = 1, D = 2, Eb = 3, E = 4, F = 5, Gb = 6, G = 7, Ab = 8, A = 9, Bb = 10, B = 11;

// Sharps are written as flats, so the F sharp of a D major chord appears as Gb. Every pattern here
// has one entry for each step of a bar, 8 for eighth notes and 4 for quarters, and so starts
// afresh with each chord.
std::vector<TrackPlan> Specs() {
    return {
        {"title.wav",
         72.0,
         {{D, Gb, A, Db},
          {B, D, Gb, A},
          {G, B, D, Gb},
          {A, D, E},
          {D, Gb, A, E},
          {Gb, A, Db, E},
          {G, B, D, Gb},
          {A, Db, E}},
         2,
         {0, 1, 2, 3, 4, 3, 2, 1},
         0.8,
         0x7113u},
        {"main 1.wav",
         70.0,
         {{F, A, C, E},
          {D, F, A, C},
          {Bb, D, F, A},
          {C, E, G, D},
          {A, C, E, G},
          {D, F, A, C},
          {G, Bb, D, F},
          {C, E, G, Bb}},
         2,
         {0, 2, 1, 3, 2, 4, 3, 1},
         1.0,
         0x3a1u},
        {"main 2.wav",
         66.0,
         {{A, C, E, G},
          {F, A, C, E},
          {C, E, G, B},
          {G, B, D, A},
          {D, F, A, C},
          {A, C, E, G},
          {F, A, C, E},
          {E, G, B, D}},
         1,
         {0, 2, 1, 3},
         1.2,
         0x3a2u},
        {"main 3.wav",
         75.0,
         {{Eb, G, Bb, D},
          {C, Eb, G, Bb},
          {Ab, C, Eb, G},
          {Bb, D, F, C},
          {G, Bb, D, F},
          {C, Eb, G, Bb},
          {Ab, C, Eb, G},
          {Bb, D, F, Ab}},
         2,
         {0, 1, 2, 4, 3, 2, 1, 2},
         0.9,
         0x3a3u},
        {"main 4.wav",
         63.0,
         {{C, E, G, B},
          {D, Gb, A, E},
          {B, D, Gb, A},
          {E, G, B, D},
          {C, E, G, B},
          {D, Gb, A, E},
          {A, C, E, G},
          {G, B, D, Gb}},
         1,
         {0, 3, 2, 4},
         1.4,
         0x3a4u},
        {"shop.wav",
         90.0,
         {{G, B, D, Gb},
          {E, G, B, D},
          {C, E, G, B},
          {D, Gb, A, C},
          {B, D, Gb, A},
          {E, G, B, D},
          {A, C, E, G},
          {D, Gb, A, C}},
         2,
         {0, 1, 2, 3, 4, 2, 3, 1},
         0.7,
         0x5309u},
    };
}

}  // namespace

std::vector<MusicTrack> MakeMusicTracks() {
    std::vector<MusicTrack> tracks;
    for (const TrackPlan& plan : Specs()) tracks.push_back({plan.fileName, Render(plan)});
    return tracks;
}

}  // namespace music
