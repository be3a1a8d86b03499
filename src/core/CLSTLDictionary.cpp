#include "core/CLSTLDictionary.h"

#include "core/CLAssertionHandler.h"
#include "core/CLException.h"
#include "core/CLMutableArray.h"
#include "core/CLString.h"
#include "core/CLUTF8Utilities.h"

#include <algorithm>
#include <limits>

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

constexpr uint64_t kPlaceBits = 0xffffffffULL;

uint32_t _slotHash(uint64_t slot) {
    return static_cast<uint32_t>(slot >> 32);
}

size_t _slotPlace(uint64_t slot) {
    return static_cast<size_t>(slot & kPlaceBits) - 1;
}

uint64_t _slot(uint32_t hash, size_t place) {
    return (static_cast<uint64_t>(hash) << 32) | static_cast<uint64_t>(place + 1);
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
    dictobj_t* found = _find(key);
    return found ? found->_object : nullptr;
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
    const size_t place = static_cast<size_t>(found - _entries.data());
    // The entry leaves the dictionary before its key and object are released, which may run any code.
    dictobj_t entry = *found;
    if (_keepSorted) {
        _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(place));
        _sorted = _entries.size();
    } else {
        _unindex(place);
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
    std::vector<dictobj_t> entries;
    entries.swap(_entries);
    _slots.clear();
    _sorted = 0;
    _removed = 0;
    _keepSorted = false;
    for (dictobj_t& entry : entries)
        _release(entry);
}

dictobj_t* CLSTLDictionary::_find(CLObject* key) {
    auto* string = _keepSorted ? nullptr : dynamic_cast<CLString*>(key);
    if (!string) {
        // Searched as the sorted entries have always been, with the keys' own compare.
        _order();
        const dictobj_t probe{key, nullptr};
        auto found = std::lower_bound(_entries.begin(), _entries.end(), probe);
        return found != _entries.end() && !(probe < *found) ? &*found : nullptr;
    }
    if (_slots.empty())
        return nullptr;
    const uint32_t hash = _stringHash(string);
    const size_t mask = _slots.size() - 1;
    for (size_t i = hash & mask; _slots[i]; i = (i + 1) & mask) {
        if (_slotHash(_slots[i]) != hash)
            continue;
        dictobj_t& entry = _entries[_slotPlace(_slots[i])];
        if (entry._key->compare(key) == CLOrderedSame)
            return &entry;
    }
    return nullptr;
}

void CLSTLDictionary::_store(CLObject* object, CLObject* key, bool shared) {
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
            return;
        }
        CL_PARAMETER_ASSERT(_entries.size() < kPlaceBits - 1, "count < 2^32 - 1");
        _reserve(_entries.size() + 1 - _removed);
        _entries.push_back(entry);
    } catch (...) {
        dictobj_t failed = entry;
        _release(failed);
        throw;
    }
    _index(_entries.size() - 1);
}

void CLSTLDictionary::_order() {
    if (_keepSorted || (_removed == 0 && _sorted == _entries.size()))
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
}

void CLSTLDictionary::_reserve(size_t count) {
    // Grown at least twofold, so that reserving for each of many small additions stays linear in all.
    if (count + _removed > _entries.capacity())
        _entries.reserve(std::max(count + _removed, _entries.capacity() * 2));
    if (!_keepSorted && count * 2 > _slots.size())
        _rehash(count);
}

void CLSTLDictionary::_rehash(size_t count) {
    // At most half the slots in use: a search that misses then ends after a probe or two.
    size_t capacity = 8;
    while (capacity < count * 2)
        capacity *= 2;
    _slots.assign(capacity, 0);
    for (size_t i = 0; i < _entries.size(); ++i)
        if (_entries[i]._key)
            _index(i);
}

void CLSTLDictionary::_index(size_t place) {
    const uint32_t hash = _entries[place]._hash;
    const size_t mask = _slots.size() - 1;
    size_t i = hash & mask;
    while (_slots[i])
        i = (i + 1) & mask;
    _slots[i] = _slot(hash, place);
}

void CLSTLDictionary::_unindex(size_t place) {
    const uint32_t hash = _entries[place]._hash;
    const size_t mask = _slots.size() - 1;
    size_t i = hash & mask;
    while (_slots[i] != _slot(hash, place))
        i = (i + 1) & mask;
    _slots[i] = 0;
    // Slots after the hole move back where a search would otherwise stop short of them.
    for (size_t next = (i + 1) & mask; _slots[next]; next = (next + 1) & mask) {
        const size_t home = _slotHash(_slots[next]) & mask;
        if (((next - home) & mask) >= ((next - i) & mask)) {
            _slots[i] = _slots[next];
            _slots[next] = 0;
            i = next;
        }
    }
}

void CLSTLDictionary::_becomeSorted() {
    _order();
    _keepSorted = true;
    _slots.clear();
    _slots.shrink_to_fit();
}
