/*
 * Keeps pictures under string keys in a map, with a queue of the same keys in storing order to
 * choose what to evict. Both containers change together under the lock, in saveInCacheObject and
 * close.
 */
#include "media/QXMCCache.h"

#include <algorithm>
#include <thread>

QXMCCache::QXMCCache(std::string path) : QXMCCache(std::move(path), countProcessors() <= 1 ? 3000 : 1000) {}

QXMCCache::QXMCCache(std::string path, uint32_t limit) : m_path(std::move(path)), m_pItemsLimit(limit) {}

unsigned QXMCCache::countProcessors() {
    // hardware_concurrency may return 0 when the number is unknown; that counts as one processor.
    return std::max(1u, std::thread::hardware_concurrency());
}

void QXMCCache::saveInCacheObject(const platform::Image& object, const std::string& key, int /*schema*/) {
    if (key.empty() || !object.isValid())
        return;
    std::lock_guard lock(m_lock);
    // Storing a known key again moves it to the back of the queue and evicts nothing, even above
    // the limit.
    if (auto it = std::find(m_order.begin(), m_order.end(), key); it != m_order.end()) {
        m_order.erase(it);
        m_qxmcache.erase(key);
    } else if (m_qxmcache.size() > m_pItemsLimit && !m_order.empty()) {
        m_qxmcache.erase(m_order.front());
        m_order.pop_front();
    }
    m_order.push_back(key);
    m_qxmcache[key] = object;
}

std::optional<platform::Image> QXMCCache::cachedObjectForKey(const std::string& key) const {
    std::lock_guard lock(m_lock);
    auto it = m_qxmcache.find(key);
    if (it == m_qxmcache.end())
        return std::nullopt;
    return it->second;
}

bool QXMCCache::containsKey(const std::string& key) const {
    std::lock_guard lock(m_lock);
    return m_qxmcache.count(key) != 0;
}

size_t QXMCCache::count() const {
    std::lock_guard lock(m_lock);
    return m_qxmcache.size();
}

void QXMCCache::close() {
    std::lock_guard lock(m_lock);
    m_qxmcache.clear();
    m_order.clear();
}
