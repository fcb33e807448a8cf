// The timing loop every benchmark shares.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace inkwarden::bench {

// Runs the variants in turns, one call each per round, so that load from
// elsewhere on the machine falls on all of them alike; gives each one's
// median in milliseconds. Three calls of each first warm up handshakes,
// parsed roots and page faults. A variant that fails ends the program.
inline std::vector<double> interleaved_medians(int rounds, const std::vector<std::function<bool()>>& variants) {
    using Clock = std::chrono::steady_clock;
    for (const auto& once : variants)
        for (int i = 0; i < 3; ++i) once();
    std::vector<std::vector<double>> times(variants.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t v = 0; v < variants.size(); ++v) {
            const auto start = Clock::now();
            if (!variants[v]()) {
                std::fprintf(stderr, "variant %zu failed\n", v);
                std::exit(1);
            }
            times[v].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    std::vector<double> medians;
    for (auto& t : times) {
        std::ranges::sort(t);
        medians.push_back(t[t.size() / 2]);
    }
    return medians;
}

} // namespace inkwarden::bench
