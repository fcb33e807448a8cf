/*
 * Keeps pages in a list ordered by last use, with a map from key to list position, so that
 * finding, moving and evicting need no scan. A hit moves its entry to the front; an insert evicts
 * from the back until the total fits the budget. One mutex guards the list, the map and the byte
 * count together.
 */
#include "render_cache.hpp"

namespace devserver {

RenderCache::RenderCache(std::size_t budget_bytes) : budget_(budget_bytes) {}

PageBytes RenderCache::find(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    // Splicing relinks the node in place, so the iterator stored in index_ stays valid.
    order_.splice(order_.begin(), order_, it->second);
    return it->second->bytes;
}

void RenderCache::insert(const std::string& key, PageBytes bytes) {
    if (!bytes || bytes->size() > budget_) return;
    std::lock_guard lock(mutex_);
    if (const auto it = index_.find(key); it != index_.end()) {
        used_ -= it->second->bytes->size();
        order_.erase(it->second);
        index_.erase(it);
    }
    used_ += bytes->size();
    order_.push_front(Entry{key, std::move(bytes)});
    index_[key] = order_.begin();
    // The new page fits the budget alone, so the loop ends before reaching it. With a budget of
    // 100, held pages of 60 (oldest) and 30 and a new one of 50, the sum 140 drops to 80.
    while (used_ > budget_) {
        const Entry& oldest = order_.back();
        used_ -= oldest.bytes->size();
        // The map entry goes first, because oldest refers into the node that pop_back destroys.
        index_.erase(oldest.key);
        order_.pop_back();
    }
}

std::size_t RenderCache::size_bytes() const {
    std::lock_guard lock(mutex_);
    return used_;
}

} // namespace devserver
