// Every float through the game's sine, cosine and arc tangent (and the sine
// and cosine taken together), against the C library's double functions
// rounded to float: the bits must be the same for each of the 2^32 inputs
// (any NaN for any NaN). Prints each function's
// count of differences, the first few of them, and the time taken; exits 1
// if any differs. Optimised and on every processor, a minute or two.
//   kelvano_exhaustive_math [THREADS]
#include "state/portable_math.h"

#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Function {
    const char* name;
    float (*ours)(float);
    double (*library)(double);
};

// portableSinCos's halves stand for themselves.
float sinOfSinCos(float x) { return portableSinCos(x).sin; }
float cosOfSinCos(float x) { return portableSinCos(x).cos; }

double librarySin(double x) { return std::sin(x); }
double libraryCos(double x) { return std::cos(x); }
double libraryAtan(double x) { return std::atan(x); }

const std::array<Function, 5> FUNCTIONS{{
    {"sin", portableSin, librarySin},
    {"cos", portableCos, libraryCos},
    {"atan", portableAtan, libraryAtan},
    {"sincos's sin", sinOfSinCos, librarySin},
    {"sincos's cos", cosOfSinCos, libraryCos},
}};

bool same(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}

struct Tally {
    std::atomic<uint64_t> differing{0};
    std::mutex mutex;
    std::vector<uint32_t> first;
};

}  // namespace

int main(int argc, char** argv) {
    const unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1]))
                                      : std::max(1u, std::thread::hardware_concurrency());
    constexpr uint64_t CHUNK = 1 << 16;
    constexpr uint64_t CHUNKS = (uint64_t{1} << 32) / CHUNK;
    std::atomic<uint64_t> next{0};
    std::array<Tally, FUNCTIONS.size()> tallies;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (uint64_t chunk; (chunk = next++) < CHUNKS;) {
                for (uint64_t bits = chunk * CHUNK; bits < (chunk + 1) * CHUNK; ++bits) {
                    const float x = std::bit_cast<float>(static_cast<uint32_t>(bits));
                    for (size_t f = 0; f < FUNCTIONS.size(); ++f) {
                        const float ours = FUNCTIONS[f].ours(x);
                        const float library = static_cast<float>(FUNCTIONS[f].library(x));
                        if (same(ours, library)) continue;
                        ++tallies[f].differing;
                        const std::lock_guard lock(tallies[f].mutex);
                        if (tallies[f].first.size() < 10) tallies[f].first.push_back(static_cast<uint32_t>(bits));
                    }
                }
            }
        });
    }
    for (std::thread& w : workers) w.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bool allSame = true;
    for (size_t f = 0; f < FUNCTIONS.size(); ++f) {
        std::printf("%s: 4294967296 floats, %llu differ from the C library's\n", FUNCTIONS[f].name,
                    static_cast<unsigned long long>(tallies[f].differing.load()));
        for (uint32_t bits : tallies[f].first) {
            const float x = std::bit_cast<float>(bits);
            std::printf("  %s(%a) [0x%08X]: ours %a, the C library's %a\n", FUNCTIONS[f].name, static_cast<double>(x),
                        bits, static_cast<double>(FUNCTIONS[f].ours(x)),
                        static_cast<double>(static_cast<float>(FUNCTIONS[f].library(x))));
        }
        allSame = allSame && tallies[f].differing == 0;
    }
    std::printf("every float in %.1f s on %u threads\n", seconds, threads);
    return allSame ? 0 : 1;
}
