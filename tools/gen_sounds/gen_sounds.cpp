// Makes the game's small built-in sounds as 16-bit mono WAV files:
//   g++ -std=c++20 -O2 tools/gen_sounds/gen_sounds.cpp -o gen_sounds && ./gen_sounds assets/sounds
// Deterministic (fixed noise seed), so running it again gives the same bytes.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct Noise {
    std::uint32_t state = 0x2545F491u;
    double Next() {  // xorshift32 in [-1, 1]
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state / 2147483647.5 - 1.0;
    }
};

bool WriteWav(const std::string& path, const std::vector<double>& samples) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u32 = [f](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [f](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    for (double s : samples) {
        const double c = std::fmax(-1.0, std::fmin(1.0, s));
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767))));
    }
    return std::fclose(f) == 0;
}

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
            const double env = std::exp(-u * 5.0) * std::fmin(1.0, u * 400.0);
            v += env * (std::sin(2 * kPi * notes[k] * u) + 0.3 * std::sin(2 * kPi * notes[k] * 2.76 * u));
        }
        s[i] = 0.35 * v;
    }
    return s;
}

std::vector<double> Whoosh() {
    std::vector<double> s(static_cast<std::size_t>(kRate * 0.45));
    Noise n;
    double low = 0, band = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / s.size();
        // State-variable band-pass swept upwards, under a rise-and-fall envelope.
        const double f = 2.0 * std::sin(kPi * (300.0 + 2700.0 * t) / kRate);
        const double high = n.Next() - low - 0.5 * band;
        band += f * high;
        low += f * band;
        s[i] = 0.9 * std::sin(kPi * t) * std::sin(kPi * t) * band;
    }
    return s;
}

// Four bars at 120 bpm (8 s), chords and a small melody; ends where it begins so it loops.
std::vector<double> MusicLoop() {
    const double beat = 0.5;
    std::vector<double> s(static_cast<std::size_t>(kRate * beat * 16));
    const double chords[4][3] = {{220.0, 261.6, 329.6}, {174.6, 220.0, 261.6}, {196.0, 246.9, 293.7}, {164.8, 207.7, 246.9}};
    const double melody[16] = {659.3, 0, 587.3, 523.3, 523.3, 0, 440.0, 0, 587.3, 0, 523.3, 493.9, 415.3, 0, 493.9, 0};
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const int b = static_cast<int>(t / beat);
        const double inBeat = t - b * beat;
        const auto& ch = chords[(b / 4) % 4];
        double v = 0;
        const double padEnv = 0.6 + 0.4 * std::exp(-inBeat * 4.0);
        for (double f : ch) v += 0.12 * padEnv * std::sin(2 * kPi * f * t);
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

}  // namespace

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
    return 0;
}
