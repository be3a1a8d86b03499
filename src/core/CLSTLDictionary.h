#pragma once

#include "core/CLHashIndex.h"
#include "core/CLMutableDictionary.h"

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <vector>

// An entry: an owned copy of the key and the retained object; a removed entry has neither.
struct dictobj_t {
    CLObject* _key;
    CLObject* _object;
    // Hash of a string key (see CLSTLDictionary), unused for other keys.
    uint32_t _hash = 0;

    bool operator<(const dictobj_t& other) const;
};

// The one concrete dictionary. Keys enumerate in ascending order of their compare.
// While every key is a string, entries are appended unsorted and found through a hash of their characters;
// they are sorted (the new ones merged into the sorted rest) only when an operation needs key order, so adding
// costs the same at any size. A dictionary holding any other key keeps its entries sorted and searches them.
// As with any dictionary, threads may read one at once while none changes it: the ordering a read may do is
// made under a lock, and searches wait for it while the entries are not in order.
class CLSTLDictionary : public CLMutableDictionary {
public:
    CLSTLDictionary() = default;
    ~CLSTLDictionary() override;

    CLMutableDictionary* initWithCapacity(size_t capacity) override;
    uint32_t count() override { return static_cast<uint32_t>(_count); }
    CLEnumerator* keyEnumerator() override;
    CLObject* objectForKey(CLObject* key) override;
    CLMutableArray* allKeys() override;
    CLMutableArray* allValues() override;
    void removeObjectForKey(CLObject* key) override;
    void setObjectForKey(CLObject* object, CLObject* key) override;
    void addEntriesFromDictionary(CLDictionary* dictionary) override;
    void removeAllObjects() override;

    // The dictionary's own key equal to `key`, or null.
    CLObject* storedKey(CLObject* key);
    // Grows with every change of the entries, so that an index kept beside the dictionary can tell it is stale.
    uint64_t mutations() const { return _mutations; }

private:
    // The entry of an equal key, or null. Readers pass `copy` to get the entry as it was found: a concurrent
    // ordering may move entries as soon as the search lets the ordering lock go.
    dictobj_t* _find(CLObject* key, dictobj_t* copy = nullptr);
    // Stores the object under the key: a new key is copied, or only retained when `shared`.
    void _store(CLObject* object, CLObject* key, bool shared);
    // Entries compact and in key order, the index (if any) matching their places.
    void _order();
    // After a change: whether the entries are still in order.
    void _noteOrder();
    // Room for `count` entries.
    void _reserve(size_t count);
    // A new index for `count` entries, of the entries there are.
    void _rehash(size_t count);
    // From hashed to sorted: once a key that is not a string is stored.
    void _becomeSorted();

    std::vector<dictobj_t> _entries;
    // Entries held, changed only by changes (never by ordering), so counting needs no lock.
    size_t _count = 0;
    // Whether the entries are compact and in key order; only then are they read without the ordering lock.
    std::atomic<bool> _ordered{true};
    // Entries [0, _sorted) are in key order (removed ones aside); the rest in order of addition.
    size_t _sorted = 0;
    // Removed entries still in _entries.
    size_t _removed = 0;
    // The places of the string keys by their hash.
    CLHashIndex _index;
    // Set while some key is not a string: entries stay sorted and compact, without an index.
    bool _keepSorted = false;
    uint64_t _mutations = 0;
};
