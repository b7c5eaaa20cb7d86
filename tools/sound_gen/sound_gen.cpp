// guardline_sound_gen: writes the game's sound clips as 16-bit mono PCM WAV files.
//
//   guardline_sound_gen [--out DIR] [--check]
//
// Every clip is synthesised from fixed parameters and a fixed noise seed, so repeated runs give
// the same bytes (with the same maths library): the committed files can be checked against the
// generator (--check exits 1 when any file differs or is missing). Without --out the files go
// to the source tree's assets/resources/Audio/.
//
// Sections: WAV writing; synthesis helpers; the clips; the command line.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{
constexpr double PI = 3.14159265358979323846;
constexpr int SFX_RATE = 44100;
// Music loops are long and soft-edged; half the rate keeps the committed files small.
constexpr int MUSIC_RATE = 22050;

// ---- WAV writing ----

struct Clip
{
    std::string fileName;
    int rate = SFX_RATE;
    std::vector<double> samples;  // mono, nominally in [-1, 1]
};

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

std::vector<uint8_t> EncodeWav(const Clip& clip)
{
    const uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    PutU32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(out, 16);
    PutU16(out, 1);  // PCM
    PutU16(out, 1);  // mono
    PutU32(out, static_cast<uint32_t>(clip.rate));
    PutU32(out, static_cast<uint32_t>(clip.rate * 2));
    PutU16(out, 2);
    PutU16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutU32(out, dataBytes);
    for (double s : clip.samples)
    {
        const double clamped = std::clamp(s, -1.0, 1.0);
        const auto value = static_cast<int16_t>(std::lround(clamped * 32767.0));
        PutU16(out, static_cast<uint16_t>(value));
    }
    return out;
}

// ---- Synthesis helpers ----

// A deterministic noise source (xorshift32), the same on every platform.
class Noise
{
public:
    explicit Noise(uint32_t seed) : m_state(seed ? seed : 1u) {}
    // Uniform in [-1, 1].
    double Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<double>(m_state) / 2147483647.5 - 1.0;
    }

private:
    uint32_t m_state;
};

std::vector<double> Silence(int rate, double seconds)
{
    return std::vector<double>(static_cast<size_t>(std::lround(seconds * rate)), 0.0);
}

double Midi(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Adds a tone gliding from `f0` to `f1` Hz, starting at `start` seconds, with a short attack
// and an exponential decay of time constant `decay` seconds; `harmonics` adds odd overtones
// for a brighter, square-ish voice.
void AddTone(std::vector<double>& out, int rate, double start, double length, double f0, double f1,
             double gain, double decay, int harmonics = 1)
{
    const size_t first = static_cast<size_t>(std::lround(start * rate));
    const size_t count = static_cast<size_t>(std::lround(length * rate));
    double phase = 0.0;
    const double attack = std::min(0.004, length / 4.0);
    for (size_t i = 0; i < count && first + i < out.size(); ++i)
    {
        const double t = static_cast<double>(i) / rate;
        const double f = f0 + (f1 - f0) * (t / length);
        phase += 2.0 * PI * f / rate;
        double v = 0.0;
        for (int h = 1; h <= harmonics; h += 2)
            v += std::sin(phase * h) / h;
        double env = std::exp(-t / decay);
        if (t < attack)
            env *= t / attack;
        // A 5 ms release so that nothing ends on a step.
        const double remaining = length - t;
        if (remaining < 0.005)
            env *= remaining / 0.005;
        out[first + i] += gain * v * env;
    }
}

// Adds filtered noise: a one-pole low-pass with coefficient `smooth` (0 bright, near 1 dark).
void AddNoise(std::vector<double>& out, int rate, double start, double length, double gain, double decay,
              double smooth, Noise& noise)
{
    const size_t first = static_cast<size_t>(std::lround(start * rate));
    const size_t count = static_cast<size_t>(std::lround(length * rate));
    double low = 0.0;
    for (size_t i = 0; i < count && first + i < out.size(); ++i)
    {
        const double t = static_cast<double>(i) / rate;
        low = smooth * low + (1.0 - smooth) * noise.Next();
        const double remaining = length - t;
        double env = std::exp(-t / decay);
        if (remaining < 0.005)
            env *= remaining / 0.005;
        out[first + i] += gain * low * env;
    }
}

// Adds a held tone with a slow swell in and out (a sine envelope over `length` seconds).
void AddPad(std::vector<double>& out, int rate, double start, double length, double f, double gain)
{
    const size_t first = static_cast<size_t>(std::lround(start * rate));
    const size_t count = static_cast<size_t>(std::lround(length * rate));
    for (size_t i = 0; i < count && first + i < out.size(); ++i)
    {
        const double t = static_cast<double>(i) / rate;
        const double env = std::sin(PI * t / length);
        out[first + i] += gain * env * std::sin(2.0 * PI * f * t);
    }
}

// Scales the clip so that its peak is `peak`.
void Normalise(std::vector<double>& samples, double peak)
{
    double max = 0.0;
    for (double s : samples)
        max = std::max(max, std::fabs(s));
    if (max > 0.0)
        for (double& s : samples)
            s *= peak / max;
}

// ---- The clips ----

Clip Click()
{
    Clip c{"click.wav", SFX_RATE, Silence(SFX_RATE, 0.03)};
    Noise noise(0x1234u);
    AddTone(c.samples, c.rate, 0.0, 0.03, 2400.0, 1800.0, 0.7, 0.006);
    AddNoise(c.samples, c.rate, 0.0, 0.01, 0.4, 0.002, 0.2, noise);
    Normalise(c.samples, 0.8);
    return c;
}

Clip ButtonPositive()
{
    Clip c{"button_positive.wav", SFX_RATE, Silence(SFX_RATE, 0.16)};
    AddTone(c.samples, c.rate, 0.0, 0.07, Midi(76), Midi(76), 0.6, 0.05, 3);
    AddTone(c.samples, c.rate, 0.06, 0.1, Midi(83), Midi(83), 0.6, 0.06, 3);
    Normalise(c.samples, 0.7);
    return c;
}

Clip ButtonNegative()
{
    Clip c{"button_negative.wav", SFX_RATE, Silence(SFX_RATE, 0.18)};
    AddTone(c.samples, c.rate, 0.0, 0.18, Midi(67), Midi(60), 0.6, 0.08, 3);
    Normalise(c.samples, 0.7);
    return c;
}

Clip UpgradeButton()
{
    Clip c{"upgrade_button.wav", SFX_RATE, Silence(SFX_RATE, 0.3)};
    const int notes[] = {72, 76, 79};
    for (int i = 0; i < 3; ++i)
        AddTone(c.samples, c.rate, 0.07 * i, 0.3 - 0.07 * i, Midi(notes[i]), Midi(notes[i]), 0.5, 0.07, 3);
    Normalise(c.samples, 0.7);
    return c;
}

Clip Talk()
{
    Clip c{"talk.wav", SFX_RATE, Silence(SFX_RATE, 0.36)};
    // Syllable-like blips around a speaking pitch.
    const int notes[] = {57, 60, 55, 59, 56};
    for (int i = 0; i < 5; ++i)
        AddTone(c.samples, c.rate, 0.07 * i, 0.06, Midi(notes[i]), Midi(notes[i]) * 0.94, 0.5, 0.03, 5);
    Normalise(c.samples, 0.6);
    return c;
}

Clip NewRecord()
{
    Clip c{"new_record.wav", SFX_RATE, Silence(SFX_RATE, 0.8)};
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i)
        AddTone(c.samples, c.rate, 0.1 * i, 0.8 - 0.1 * i, Midi(notes[i]), Midi(notes[i]), 0.5,
                i == 3 ? 0.25 : 0.08, 3);
    Normalise(c.samples, 0.75);
    return c;
}

Clip PrizeBoxCoins()
{
    Clip c{"prize_box_coins.wav", SFX_RATE, Silence(SFX_RATE, 0.45)};
    for (int i = 0; i < 3; ++i)
    {
        const double t = 0.08 * i;
        AddTone(c.samples, c.rate, t, 0.45 - t, Midi(83), Midi(83), 0.35, 0.05);
        AddTone(c.samples, c.rate, t + 0.04, 0.41 - t, Midi(88), Midi(88), 0.4, 0.12);
    }
    Normalise(c.samples, 0.7);
    return c;
}

Clip PrizeBoxTopReward()
{
    Clip c{"prize_box_top_reward.wav", SFX_RATE, Silence(SFX_RATE, 1.0)};
    Noise noise(0xBEEFu);
    const int notes[] = {79, 83, 86, 91, 95};
    for (int i = 0; i < 5; ++i)
        AddTone(c.samples, c.rate, 0.06 * i, 1.0 - 0.06 * i, Midi(notes[i]), Midi(notes[i]), 0.35, 0.2);
    AddNoise(c.samples, c.rate, 0.0, 0.6, 0.08, 0.2, 0.0, noise);
    Normalise(c.samples, 0.75);
    return c;
}

Clip PrizeBoxKeyUnlocked()
{
    Clip c{"prize_box_key_unlocked.wav", SFX_RATE, Silence(SFX_RATE, 0.5)};
    Noise noise(0x5EEDu);
    // The lock's two clicks, then a chime.
    AddNoise(c.samples, c.rate, 0.0, 0.02, 0.6, 0.004, 0.3, noise);
    AddNoise(c.samples, c.rate, 0.06, 0.02, 0.6, 0.004, 0.3, noise);
    AddTone(c.samples, c.rate, 0.1, 0.4, Midi(84), Midi(84), 0.5, 0.15);
    AddTone(c.samples, c.rate, 0.1, 0.4, Midi(91), Midi(91), 0.25, 0.1);
    Normalise(c.samples, 0.75);
    return c;
}

Clip Gunshot()
{
    Clip c{"gunshot.wav", SFX_RATE, Silence(SFX_RATE, 0.9)};
    Noise noise(0xC0FFEEu);
    // The crack (bright, very short), the body (darker, longer) and a low thump.
    AddNoise(c.samples, c.rate, 0.0, 0.05, 1.0, 0.008, 0.05, noise);
    AddNoise(c.samples, c.rate, 0.0, 0.5, 0.8, 0.09, 0.85, noise);
    AddTone(c.samples, c.rate, 0.0, 0.25, 110.0, 45.0, 0.9, 0.06);
    // The tail: the report coming back off the buildings, dark and fading.
    for (int i = 1; i <= 4; ++i)
        AddNoise(c.samples, c.rate, 0.07 * i, 0.9 - 0.07 * i, 0.35 / i, 0.12, 0.93, noise);
    Normalise(c.samples, 0.95);
    return c;
}

// A body hitting the ground: a low, falling thump with a short dull slap on top.
Clip Tackle()
{
    Clip c{"tackle.wav", SFX_RATE, Silence(SFX_RATE, 0.4)};
    Noise noise(0x7AC1Eu);
    AddTone(c.samples, c.rate, 0.0, 0.4, 95.0, 38.0, 1.0, 0.09);
    AddTone(c.samples, c.rate, 0.0, 0.15, 190.0, 120.0, 0.35, 0.03);
    AddNoise(c.samples, c.rate, 0.0, 0.12, 0.7, 0.025, 0.9, noise);
    AddNoise(c.samples, c.rate, 0.06, 0.2, 0.25, 0.05, 0.96, noise);  // cloth and gravel
    Normalise(c.samples, 0.9);
    return c;
}

// A bright two-partial bell: the route locked onto an attacker.
Clip Mark()
{
    Clip c{"mark.wav", SFX_RATE, Silence(SFX_RATE, 0.45)};
    AddTone(c.samples, c.rate, 0.0, 0.45, 1568.0, 1568.0, 0.6, 0.12);
    AddTone(c.samples, c.rate, 0.0, 0.3, 1568.0 * 2.76, 1568.0 * 2.76, 0.2, 0.05);
    AddTone(c.samples, c.rate, 0.05, 0.4, 2093.0, 2093.0, 0.35, 0.1);
    Normalise(c.samples, 0.7);
    return c;
}

// Air rushing past: band-limited noise that swells and fades, its colour opening up.
Clip Whoosh()
{
    const double length = 0.45;
    Clip c{"whoosh.wav", SFX_RATE, Silence(SFX_RATE, length)};
    Noise noise(0x5A1Fu);
    double low = 0.0;
    double lower = 0.0;
    for (size_t i = 0; i < c.samples.size(); ++i)
    {
        const double t = static_cast<double>(i) / c.rate / length;
        // The filter opens towards the middle of the sound and closes again.
        const double smooth = 0.97 - 0.25 * std::sin(PI * t);
        low = smooth * low + (1.0 - smooth) * noise.Next();
        lower = smooth * lower + (1.0 - smooth) * low;
        const double env = std::pow(std::sin(PI * t), 2.0);
        c.samples[i] = (low - lower) * env;
    }
    Normalise(c.samples, 0.7);
    return c;
}

// The level won: a rising major arpeggio that lands on a held chord with a sparkle.
Clip WinJingle()
{
    Clip c{"win_jingle.wav", SFX_RATE, Silence(SFX_RATE, 1.6)};
    Noise noise(0x71A5u);
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i)
        AddTone(c.samples, c.rate, 0.11 * i, 0.3, Midi(notes[i]), Midi(notes[i]), 0.5, 0.12, 3);
    for (int note : {72, 76, 79, 84})
        AddTone(c.samples, c.rate, 0.48, 1.12, Midi(note), Midi(note), 0.3, 0.45, 3);
    for (int i = 0; i < 6; ++i)
        AddTone(c.samples, c.rate, 0.5 + 0.07 * i, 0.25, Midi(96 + (i % 3) * 3), Midi(96 + (i % 3) * 3), 0.12,
                0.06);
    AddNoise(c.samples, c.rate, 0.48, 0.5, 0.06, 0.15, 0.0, noise);
    Normalise(c.samples, 0.85);
    return c;
}

// The attempt lost: two falling low notes, the second a tritone down and held.
Clip FailSting()
{
    Clip c{"fail_sting.wav", SFX_RATE, Silence(SFX_RATE, 1.1)};
    AddTone(c.samples, c.rate, 0.0, 0.25, Midi(62), Midi(61), 0.5, 0.15, 5);
    AddTone(c.samples, c.rate, 0.22, 0.88, Midi(56), Midi(54), 0.55, 0.4, 5);
    AddTone(c.samples, c.rate, 0.22, 0.88, Midi(44), Midi(42), 0.45, 0.45, 3);
    Normalise(c.samples, 0.8);
    return c;
}

// Adds `tail` (a render that ran past the loop's end) back onto the loop's start, so that the
// loop's end joins its start as if the music went on: a note still ringing at the end rings on
// at the start of the next pass, and the last sample leads into the first without a step.
void FoldLoop(std::vector<double>& loop, const std::vector<double>& render)
{
    for (size_t i = 0; i < render.size(); ++i)
        loop[i % loop.size()] += render[i];
}

// A loop of `bass.size()` beats at `bpm`. Nothing in it falls silent: the bass notes ring into
// each other, a soft pad holds the chord of each bar across the bar lines, and every note that
// runs past the end is folded back onto the start (FoldLoop).
Clip MusicLoop(const char* fileName, double bpm, const std::vector<int>& bass, const std::vector<int>& lead,
               double leadDecay, int leadHarmonics)
{
    const double beat = 60.0 / bpm;
    const double length = beat * static_cast<double>(bass.size());
    Clip c{fileName, MUSIC_RATE, Silence(MUSIC_RATE, length)};
    // Two beats of room past the end for the tails before they are folded back.
    std::vector<double> render = Silence(MUSIC_RATE, length + 2.0 * beat);
    Noise noise(0xD00Du);
    for (size_t i = 0; i < bass.size(); ++i)
    {
        const double t = beat * static_cast<double>(i);
        AddTone(render, c.rate, t, beat * 1.6, Midi(bass[i]), Midi(bass[i]), 0.5, beat * 0.6, 3);
        // A soft hat on the off-beat.
        AddNoise(render, c.rate, t + beat * 0.5, 0.04, 0.12, 0.01, 0.0, noise);
    }
    // The pad: each bar's root with a fifth and an octave above, swelling in and out so that
    // neighbouring bars overlap by half a beat.
    for (size_t bar = 0; bar * 4 < bass.size(); ++bar)
    {
        const double t = beat * 4.0 * static_cast<double>(bar);
        const int root = bass[bar * 4] + 12;
        for (const int interval : {0, 7, 12})
            AddPad(render, c.rate, t, beat * 4.5, Midi(root + interval), 0.07);
    }
    const double step = beat / 2.0;
    for (size_t i = 0; i < lead.size(); ++i)
    {
        if (lead[i] <= 0)
            continue;  // a rest: the pad and the bass carry on under it
        AddTone(render, c.rate, step * static_cast<double>(i), step * 1.5, Midi(lead[i]), Midi(lead[i]), 0.3,
                leadDecay, leadHarmonics);
    }
    FoldLoop(c.samples, render);
    Normalise(c.samples, 0.6);
    return c;
}

std::vector<Clip> AllClips()
{
    std::vector<Clip> clips;
    clips.push_back(Click());
    clips.push_back(ButtonPositive());
    clips.push_back(ButtonNegative());
    clips.push_back(UpgradeButton());
    clips.push_back(Talk());
    clips.push_back(NewRecord());
    clips.push_back(PrizeBoxCoins());
    clips.push_back(PrizeBoxTopReward());
    clips.push_back(PrizeBoxKeyUnlocked());
    clips.push_back(Gunshot());
    clips.push_back(Tackle());
    clips.push_back(Mark());
    clips.push_back(Whoosh());
    clips.push_back(WinJingle());
    clips.push_back(FailSting());
    // Four bars under play: a soft pulse in D minor that loops without a seam.
    clips.push_back(MusicLoop("music_bed.wav", 112.0,
                              {50, 50, 53, 53, 46, 46, 48, 48, 50, 50, 53, 53, 45, 45, 48, 49},
                              {74, 0, 0, 77, 0, 76, 74, 0, 70, 0, 0,  72, 0, 74, 0, 0,
                               74, 0, 0, 77, 0, 79, 77, 0, 76, 0, 73, 0,  0, 0,  0, 0},
                              0.3, 1));
    // Two bars in A minor, driving.
    clips.push_back(MusicLoop("music_main.wav", 128.0, {45, 45, 48, 43, 45, 45, 41, 43},
                              {69, 0, 72, 69, 76, 0, 74, 72, 69, 0, 72, 74, 72, 0, 67, 0}, 0.12, 3));
    // Two bars in C major, gentle.
    clips.push_back(MusicLoop("music_menu.wav", 96.0, {48, 48, 45, 45, 41, 41, 43, 43},
                              {72, 0, 76, 0, 79, 0, 76, 0, 77, 0, 76, 0, 74, 0, 71, 0}, 0.25, 1));
    return clips;
}

// ---- The command line ----

std::vector<uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int Usage()
{
    std::fprintf(stderr, "usage: guardline_sound_gen [--out DIR] [--check]\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv)
{
#ifdef GUARDLINE_ASSETS_DIR
    std::filesystem::path outDir = std::filesystem::path(GUARDLINE_ASSETS_DIR) / "resources" / "Audio";
#else
    std::filesystem::path outDir = "Audio";
#endif
    bool check = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            outDir = argv[++i];
        else if (std::strcmp(argv[i], "--check") == 0)
            check = true;
        else
            return Usage();
    }
    int differing = 0;
    if (!check)
    {
        std::error_code ec;
        std::filesystem::create_directories(outDir, ec);
    }
    for (const Clip& clip : AllClips())
    {
        const std::vector<uint8_t> bytes = EncodeWav(clip);
        const std::filesystem::path path = outDir / clip.fileName;
        if (check)
        {
            if (ReadFile(path) != bytes)
            {
                std::fprintf(stderr, "%s: differs from the generator's output\n", path.string().c_str());
                ++differing;
            }
            continue;
        }
        if (!WriteFile(path, bytes))
        {
            std::fprintf(stderr, "%s: cannot write\n", path.string().c_str());
            return 1;
        }
        std::printf("%s (%.2f s)\n", path.string().c_str(),
                    static_cast<double>(clip.samples.size()) / clip.rate);
    }
    return differing == 0 ? 0 : 1;
}
