// Makes the game's small built-in sounds as 16-bit mono WAV files (the board's under board/):
//   g++ -std=c++20 -O2 tools/gen_sounds/gen_sounds.cpp -o gen_sounds && mkdir -p assets/sounds/board assets/sounds/windows && ./gen_sounds assets/sounds
// Deterministic (fixed noise seed), so running it again gives the same bytes.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Samples per second. Lengths in seconds are multiplied by it and cut to whole samples: 0.045 s
// gives 992.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// The state must not be zero, or it would stay zero for good. Each sound makes its own generator
// from the same seed, so adding or reordering sounds leaves the noise of the others unchanged.
struct Noise {
    std::uint32_t state = 0x2545F491u;
    double Next() {  // xorshift32 in [-1, 1]
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The divisor is half of the largest 32-bit value, so the quotient runs up to 2 and the
        // result up to 1.
        return state / 2147483647.5 - 1.0;
    }
};

// Writes the 44-byte header, then the samples. Numbers go out in the machine's own byte order, so
// the little-endian layout of WAV needs a little-endian machine. False when the file cannot be
// opened or closing it fails.
bool WriteWav(const std::string& path, const std::vector<double>& samples) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u32 = [f](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [f](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    // Length of the format block that follows, up to the "data" tag.
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    // Bytes per second: 22050 samples of 2 bytes are 44100. The next two fields are the bytes per
    // sample frame and the bits per sample.
    u32(kRate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    for (double s : samples) {
        // Voices are summed freely and may pass 1.0; without the clamp such a peak would wrap to
        // the opposite sign. A sample of 1.2 is written as 32767.
        const double c = std::fmax(-1.0, std::fmin(1.0, s));
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767))));
    }
    return std::fclose(f) == 0;
}

// A 1800 Hz tone with some noise. The fall is steep enough (exp(-7.2) at the end, under a
// thousandth) that it needs no fade-out.
std::vector<double> Click() {
    std::vector<double> s(static_cast<std::size_t>(kRate * 0.045));
    Noise n;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = std::exp(-t * 160.0);
        s[i] = 0.7 * env * (std::sin(2 * kPi * 1800 * t) * 0.7 + n.Next() * 0.3);
    }
    return s;
}

std::vector<double> Chime() {
    std::vector<double> s(static_cast<std::size_t>(kRate * 0.9));
    const double notes[2] = {1046.5, 1568.0};  // C6 then G6
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0;
        for (int k = 0; k < 2; ++k) {
            const double start = k * 0.12;
            if (t < start) continue;
            const double u = t - start;
            // The second factor is a short attack: it climbs from 0 to 1 in 1/400 s, so a note
            // does not start with a click.
            const double env = std::exp(-u * 5.0) * std::fmin(1.0, u * 400.0);
            // The overtone at 2.76 times the pitch is no whole multiple, which gives a bell-like
            // ring.
            v += env * (std::sin(2 * kPi * notes[k] * u) + 0.3 * std::sin(2 * kPi * notes[k] * 2.76 * u));
        }
        // One note reaches at most 1.3 and two at most 2.6, so 0.35 keeps the peak under 0.91 and
        // clear of the clamp.
        s[i] = 0.35 * v;
    }
    return s;
}

std::vector<double> Whoosh() {
    std::vector<double> s(static_cast<std::size_t>(kRate * 0.45));
    Noise n;
    double low = 0, band = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Here t is the share of the sound done, 0 to 1, not seconds. The filter's centre climbs
        // with it from 300 Hz to 3000 Hz.
        const double t = static_cast<double>(i) / s.size();
        // State-variable band-pass swept upwards, under a rise-and-fall envelope.
        const double f = 2.0 * std::sin(kPi * (300.0 + 2700.0 * t) / kRate);
        // One filter step, and its order matters: high uses the low and band of the sample before,
        // band then uses the new high, and low the new band. The 0.5 is the damping; a smaller
        // value rings more.
        const double high = n.Next() - low - 0.5 * band;
        band += f * high;
        low += f * band;
        // The squared sine is zero at both ends and greatest in the middle, so the sound swells
        // and fades without a click.
        s[i] = 0.9 * std::sin(kPi * t) * std::sin(kPi * t) * band;
    }
    return s;
}

// Four bars at 120 bpm (8 s), chords and a small melody; ends where it begins so it loops.
std::vector<double> MusicLoop() {
    const double beat = 0.5;
    // 16 beats of half a second at 22050 samples make 176400 samples. The melody table has exactly
    // one entry per beat, so a longer loop needs a longer table.
    std::vector<double> s(static_cast<std::size_t>(kRate * beat * 16));
    // One chord per bar, in Hz with the root first: A minor, F, G and E major.
    const double chords[4][3] = {{220.0, 261.6, 329.6}, {174.6, 220.0, 261.6}, {196.0, 246.9, 293.7}, {164.8, 207.7, 246.9}};
    // One pitch per beat; 0 is a rest.
    const double melody[16] = {659.3, 0, 587.3, 523.3, 523.3, 0, 440.0, 0, 587.3, 0, 523.3, 493.9, 415.3, 0, 493.9, 0};
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // At t = 2.75 s the beat is 5 and inBeat is 0.25, which picks the second chord and the
        // sixth melody entry.
        const int b = static_cast<int>(t / beat);
        const double inBeat = t - b * beat;
        const auto& ch = chords[(b / 4) % 4];
        double v = 0;
        const double padEnv = 0.6 + 0.4 * std::exp(-inBeat * 4.0);
        // The sine runs on t rather than inBeat, so a held chord keeps its phase across beats;
        // only its loudness pulses, from 1.0 down to about 0.65.
        for (double f : ch) v += 0.12 * padEnv * std::sin(2 * kPi * f * t);
        // Half the root's frequency, an octave below the chord.
        v += 0.18 * std::exp(-inBeat * 6.0) * std::sin(2 * kPi * ch[0] / 2 * t);  // bass on every beat
        if (melody[b] > 0) {
            const double env = std::exp(-inBeat * 3.5) * std::fmin(1.0, inBeat * 200.0);
            v += 0.22 * env * (std::sin(2 * kPi * melody[b] * t) + 0.25 * std::sin(4 * kPi * melody[b] * t));
        }
        // Fade the first and last few milliseconds so the seam does not click.
        const double edge = std::fmin(1.0, std::fmin(t, s.size() / double(kRate) - t) / 0.005);
        s[i] = v * edge;
    }
    return s;
}

// ---- the board's sounds ----

// One voice of a board sound: a pitch glide (or noise) under an attack-decay envelope.
struct Voice {
    double start = 0;     // seconds into the sound
    double length = 0.2;  // seconds
    double from = 440, to = 440;  // Hz, glided exponentially; 0 for noise only
    // At 12 the voice drops to about 37% in 83 ms.
    double decay = 12;    // envelope fall per second
    // A crossfade, not an addition: at 1 the tone is gone altogether.
    double noise = 0;     // 0..1 of filtered noise mixed in
    double level = 0.5;
    double bright = 0.3;  // share of the second and third harmonics
};

// Mixes the voices by adding them into one buffer that reaches to the latest end among them. They
// draw in turn from a single noise generator, even a voice with no noise in it, so reordering a
// list or lengthening an earlier voice changes the noise of the later ones.
std::vector<double> Render(const std::vector<Voice>& voices) {
    double end = 0;
    for (const auto& v : voices) end = std::fmax(end, v.start + v.length);
    // The extra sample makes room for rounding down, and leaves one silent sample for an empty
    // list.
    std::vector<double> s(static_cast<std::size_t>(kRate * end) + 1, 0.0);
    Noise n;
    for (const auto& v : voices) {
        double phase = 0, low = 0;
        const auto first = static_cast<std::size_t>(v.start * kRate);
        const auto count = static_cast<std::size_t>(v.length * kRate);
        for (std::size_t i = 0; i < count && first + i < s.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            // Equal times give equal pitch ratios: 520 to 780 Hz passes about 637 Hz halfway. A
            // start of 0 skips the division and marks a voice without tone; with a tone, the
            // target must be above 0 too.
            const double f = v.from > 0 ? v.from * std::pow(v.to / v.from, t / v.length) : 0;
            // The phase is added up sample by sample because the pitch moves; computing it as
            // pitch times time would bend the glide away from its target.
            phase += 2 * kPi * f / kRate;
            // Decay, then an attack of 1/600 s, then a release over the last 5 ms. The release
            // brings even a slowly falling voice to silence at its end, so cutting it off there
            // makes no click.
            const double env = std::exp(-t * v.decay) * std::fmin(1.0, t * 600.0) * std::fmin(1.0, (v.length - t) * 200.0);
            // A simple low-pass: each sample moves a quarter of the way to the new noise value,
            // which takes off the harsh top.
            low += 0.25 * (n.Next() - low);
            const double tone = f > 0 ? std::sin(phase) + v.bright * (0.6 * std::sin(2 * phase) + 0.4 * std::sin(3 * phase)) : 0;
            // The low-pass leaves roughly 0.38 of the noise's strength; the 2.5 brings it back
            // near the level it had.
            s[first + i] += v.level * env * ((1 - v.noise) * tone + v.noise * low * 2.5);
        }
    }
    return s;
}

// A steady pitch: with both ends equal, the glide ratio in Render is 1.
Voice Note(double start, double freq, double length = 0.18, double level = 0.45) {
    Voice v;
    v.start = start;
    v.from = v.to = freq;
    v.length = length;
    v.level = level;
    v.decay = 10;
    return v;
}

// Falls more slowly than a Note (6 against 10), so the end of the glide can still be heard.
Voice Glide(double start, double from, double to, double length, double level = 0.45) {
    Voice v;
    v.start = start;
    v.from = from;
    v.to = to;
    v.length = length;
    v.level = level;
    v.decay = 6;
    return v;
}

// A noise burst with a fast fall. With no pitch it is noise alone; with one, such as 120, three
// tenths of it is a tone that gives the hit some body.
Voice Crack(double start, double length, double level = 0.6, double pitch = 0) {
    Voice v;
    v.start = start;
    v.length = length;
    v.from = v.to = pitch;
    v.noise = pitch > 0 ? 0.7 : 1.0;
    v.decay = 18;
    v.level = level;
    return v;
}

// Keeps only the pointer to the name, so the text must outlive the list: a literal or a static
// buffer.
struct Named {
    const char* name;
    std::vector<double> samples;
};

// Each name becomes a file name exactly as spelled here, so a changed letter makes a different
// file.
std::vector<Named> BoardSounds() {
    std::vector<Named> out;
    auto add = [&](const char* name, std::vector<Voice> v) { out.push_back({name, Render(v)}); };
    add("Switch", {Glide(0, 520, 780, 0.12, 0.4)});
    add("WrongSwitch", {Glide(0, 330, 220, 0.18, 0.4), Glide(0.1, 300, 200, 0.16, 0.35)});
    // A match climbs a scale with each chained match.
    const double scale[7] = {523.3, 587.3, 659.3, 698.5, 784.0, 880.0, 987.8};
    for (int i = 0; i < 7; ++i) {
        // Static because the list still points at these names after the return, with a buffer for
        // each so that they do not overwrite one another. The longest text, "Match_chrom_7", takes
        // 14 of the 16 bytes.
        static char names[7][16];
        std::snprintf(names[i], sizeof names[i], "Match_chrom_%d", i + 1);
        // The quieter second note is a fifth higher and 40 ms later: 523.3 Hz is joined by about
        // 785 Hz.
        add(names[i], {Note(0, scale[i], 0.2), Note(0.04, scale[i] * 1.5, 0.16, 0.25)});
    }
    add("LaiserBusterAction", {Glide(0, 1800, 300, 0.35, 0.4), Crack(0, 0.2, 0.3)});
    add("StarBusterAction", {Note(0, 1046.5, 0.15), Note(0.06, 1318.5, 0.15), Note(0.12, 1568.0, 0.2)});
    add("RainbowAction", {Note(0, 523.3, 0.12), Note(0.05, 659.3, 0.12), Note(0.1, 784.0, 0.12), Note(0.15, 1046.5, 0.12),
                          Note(0.2, 1318.5, 0.25)});
    add("StarApear", {Glide(0, 800, 1600, 0.2, 0.35), Note(0.15, 1568.0, 0.2, 0.3)});
    add("RainbowAppear", {Glide(0, 400, 1200, 0.3, 0.35), Note(0.25, 1046.5, 0.25, 0.3)});
    add("BoosterApear", {Glide(0, 300, 900, 0.22, 0.4)});
    add("Hammer", {Crack(0, 0.12, 0.7, 120), Crack(0.02, 0.2, 0.4)});
    add("CannonFire", {Crack(0, 0.35, 0.8, 70), Glide(0, 160, 60, 0.3, 0.5)});
    add("WallBreak", {Crack(0, 0.18, 0.6, 240), Crack(0.05, 0.15, 0.4)});
    // Three overlapping bursts, the later ones shorter and softer; the last sets the length, 0.16
    // + 0.2 = 0.36 s.
    add("WallDestroy", {Crack(0, 0.3, 0.7, 180), Crack(0.08, 0.25, 0.5), Crack(0.16, 0.2, 0.4)});
    add("bucket-fill", {Glide(0, 300, 600, 0.25, 0.35), Crack(0, 0.1, 0.15)});
    add("bucket-active", {Note(0, 659.3, 0.12), Note(0.08, 880.0, 0.2)});
    add("bucket-splash-onboard", {Crack(0, 0.25, 0.5, 400), Glide(0.02, 900, 300, 0.2, 0.25)});
    add("candle-clear", {Glide(0, 700, 350, 0.3, 0.3), Crack(0, 0.2, 0.2)});
    add("meter-sfx", {Note(0, 880.0, 0.08), Note(0.06, 1174.7, 0.1)});
    add("parquet", {Crack(0, 0.1, 0.5, 300), Crack(0.06, 0.1, 0.35, 260)});
    add("JumboBlockExplotion", {Crack(0, 0.45, 0.8, 90), Glide(0, 240, 60, 0.4, 0.5)});
    add("5MovesLeft", {Note(0, 880.0, 0.12), Note(0.15, 880.0, 0.12), Note(0.3, 659.3, 0.25)});
    add("BoardStart", {Glide(0, 262, 523, 0.25, 0.35), Note(0.2, 784.0, 0.25, 0.3)});
    add("Reshuffle", {Crack(0, 0.4, 0.25), Glide(0, 400, 800, 0.4, 0.25)});
    add("PaperBox", {Crack(0, 0.15, 0.5, 500), Crack(0.05, 0.12, 0.3)});
    add("nalbaki_explosion", {Note(0, 1760.0, 0.15, 0.35), Crack(0, 0.2, 0.4, 2400)});
    add("chain-break", {Crack(0, 0.1, 0.5, 1400), Crack(0.07, 0.1, 0.4, 1200)});
    add("chain-lock-break", {Crack(0, 0.12, 0.5, 1200), Note(0.08, 1318.5, 0.2, 0.3)});
    add("ReleaseSofa", {Glide(0, 200, 400, 0.3, 0.4), Note(0.25, 523.3, 0.2, 0.3)});
    add("candle-on", {Crack(0, 0.08, 0.3, 900), Glide(0.04, 500, 700, 0.25, 0.25)});
    add("glass", {Crack(0, 0.15, 0.5, 2200), Note(0.02, 2637.0, 0.15, 0.2)});
    add("wood", {Crack(0, 0.14, 0.6, 260)});
    add("grass", {Crack(0, 0.2, 0.35)});
    add("iron-wall", {Crack(0, 0.2, 0.6, 600), Note(0, 1250.0, 0.3, 0.25)});
    return out;
}

}  // namespace

// ---- the level windows' sounds ----

std::vector<Named> WindowSounds() {
    std::vector<Named> out;
    auto add = [&](const char* name, std::vector<Voice> v) { out.push_back({name, Render(v)}); };
    add("CloseMiniWindow", {Glide(0, 900, 600, 0.1, 0.35)});
    add("PreMatch3Theme", {Note(0, 392.0, 0.3), Note(0.15, 523.3, 0.3), Note(0.3, 659.3, 0.3), Note(0.45, 784.0, 0.5)});
    {
        // Little coins tumbling: quick bright ticks over one second.
        std::vector<Voice> v;
        // Ticks start every 0.1 s and last 0.06 s, so a short silence separates them. Even ones
        // take the higher pitch.
        for (int i = 0; i < 10; ++i) v.push_back(Note(i * 0.1, i % 2 ? 1975.5 : 2349.3, 0.06, 0.25));
        add("CoinRotate", v);
    }
    add("CoinAddition", {Note(0, 1318.5, 0.12), Note(0.08, 1760.0, 0.25)});
    add("HomeLevelWin", {Note(0, 523.3, 0.25), Note(0.2, 659.3, 0.25), Note(0.4, 784.0, 0.25), Note(0.6, 1046.5, 0.6),
                         Note(0.6, 784.0, 0.6, 0.3)});
    // Each glide starts 50 ms before the one before it ends, so the falling line has no gaps.
    add("Match3LoseTheme", {Glide(0, 440, 415.3, 0.4), Glide(0.35, 392, 370, 0.4), Glide(0.7, 349.2, 261.6, 0.8)});
    add("Match3WinTheme", {Note(0, 523.3, 0.2), Note(0.15, 659.3, 0.2), Note(0.3, 784.0, 0.2), Note(0.45, 1046.5, 0.5),
                           Note(0.45, 1318.5, 0.5, 0.3)});
    add("Match3StartMenu", {Note(0, 659.3, 0.2), Note(0.12, 784.0, 0.3)});
    {
        // Coins pouring into the header: rising ticks, then a bright landing.
        std::vector<Voice> v;
        // The pitch rises 110 Hz a tick, from 1568 to 2338 Hz; the last tick ends at 0.55 s, just
        // before the landing note at 0.6 s.
        for (int i = 0; i < 8; ++i) v.push_back(Note(i * 0.07, 1568.0 + 110.0 * i, 0.06, 0.22));
        v.push_back(Note(0.6, 2093.0, 0.35, 0.3));
        add("CoinsCollect", v);
    }
    {
        // The loading window's ride: a looping tune, an engine's low pulse and a two-tone horn.
        std::vector<Voice> tune;
        const double notes[] = {392.0, 440.0, 523.3, 440.0, 587.3, 523.3, 440.0, 392.0};
        // The last note ends at 3.5 + 0.45 = 3.95 s, and its release reaches silence there, so a
        // repeat starts cleanly.
        for (int i = 0; i < 8; ++i) tune.push_back(Note(i * 0.5, notes[i], 0.45, 0.25));
        add("LoadingIntroBackground", tune);
        std::vector<Voice> engine;
        // Pulses of 0.14 s every 0.125 s overlap by 15 ms, which keeps the engine running without
        // breaks.
        for (int i = 0; i < 16; ++i) engine.push_back(Glide(i * 0.125, 70, 90, 0.14, 0.3));
        add("LoadingIntroEngine", engine);
        add("LoadingIntroHorn", {Note(0, 440.0, 0.22, 0.45), Note(0, 554.4, 0.22, 0.3)});
    }
    return out;
}

// Writes the four general sounds, then the board's, then the windows'. The folders must exist
// beforehand, as opening a file does not create them. The first failed file ends the run with 1,
// and files written before it stay.
int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "assets/sounds";
    const struct {
        const char* name;
        std::vector<double> samples;
    } sounds[] = {{"click", Click()}, {"chime", Chime()}, {"whoosh", Whoosh()}, {"music_loop", MusicLoop()}};
    for (const auto& s : sounds) {
        const std::string path = dir + "/" + s.name + ".wav";
        if (!WriteWav(path, s.samples)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s: %.2f s\n", path.c_str(), static_cast<double>(s.samples.size()) / kRate);
    }
    // The board's sounds go to a folder of their own, each file named after its clip.
    const std::string board = dir + "/board";
    for (const auto& s : BoardSounds()) {
        const std::string path = board + "/" + s.name + ".wav";
        if (!WriteWav(path, s.samples)) {
            std::fprintf(stderr, "cannot write %s (does %s exist?)\n", path.c_str(), board.c_str());
            return 1;
        }
    }
    // Builds the list again just to count it; the result is the same as in the loop because
    // nothing in it varies.
    std::printf("%s: %zu board sounds\n", board.c_str(), BoardSounds().size());
    const std::string windows = dir + "/windows";
    for (const auto& s : WindowSounds()) {
        const std::string path = windows + "/" + s.name + ".wav";
        if (!WriteWav(path, s.samples)) {
            std::fprintf(stderr, "cannot write %s (does %s exist?)\n", path.c_str(), windows.c_str());
            return 1;
        }
    }
    std::printf("%s: %zu window sounds\n", windows.c_str(), WindowSounds().size());
    return 0;
}
