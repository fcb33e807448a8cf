#pragma once
// A least-recently-used cache of encoded pages, bounded by their total size.

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace devserver {

using PageBytes = std::shared_ptr<const std::string>;

class RenderCache {
public:
    explicit RenderCache(std::size_t budget_bytes);

    PageBytes find(const std::string& key);
    // A page larger than the whole budget is not kept.
    void insert(const std::string& key, PageBytes bytes);
    std::size_t size_bytes() const;

private:
    struct Entry {
        std::string key;
        PageBytes bytes;
    };
    std::size_t budget_;
    std::size_t used_ = 0;
    std::list<Entry> order_; // front: most recently used
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    mutable std::mutex mutex_;
};

} // namespace devserver
