// How long making a device key pair takes: each run's time in milliseconds
// and the median. Not a test; run by hand:
//   inkwarden_enrolment_keygen_bench [runs]
#include "commands/device_key.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto keys = inkwarden::enrolment::make_device_key_pair();
        const auto end = std::chrono::steady_clock::now();
        if (!keys) {
            std::fprintf(stderr, "%s\n", keys.error().c_str());
            return 1;
        }
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        std::printf("run %d: %.1f ms\n", i + 1, times.back());
    }
    std::ranges::sort(times);
    const auto middle = times.size() / 2;
    const double median = times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    std::printf("median of %d: %.1f ms (min %.1f, max %.1f)\n", runs, median, times.front(), times.back());
    return 0;
}
