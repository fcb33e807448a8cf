// Records every wiped release while in scope (every buffer of the wiping
// allocator, and every wipe()): where the buffer was, how long, and whether it
// had been zeroed by then.
#pragma once

#include "base/wipe.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace inkwarden::session::testing {

struct Release {
    const std::uint8_t* data;
    std::size_t size;
    bool zeroed;
};

class ReleaseLog {
public:
    ReleaseLog() {
        entries().clear();
        wipe::set_release_observer(&record);
    }
    ~ReleaseLog() { wipe::set_release_observer(nullptr); }
    ReleaseLog(const ReleaseLog&) = delete;
    ReleaseLog& operator=(const ReleaseLog&) = delete;

    const std::vector<Release>& releases() const { return entries(); }
    void reset() { entries().clear(); }

    // The release of the buffer at `data`, if it happened.
    const Release* find(const std::uint8_t* data) const {
        auto it = std::find_if(entries().begin(), entries().end(), [data](const Release& r) { return r.data == data; });
        return it == entries().end() ? nullptr : &*it;
    }

private:
    static std::vector<Release>& entries() {
        static std::vector<Release> log;
        return log;
    }
    // Runs just before the buffer is freed, so reading it here is sound.
    static void record(const std::uint8_t* data, std::size_t size) {
        const bool zeroed = std::all_of(data, data + size, [](std::uint8_t b) { return b == 0; });
        entries().push_back({data, size, zeroed});
    }
};

} // namespace inkwarden::session::testing
