#pragma once

#include "platform/graphics/Image.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

// The thumbnail cache: pictures by key in memory, guarded by one lock since the thumbnail worker, the search
// worker and the main thread use it. A store evicts at most one entry, the oldest stored, once more than the
// limit are held, so it holds at most limit + 1; reading does not refresh an entry.
class QXMCCache {
public:
    // The limit: 3000 on a machine with one processor, 1000 otherwise.
    explicit QXMCCache(std::string path);
    QXMCCache(std::string path, uint32_t limit);

    static unsigned countProcessors();
    const std::string& path() const { return m_path; }
    uint32_t limit() const { return m_pItemsLimit; }

    // schema: 0 read from a file or an icon, 1 computed from the picture (kept nowhere).
    void saveInCacheObject(const platform::Image& object, const std::string& key, int schema = 0);
    std::optional<platform::Image> cachedObjectForKey(const std::string& key) const;
    bool containsKey(const std::string& key) const;
    size_t count() const;
    void optimize() {}
    void close();

private:
    std::map<std::string, platform::Image> m_qxmcache;
    std::deque<std::string> m_order;
    std::string m_path;
    uint32_t m_pItemsLimit;
    mutable std::mutex m_lock;
};
