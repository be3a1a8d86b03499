#pragma once

#include "core/CLMutableDictionary.h"

#include <set>

// An entry: an owned copy of the key and the retained object.
struct dictobj_t {
    CLObject* _key;
    CLObject* _object;

    bool operator<(const dictobj_t& other) const;
};

// The one concrete dictionary: an ordered tree of entries, without hashing.
class CLSTLDictionary : public CLMutableDictionary {
public:
    CLSTLDictionary() = default;
    ~CLSTLDictionary() override;

    uint32_t count() override { return static_cast<uint32_t>(_entries.size()); }
    CLEnumerator* keyEnumerator() override;
    CLObject* objectForKey(CLObject* key) override;
    CLMutableArray* allKeys() override;
    CLMutableArray* allValues() override;
    void removeObjectForKey(CLObject* key) override;
    void setObjectForKey(CLObject* object, CLObject* key) override;
    void addEntriesFromDictionary(CLDictionary* dictionary) override;
    void removeAllObjects() override;

private:
    std::set<dictobj_t> _entries;
};
