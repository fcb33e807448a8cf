#include "client/transfer.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "client/send.hpp"

namespace inkwarden::client {
namespace {

// The multi handles with a transfer under way, so that abandoning can wake
// each from its wait at once.
struct InFlight {
    std::mutex mutex;
    std::vector<CURLM*> multis;
    std::atomic<bool> abandoned{false};
};

InFlight& in_flight() {
    // Never destroyed: a worker may still be between transfers at exit.
    static InFlight* const instance = new InFlight;
    return *instance;
}

bool enter(CURLM* multi) {
    InFlight& f = in_flight();
    std::lock_guard lock(f.mutex);
    if (f.abandoned) return false;
    f.multis.push_back(multi);
    return true;
}

void leave(CURLM* multi) {
    InFlight& f = in_flight();
    std::lock_guard lock(f.mutex);
    std::erase(f.multis, multi);
}

// Drives the transfer until it ends or the requests are abandoned.
CURLcode drive(CURLM* multi) {
    const InFlight& f = in_flight();
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) return CURLE_FAILED_INIT;
        int queued = 0;
        while (const CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) return message->data.result;
        }
        if (running == 0) return CURLE_FAILED_INIT; // ended without a result: cannot happen
        // A wakeup sent between this check and the poll still ends the poll.
        if (f.abandoned) return CURLE_ABORTED_BY_CALLBACK;
        // libcurl shortens the wait to its own next timeout.
        if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) return CURLE_FAILED_INIT;
    }
}

} // namespace

CURLcode perform(CURLM* multi, CURL* easy) {
    if (!enter(multi)) return CURLE_ABORTED_BY_CALLBACK;
    CURLcode result = CURLE_FAILED_INIT;
    if (curl_multi_add_handle(multi, easy) == CURLM_OK) {
        result = drive(multi);
        curl_multi_remove_handle(multi, easy);
    }
    leave(multi);
    return result;
}

void abandon_requests() {
    InFlight& f = in_flight();
    std::lock_guard lock(f.mutex);
    f.abandoned = true;
    for (CURLM* multi : f.multis) curl_multi_wakeup(multi);
}

} // namespace inkwarden::client
