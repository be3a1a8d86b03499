#include "core/CLSTLDictionary.h"

#include "core/CLAssertionHandler.h"
#include "core/CLException.h"
#include "core/CLMutableArray.h"

bool dictobj_t::operator<(const dictobj_t& other) const {
    CL_PARAMETER_ASSERT(_key, "a._key");
    CL_PARAMETER_ASSERT(other._key, "b._key");
    return _key->compare(other._key) == CLOrderedAscending;
}

CLSTLDictionary::~CLSTLDictionary() {
    removeAllObjects();
}

CLEnumerator* CLSTLDictionary::keyEnumerator() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLObject* CLSTLDictionary::objectForKey(CLObject* key) {
    CL_PARAMETER_ASSERT(key, "aKey");
    auto found = _entries.find(dictobj_t{key, nullptr});
    return found == _entries.end() ? nullptr : found->_object;
}

CLMutableArray* CLSTLDictionary::allKeys() {
    CLMutableArray* keys = CLMutableArray::arrayWithCapacity(_entries.size());
    for (const dictobj_t& entry : _entries)
        keys->addObject(entry._key);
    return keys;
}

CLMutableArray* CLSTLDictionary::allValues() {
    CLMutableArray* values = CLMutableArray::arrayWithCapacity(_entries.size());
    for (const dictobj_t& entry : _entries)
        values->addObject(entry._object);
    return values;
}

void CLSTLDictionary::removeObjectForKey(CLObject* key) {
    CL_PARAMETER_ASSERT(key, "aKey");
    auto found = _entries.find(dictobj_t{key, nullptr});
    if (found == _entries.end())
        return;
    dictobj_t entry = *found;
    _entries.erase(found);
    entry._key->release();
    entry._object->release();
}

void CLSTLDictionary::setObjectForKey(CLObject* object, CLObject* key) {
    CL_PARAMETER_ASSERT(key, "aKey");
    CL_PARAMETER_ASSERT(object, "anObject");
    // One search of the tree: the place found serves as the hint of the insertion.
    const dictobj_t probe{key, nullptr};
    auto found = _entries.lower_bound(probe);
    if (found != _entries.end() && !(probe < *found)) {
        // The stored key stays; the object is retained before the old one goes.
        CLObject* old = found->_object;
        const_cast<dictobj_t&>(*found)._object = object->retain();
        old->release();
        return;
    }
    CLObject* ownKey = key->copy();
    _entries.emplace_hint(found, dictobj_t{ownKey, object->retain()});
}

void CLSTLDictionary::addEntriesFromDictionary(CLDictionary* dictionary) {
    auto* other = dynamic_cast<CLSTLDictionary*>(dictionary);
    if (!other || other == this)
        return CLMutableDictionary::addEntriesFromDictionary(dictionary);
    // A dictionary's keys are its own copies that nobody changes, so another dictionary may share them:
    // copying a dictionary whose keys are dictionaries then costs its entries, not their whole depth.
    for (const dictobj_t& entry : other->_entries) {
        auto found = _entries.find(entry);
        if (found != _entries.end()) {
            CLObject* old = found->_object;
            const_cast<dictobj_t&>(*found)._object = entry._object->retain();
            old->release();
        } else {
            _entries.insert(dictobj_t{entry._key->retain(), entry._object->retain()});
        }
    }
}

void CLSTLDictionary::removeAllObjects() {
    std::set<dictobj_t> entries;
    entries.swap(_entries);
    for (const dictobj_t& entry : entries) {
        entry._key->release();
        entry._object->release();
    }
}
