#include "core/CLSTLDictionary.h"

#include "core/CLAssertionHandler.h"
#include "core/CLException.h"
#include "core/CLMutableArray.h"
#include "core/CLString.h"
#include "core/CLUTF8Utilities.h"

#include <algorithm>
#include <mutex>

namespace {

// Strings compare by their characters as UTF-8 decodes them (bytes for two byte strings, the same thing there),
// so the hash follows that decoding: characters that decode to nothing and an unfinished last character are
// left out, as equal strings may differ in them.
uint32_t _stringHash(CLString* string) {
    const char* text = string->UTF8String();
    uint64_t hash = 14695981039346656037ULL;
    while (*text) {
        uint32_t character;
        if (static_cast<unsigned char>(*text) < 0x80) {
            character = static_cast<unsigned char>(*text++);
        } else {
            const char* start = text;
            if (clutf8::next(start) - start < clutf8::charLength(static_cast<unsigned char>(*start)))
                break;
            character = static_cast<uint32_t>(clutf8::nextUnichar(text));
            if (character == 0)
                continue;
        }
        hash = (hash ^ character) * 1099511628211ULL;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    return static_cast<uint32_t>(hash);
}

// Locks of the ordering, shared by dictionaries at distinct addresses.
std::mutex& _orderingLock(const void* dictionary) {
    static std::mutex locks[64];
    return locks[(reinterpret_cast<uintptr_t>(dictionary) >> 6) % 64];
}

void _release(dictobj_t& entry) {
    CLObject* key = entry._key;
    CLObject* object = entry._object;
    entry._key = nullptr;
    entry._object = nullptr;
    if (key)
        key->release();
    if (object)
        object->release();
}

} // namespace

bool dictobj_t::operator<(const dictobj_t& other) const {
    CL_PARAMETER_ASSERT(_key, "a._key");
    CL_PARAMETER_ASSERT(other._key, "b._key");
    return _key->compare(other._key) == CLOrderedAscending;
}

CLSTLDictionary::~CLSTLDictionary() {
    removeAllObjects();
}

CLMutableDictionary* CLSTLDictionary::initWithCapacity(size_t capacity) {
    init();
    _reserve(capacity);
    return this;
}

CLEnumerator* CLSTLDictionary::keyEnumerator() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLObject* CLSTLDictionary::objectForKey(CLObject* key) {
    CL_PARAMETER_ASSERT(key, "aKey");
    dictobj_t entry{nullptr, nullptr};
    return _find(key, &entry) ? entry._object : nullptr;
}

CLMutableArray* CLSTLDictionary::allKeys() {
    _order();
    CLMutableArray* keys = CLMutableArray::arrayWithCapacity(_entries.size());
    for (const dictobj_t& entry : _entries)
        keys->addObject(entry._key);
    return keys;
}

CLMutableArray* CLSTLDictionary::allValues() {
    _order();
    CLMutableArray* values = CLMutableArray::arrayWithCapacity(_entries.size());
    for (const dictobj_t& entry : _entries)
        values->addObject(entry._object);
    return values;
}

void CLSTLDictionary::removeObjectForKey(CLObject* key) {
    CL_PARAMETER_ASSERT(key, "aKey");
    dictobj_t* found = _find(key);
    if (!found)
        return;
    ++_mutations;
    const size_t place = static_cast<size_t>(found - _entries.data());
    // The entry leaves the dictionary before its key and object are released, which may run any code.
    dictobj_t entry = *found;
    --_count;
    if (_keepSorted) {
        _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(place));
        _sorted = _entries.size();
    } else {
        _index.erase(found->_hash, place);
        found->_key = nullptr;
        found->_object = nullptr;
        ++_removed;
        // Removed entries at the end go at once; elsewhere they wait for the next ordering, or go together
        // once they are as many as the rest.
        while (!_entries.empty() && !_entries.back()._key) {
            _entries.pop_back();
            --_removed;
        }
        _sorted = std::min(_sorted, _entries.size());
        _noteOrder();
        if (_removed > 0 && _removed * 2 >= _entries.size())
            _order();
    }
    _release(entry);
}

void CLSTLDictionary::setObjectForKey(CLObject* object, CLObject* key) {
    CL_PARAMETER_ASSERT(key, "aKey");
    CL_PARAMETER_ASSERT(object, "anObject");
    _store(object, key, false);
}

void CLSTLDictionary::addEntriesFromDictionary(CLDictionary* dictionary) {
    auto* other = dynamic_cast<CLSTLDictionary*>(dictionary);
    if (!other || other == this)
        return CLMutableDictionary::addEntriesFromDictionary(dictionary);
    // A dictionary's keys are its own copies that nobody changes, so another dictionary may share them:
    // copying a dictionary whose keys are dictionaries then costs its entries, not their whole depth.
    other->_order();
    _reserve(count() + other->_entries.size());
    for (const dictobj_t& entry : other->_entries)
        _store(entry._object, entry._key, true);
}

void CLSTLDictionary::removeAllObjects() {
    ++_mutations;
    std::vector<dictobj_t> entries;
    entries.swap(_entries);
    _index.clear();
    _sorted = 0;
    _removed = 0;
    _count = 0;
    _keepSorted = false;
    _ordered.store(true, std::memory_order_relaxed);
    for (dictobj_t& entry : entries)
        _release(entry);
}

CLObject* CLSTLDictionary::storedKey(CLObject* key) {
    CL_PARAMETER_ASSERT(key, "aKey");
    dictobj_t entry{nullptr, nullptr};
    return _find(key, &entry) ? entry._key : nullptr;
}

dictobj_t* CLSTLDictionary::_find(CLObject* key, dictobj_t* copy) {
    auto found = [copy](dictobj_t* entry) {
        if (entry && copy)
            *copy = *entry;
        return entry;
    };
    auto* string = _keepSorted ? nullptr : dynamic_cast<CLString*>(key);
    if (!string) {
        // Searched as the sorted entries have always been, with the keys' own compare.
        _order();
        const dictobj_t probe{key, nullptr};
        auto place = std::lower_bound(_entries.begin(), _entries.end(), probe);
        return found(place != _entries.end() && !(probe < *place) ? &*place : nullptr);
    }
    const uint32_t hash = _stringHash(string);
    auto search = [&] {
        const size_t place = _index.find(
            hash, [this, key](size_t candidate) { return _entries[candidate]._key->compare(key) == CLOrderedSame; });
        return found(place == CLHashIndex::npos ? nullptr : &_entries[place]);
    };
    if (_ordered.load(std::memory_order_acquire))
        return search();
    std::lock_guard<std::mutex> lock(_orderingLock(this));
    return search();
}

void CLSTLDictionary::_store(CLObject* object, CLObject* key, bool shared) {
    ++_mutations;
    if (dictobj_t* found = _find(key)) {
        // The stored key stays; the object is retained before the old one goes.
        CLObject* old = found->_object;
        found->_object = object->retain();
        old->release();
        return;
    }
    auto* string = _keepSorted ? nullptr : dynamic_cast<CLString*>(key);
    if (!_keepSorted && !string)
        _becomeSorted();
    CLObject* ownKey = shared ? key->retain() : key->copy();
    const dictobj_t entry{ownKey, object->retain(), string ? _stringHash(static_cast<CLString*>(ownKey)) : 0U};
    try {
        if (_keepSorted) {
            auto place = std::lower_bound(_entries.begin(), _entries.end(), entry);
            _entries.insert(place, entry);
            _sorted = _entries.size();
            ++_count;
            return;
        }
        CL_PARAMETER_ASSERT(_entries.size() < CLHashIndex::kMaxPlaces, "count < 2^32 - 1");
        _reserve(_entries.size() + 1 - _removed);
        _entries.push_back(entry);
    } catch (...) {
        dictobj_t failed = entry;
        _release(failed);
        throw;
    }
    _index.insert(entry._hash, _entries.size() - 1);
    ++_count;
    _noteOrder();
}

void CLSTLDictionary::_noteOrder() {
    _ordered.store(_keepSorted || (_removed == 0 && _sorted == _entries.size()), std::memory_order_relaxed);
}

void CLSTLDictionary::_order() {
    if (_ordered.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(_orderingLock(this));
    if (_ordered.load(std::memory_order_relaxed))
        return;
    if (_removed > 0) {
        // Compacted in place, so the sorted part stays sorted and in front.
        size_t kept = 0, sortedKept = 0;
        for (size_t i = 0; i < _entries.size(); ++i) {
            if (!_entries[i]._key)
                continue;
            if (i < _sorted)
                ++sortedKept;
            _entries[kept++] = _entries[i];
        }
        _entries.resize(kept);
        _sorted = sortedKept;
        _removed = 0;
    }
    if (_sorted < _entries.size()) {
        const auto middle = _entries.begin() + static_cast<std::ptrdiff_t>(_sorted);
        std::sort(middle, _entries.end());
        std::inplace_merge(_entries.begin(), middle, _entries.end());
        _sorted = _entries.size();
    }
    _rehash(_entries.size());
    _ordered.store(true, std::memory_order_release);
}

void CLSTLDictionary::_reserve(size_t count) {
    // Grown at least twofold, so that reserving for each of many small additions stays linear in all.
    if (count + _removed > _entries.capacity())
        _entries.reserve(std::max(count + _removed, _entries.capacity() * 2));
    if (!_keepSorted)
        _index.reserve(count);
}

void CLSTLDictionary::_rehash(size_t count) {
    _index.reset(count);
    for (size_t i = 0; i < _entries.size(); ++i)
        if (_entries[i]._key)
            _index.insert(_entries[i]._hash, i);
}

void CLSTLDictionary::_becomeSorted() {
    _order();
    _keepSorted = true;
    _index.clear();
}
