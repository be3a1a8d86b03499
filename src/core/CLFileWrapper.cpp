#include "core/CLFileWrapper.h"

#include "core/CLAssertionHandler.h"
#include "core/CLException.h"
#include "core/CLFileHandle.h"
#include "core/CLFileManager.h"
#include "core/CLHashIndex.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableData.h"
#include "core/CLMutableDictionary.h"
#include "core/CLNumber.h"
#include "core/CLSTLDictionary.h"
#include "core/CLString.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <regex.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// A copy of the name, none for an empty value.
CLString* _copyName(cl_string name) {
    if (name.isNull() || name.length() == 0)
        return nullptr;
    return name.clString()->copy();
}

void _setName(CLString*& slot, cl_string name) {
    if (name.stringObject() && name.stringObject() == slot)
        return;
    CLString* copy = _copyName(name);
    CLRelease(slot);
    slot = copy;
}

bool _isPlainName(CLString* name) {
    return name && name->length() > 0 && !name->isEqualToString(".") && !name->isEqualToString("..") &&
           name->rangeOfString("/").length == 0;
}

// The components of a relative path, without the leading empty one of an absolute path.
CLMutableArray* _relativeComponents(cl_string path) {
    CLMutableArray* components = path.clString()->pathComponents();
    if (components->count() > 0 && static_cast<CLString*>(components->objectAtIndex(0))->length() == 0)
        components->removeObjectAtIndex(0);
    if (components->count() > 0 && static_cast<CLString*>(components->lastObject())->isEqualToString("/"))
        components->removeLastObject();
    return components;
}

// The children whose file name passes `matches`, in order; null when none does.
template <typename Matches> CLMutableArray* _childrenMatching(CLMutableArray* children, Matches matches) {
    CLMutableArray* result = nullptr;
    for (size_t i = 0; i < children->count(); ++i) {
        auto* child = static_cast<CLFileWrapper*>(children->objectAtIndex(i));
        CLString* name = child->filename();
        if (!name || !matches(name))
            continue;
        if (!result)
            result = CLMutableArray::arrayWithCapacity(0);
        result->addObject(child);
    }
    return result;
}

// Renames of wrappers held by folders; an index made before the last one is stale.
std::atomic<uint64_t> s_memberRenames{0};

std::string _nameText(CLString* name) {
    return name ? std::string(name->UTF8String()) : std::string();
}

} // namespace

namespace {

std::string_view _textOf(CLString* name) {
    return name ? std::string_view(name->UTF8String()) : std::string_view();
}

uint32_t _fileWrapperHash(std::string_view text) {
    const size_t hash = std::hash<std::string_view>()(text);
    return static_cast<uint32_t>(hash ^ (static_cast<uint64_t>(hash) >> 32));
}

uint32_t _hashOfChild(const CLFileWrapper* child) {
    return _fileWrapperHash(std::string_view(reinterpret_cast<const char*>(&child), sizeof child));
}

// Children by file name, each with the key it is held under: no allocation per entry, so adding to a folder
// costs the same at any size. The name index holds one entry of each file name, the others of that name being
// chained from it, and a second index finds each child's entries: adding or removing one of many children of one
// name costs no scan of the others. Nothing is retained: the table is used only while the folder and its members'
// names are as they were when it was filled (see NameIndex).
class ChildTable {
public:
    struct Entry {
        CLString* key;
        CLFileWrapper* child;
        uint32_t hash;
        // The neighbours of this entry among those of its file name; the first is the one the name index holds.
        uint32_t previous;
        uint32_t next;
    };
    static constexpr uint32_t None = 0xffffffffU;

    void reserve(size_t count) {
        if (count > m_entries.capacity())
            m_entries.reserve(std::max(count, m_entries.capacity() * 2));
        m_index.reserve(count);
        m_byChild.reserve(count);
    }

    void add(CLString* key, CLFileWrapper* child) {
        reserve(m_entries.size() + 1);
        const uint32_t place = static_cast<uint32_t>(m_entries.size());
        const std::string_view name = _textOf(child->filename());
        m_entries.push_back(Entry{key, child, _fileWrapperHash(name), None, None});
        Entry& entry = m_entries.back();
        const size_t first = _first(name, entry.hash);
        if (first == CLHashIndex::npos) {
            m_index.insert(entry.hash, place);
        } else {
            entry.previous = static_cast<uint32_t>(first);
            entry.next = m_entries[first].next;
            if (entry.next != None)
                m_entries[entry.next].previous = place;
            m_entries[first].next = place;
        }
        m_byChild.insert(_hashOfChild(child), place);
    }

    // Calls the visitor with every entry of that file name.
    template <typename Visit> void forEach(CLString* name, Visit visit) const {
        const std::string_view wanted = _textOf(name);
        for (size_t place = _first(wanted, _fileWrapperHash(wanted)); place != CLHashIndex::npos;) {
            visit(m_entries[place]);
            place = m_entries[place].next == None ? CLHashIndex::npos : m_entries[place].next;
        }
    }

    // Calls the visitor with every entry of that child.
    template <typename Visit> void forEachOfChild(CLFileWrapper* child, Visit visit) const {
        m_byChild.forEach(_hashOfChild(child), [&](size_t place) {
            if (m_entries[place].child == child)
                visit(m_entries[place]);
        });
    }

    // The entry of that child under that key, when there is one.
    void remove(CLFileWrapper* child, CLString* key) {
        const uint32_t childHash = _hashOfChild(child);
        const size_t place = m_byChild.find(childHash, [&](size_t candidate) {
            return m_entries[candidate].child == child && _textOf(m_entries[candidate].key) == _textOf(key);
        });
        if (place == CLHashIndex::npos)
            return;
        const Entry gone = m_entries[place];
        if (gone.previous != None)
            m_entries[gone.previous].next = gone.next;
        else if (gone.next != None)
            m_index.move(gone.hash, place, gone.next);
        else
            m_index.erase(gone.hash, place);
        if (gone.next != None)
            m_entries[gone.next].previous = gone.previous;
        m_byChild.erase(childHash, place);
        // The last entry fills the hole.
        const size_t last = m_entries.size() - 1;
        if (place != last) {
            const Entry& moved = m_entries[last];
            if (moved.previous != None)
                m_entries[moved.previous].next = static_cast<uint32_t>(place);
            else
                m_index.move(moved.hash, last, place);
            if (moved.next != None)
                m_entries[moved.next].previous = static_cast<uint32_t>(place);
            m_byChild.move(_hashOfChild(moved.child), last, place);
            m_entries[place] = moved;
        }
        m_entries.pop_back();
    }

private:
    // The entry of that file name the name index holds.
    size_t _first(std::string_view name, uint32_t hash) const {
        return m_index.find(hash, [&](size_t place) { return _textOf(m_entries[place].child->filename()) == name; });
    }

    std::vector<Entry> m_entries;
    CLHashIndex m_index;
    CLHashIndex m_byChild;
};

} // namespace

struct CLFileWrapper::NameIndex {
    // File name → (key, child) of the children whose file name is not their key; the others are found through
    // the folder's dictionary itself, so a folder of distinct names keeps no entry here.
    ChildTable names;
    // The folder and its state when the index was made: any change to it since, or a member's renaming, makes
    // the index stale (its entries then may name children and keys gone since).
    CLSTLDictionary* docs = nullptr;
    uint64_t mutations = 0;
    uint64_t renames = 0;

    bool isCurrent(CLMutableDictionary* folder) const {
        return docs && docs == folder && mutations == docs->mutations() && renames == s_memberRenames.load();
    }
    void add(CLString* key, CLFileWrapper* child) {
        if (_textOf(child->filename()) != _textOf(key))
            names.add(key, child);
    }
};

struct CLFileWrapper::KeyHints {
    // Per stem and extension (as "<stem>\0<extension>"), n: the keys "<stem>1.<ext>" .. "<stem>(n-1).<ext>" are all
    // held. Keys are only ever added, or freed through removeFileWrapper (which lowers the hints they concern),
    // while the folder's dictionary is as it was when a hint was taken; any other change forgets them all.
    std::unordered_map<std::string, int> next;
    CLSTLDictionary* docs = nullptr;
    uint64_t mutations = 0;

    bool isCurrent(CLMutableDictionary* folder) const {
        return docs && docs == folder && mutations == docs->mutations();
    }

    // The numbered keys of a stem and extension are "<stem><n>.<extension>" with an extension that holds no dot,
    // so a freed key concerns the stems that end where one of its last digits before its last dot begins.
    void keyFreed(std::string_view key) {
        const size_t dot = key.rfind('.');
        if (dot == std::string_view::npos)
            return;
        size_t digits = dot;
        while (digits > 0 && key[digits - 1] >= '0' && key[digits - 1] <= '9')
            --digits;
        for (size_t start = digits; start < dot; ++start) {
            // Numbers are written without leading zeros, and no larger than an int.
            if (key[start] == '0' || dot - start > 10)
                continue;
            const long long n = std::stoll(std::string(key.substr(start, dot - start)));
            if (n > std::numeric_limits<int>::max())
                continue;
            std::string stem(key.substr(0, start));
            stem.push_back('\0');
            stem.append(key.substr(dot + 1));
            if (auto found = next.find(stem); found != next.end() && found->second > n)
                found->second = static_cast<int>(n);
        }
    }
};

CLFileWrapper* CLFileWrapper::alloc() {
    return new CLFileWrapper();
}

void CLFileWrapper::dealloc() {
    CLRelease(_preferredFilename);
    CLRelease(_filename);
    CLRelease(_metadata);
    CLRelease(_deferredPath);
    CLRelease(_contents);
    CLRelease(_docs);
    delete _names;
    _names = nullptr;
    delete _keyHints;
    _keyHints = nullptr;
    CLObject::dealloc();
}

CLFileWrapper* CLFileWrapper::retain() {
    return static_cast<CLFileWrapper*>(CLObject::retain());
}

CLFileWrapper* CLFileWrapper::autorelease() {
    return static_cast<CLFileWrapper*>(CLObject::autorelease());
}

CLFileWrapper* CLFileWrapper::initDirectoryWithFileWrappers(CLDictionary* wrappers) {
    init();
    _docs = wrappers ? wrappers->mutableCopy() : CLMutableDictionary::alloc()->init();
    return this;
}

CLFileWrapper* CLFileWrapper::initRegularFileWithContents(CLData* contents) {
    init();
    _contents = contents ? contents->copy() : nullptr;
    return this;
}

CLFileWrapper* CLFileWrapper::initWithPath(cl_string path) {
    return initWithPathDeferLoading(path, false);
}

CLFileWrapper* CLFileWrapper::initWithPathDeferLoading(cl_string path, bool defer) {
    CL_INIT_PARAMETER_ASSERT(!path.isNull() && path.length() > 0, "path");
    init();
    CLString* name = path.clString();
    setPreferredFilename(name->lastPathComponent());
    if (!CLFileManager::defaultManager()->fileExistsAtPathIsDirectory(name, nullptr))
        return initRegularFileWithContents(nullptr);
    if (defer)
        _deferredPath = name->copy();
    else
        updateFromPath(name);
    return this;
}

CLFileWrapper* CLFileWrapper::initWithSerializedRepresentation(CLData*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

bool CLFileWrapper::writeToFileAtomicallyUpdateFilenames(cl_string path, bool atomically, bool updateFilenames) {
    _updateIfNeeded();
    CLString* target = path.clString();
    if (updateFilenames)
        setFilename(target->lastPathComponent());
    if (!_docs) {
        CLData* contents = regularFileContents();
        CLFileManager::defaultManager()->_writeFileAtomically(target, [contents](CLFileHandle* handle) {
            if (contents)
                handle->writeData(contents);
        });
        return true;
    }
    if (updateFilenames)
        this->updateFilenames();
    CLFileManager::defaultManager()->createDirectoryAtPathAttributes(target, nullptr);
    CLMutableArray* children = _children();
    for (size_t i = 0; i < children->count(); ++i) {
        auto* child = static_cast<CLFileWrapper*>(children->objectAtIndex(i));
        CLString* name = child->filename();
        if (!_isPlainName(name))
            CLException::raiseFormat(CLInvalidArgumentException, "refused to write '%s' outside its folder",
                                     name ? name->UTF8String() : "");
        child->writeToFileAtomicallyUpdateFilenames(target->stringByAppendingPathComponent(name), atomically,
                                                    updateFilenames);
    }
    return true;
}

CLData* CLFileWrapper::serializedRepresentation() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

void CLFileWrapper::_setNameKeepingIndex(CLString*& slot, cl_string name) {
    if (!_isMember) {
        _setName(slot, name);
        return;
    }
    const std::string before = _nameText(filename());
    _setName(slot, name);
    if (_nameText(filename()) != before)
        ++s_memberRenames;
}

void CLFileWrapper::setFilename(cl_string name) {
    _setNameKeepingIndex(_filename, name);
}

CLString* CLFileWrapper::filename() {
    return _filename ? _filename : _preferredFilename;
}

void CLFileWrapper::setPreferredFilename(cl_string name) {
    _setNameKeepingIndex(_preferredFilename, name);
}

CLString* CLFileWrapper::preferredFilename() {
    return _preferredFilename ? _preferredFilename : _filename;
}

void CLFileWrapper::setFileAttributes(CLDictionary*) {
    CL_NOT_IMPLEMENTED();
}

CLDictionary* CLFileWrapper::fileAttributes() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

bool CLFileWrapper::isRegularFile() {
    _updateIfNeeded();
    return !_docs;
}

bool CLFileWrapper::isDirectory() {
    _updateIfNeeded();
    return _docs != nullptr;
}

bool CLFileWrapper::needsToBeUpdatedFromPath(cl_string) {
    CL_NOT_IMPLEMENTED();
    return false;
}

bool CLFileWrapper::updateFromPath(cl_string path) {
    CLFileManager* manager = CLFileManager::defaultManager();
    bool isDirectory = false;
    if (!manager->fileExistsAtPathIsDirectory(path, &isDirectory))
        return false;
    bool lazily = _deferredPath != nullptr;
    CLString* source = path.clString()->retain();
    CLRelease(_deferredPath);
    CLRelease(_contents);
    CLRelease(_docs);
    delete _names;
    _names = nullptr;
    delete _keyHints;
    _keyHints = nullptr;
    CLRelease(_filename);
    _filename = source->lastPathComponent()->copy();
    try {
        if (isDirectory) {
            _docs = CLMutableDictionary::alloc()->init();
            CLArray* names = manager->directoryContentsAtPath(source);
            for (size_t i = 0; names && i < names->count(); ++i) {
                CLString* childPath =
                    source->stringByAppendingPathComponent(static_cast<CLString*>(names->objectAtIndex(i)));
                CLFileWrapper* child = CLFileWrapper::alloc()->initWithPathDeferLoading(childPath, lazily);
                addFileWrapper(child);
                child->release();
            }
        } else {
            _contents = CLData::alloc()->initWithContentsOfFile(source);
        }
    } catch (...) {
        source->release();
        throw;
    }
    source->release();
    return true;
}

CLString* CLFileWrapper::addFileWrapper(CLFileWrapper* child) {
    _updateIfNeeded();
    CL_PARAMETER_ASSERT(child, "doc");
    CL_PARAMETER_ASSERT(_docs, "_docs");
    CLString* key = keyForFileWrapper(child);
    const bool indexed = _names && _names->isCurrent(_docs);
    const bool hinted = _keyHints && _keyHints->isCurrent(_docs);
    const size_t count = _docs->count();
    _docs->setObjectForKey(child, key);
    child->_isMember = true;
    // An add only takes keys: the hints stay true.
    if (hinted)
        _keyHints->mutations = _keyHints->docs->mutations();
    if (indexed) {
        // A new entry joins the index under the dictionary's own copy of the key; otherwise the child was
        // already there under that key.
        if (_docs->count() == count + 1)
            _names->add(static_cast<CLString*>(_names->docs->storedKey(key)), child);
        _names->mutations = _names->docs->mutations();
    }
    return key;
}

void CLFileWrapper::removeFileWrapper(CLFileWrapper* child) {
    _updateIfNeeded();
    CL_PARAMETER_ASSERT(child, "doc");
    CL_PARAMETER_ASSERT(_docs, "_docs");
    CLString* key = nullptr;
    size_t keys = 0;
    // Through the index where the folder keeps one: the key of a child held under one key only.
    NameIndex* index = dynamic_cast<CLSTLDictionary*>(_docs) ? &_index() : nullptr;
    if (index) {
        // A child held under its own file name has no entry.
        CLString* name = child->filename() ? child->filename() : CLString::string();
        if (_docs->objectForKey(name) == child) {
            key = name;
            ++keys;
        }
        index->names.forEachOfChild(child, [&](const ChildTable::Entry& entry) {
            key = entry.key;
            ++keys;
        });
        if (keys == 0)
            return;
    }
    if (keys != 1) {
        key = keyForFileWrapper(child);
        // The key it was added under may differ from the one its name gives now (a key freed since).
        if (_docs->objectForKey(key) != child) {
            CLArray* held = _docs->allKeysForObject(child);
            if (!held || held->count() == 0)
                return;
            key = static_cast<CLString*>(held->objectAtIndex(0));
        }
    }
    // The key goes with the dictionary's entry.
    const std::string freed = _nameText(key);
    const bool hinted = _keyHints && _keyHints->isCurrent(_docs);
    if (index)
        index->names.remove(child, key);
    _docs->removeObjectForKey(key);
    if (index)
        index->mutations = index->docs->mutations();
    if (hinted) {
        _keyHints->keyFreed(freed);
        _keyHints->mutations = _keyHints->docs->mutations();
    }
}

CLMutableDictionary* CLFileWrapper::fileWrappers() {
    _updateIfNeeded();
    return _docs;
}

CLString* CLFileWrapper::keyForFileWrapper(CLFileWrapper* child) {
    _updateIfNeeded();
    CL_PARAMETER_ASSERT(child, "doc");
    CL_PARAMETER_ASSERT(_docs, "_docs");
    CLString* name = child->preferredFilename();
    if (!name)
        name = CLString::string();
    CLObject* holder = _docs->objectForKey(name);
    if (!holder || holder == child)
        return name;
    CLString* stem = name->stringByDeletingPathExtension();
    CLString* extension = name->pathExtension();
    // The first number whose key is free or already the child's. A child in no folder cannot hold a key here, so
    // the numbers known to be held are skipped; one that is a member somewhere is looked for from 1.
    int* hint = child->_isMember ? nullptr : _keyHintFor(stem, extension);
    for (int n = hint ? *hint : 1;; ++n) {
        CLString* candidate =
            CLString::stringWithFormat("%s%d", stem->UTF8String(), n)->stringByAppendingPathExtension(extension);
        holder = _docs->objectForKey(candidate);
        if (!holder || holder == child) {
            if (hint)
                *hint = n;
            return candidate;
        }
    }
}

int* CLFileWrapper::_keyHintFor(CLString* stem, CLString* extension) {
    auto* docs = dynamic_cast<CLSTLDictionary*>(_docs);
    if (!docs)
        return nullptr;
    if (!_keyHints)
        _keyHints = new KeyHints();
    if (!_keyHints->isCurrent(_docs)) {
        _keyHints->next.clear();
        _keyHints->docs = docs;
        _keyHints->mutations = docs->mutations();
    }
    std::string key = stem->UTF8String();
    key.push_back('\0');
    key.append(extension->UTF8String());
    return &_keyHints->next.try_emplace(std::move(key), 1).first->second;
}

CLString* CLFileWrapper::addFileWithPath(cl_string) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLString* CLFileWrapper::addRegularFileWithContentsPreferredFilename(CLData* data, cl_string name) {
    CL_PARAMETER_ASSERT(data, "data");
    CLFileWrapper* child = CLFileWrapper::alloc()->initRegularFileWithContents(data)->autorelease();
    child->setPreferredFilename(name);
    return addFileWrapper(child);
}

void CLFileWrapper::removeAllFileWrappers() {
    CLRelease(_deferredPath);
    CL_PARAMETER_ASSERT(_docs, "_docs");
    _docs->removeAllObjects();
}

void CLFileWrapper::addFileWrappersFromArray(CLArray* files) {
    _updateIfNeeded();
    CL_PARAMETER_ASSERT(files, "files");
    for (size_t i = 0; i < files->count(); ++i) {
        if (auto* child = dynamic_cast<CLFileWrapper*>(files->objectAtIndex(i)))
            addFileWrapper(child);
    }
}

CLFileWrapper* CLFileWrapper::lookupFilename(cl_string name) {
    return lookupFilenameRecursively(name, false);
}

CLFileWrapper* CLFileWrapper::lookupFilenameRecursively(cl_string name, bool recursive) {
    _updateIfNeeded();
    CL_PARAMETER_ASSERT(!name.isNull(), "filename");
    if (!_docs)
        return nullptr;
    if (!recursive)
        return _childNamed(name.clString());
    CLMutableArray* children = _children();
    for (size_t i = 0; i < children->count(); ++i) {
        auto* child = static_cast<CLFileWrapper*>(children->objectAtIndex(i));
        CLString* childName = child->filename();
        if (childName && childName->isEqualToString(name))
            return child;
        if (child->isDirectory()) {
            if (CLFileWrapper* found = child->lookupFilenameRecursively(name, true))
                return found;
        }
    }
    return nullptr;
}

CLFileWrapper::NameIndex& CLFileWrapper::_index() {
    if (_names && _names->isCurrent(_docs))
        return *_names;
    delete _names;
    _names = new NameIndex();
    CLMutableArray* keys = _docs->allKeys();
    CLMutableArray* values = _docs->allValues();
    for (size_t i = 0; i < keys->count(); ++i) {
        auto* key = static_cast<CLString*>(keys->objectAtIndex(i));
        auto* child = dynamic_cast<CLFileWrapper*>(values->objectAtIndex(i));
        if (!child)
            continue;
        child->_isMember = true;
        _names->add(key, child);
    }
    // A folder of another dictionary class gets an index that is never current: it is searched afresh.
    _names->docs = dynamic_cast<CLSTLDictionary*>(_docs);
    _names->mutations = _names->docs ? _names->docs->mutations() : 0;
    _names->renames = s_memberRenames.load();
    return *_names;
}

CLFileWrapper* CLFileWrapper::_childNamed(CLString* name) {
    if (name && name->length() == 0)
        return nullptr;
    // Of several children with one name, the one whose key sorts first.
    CLFileWrapper* first = nullptr;
    const char* firstKey = nullptr;
    auto consider = [&](CLString* key, CLFileWrapper* child) {
        const char* text = key ? key->UTF8String() : "";
        if (!first || std::strcmp(text, firstKey) < 0) {
            first = child;
            firstKey = text;
        }
    };
    const std::string_view wanted = _textOf(name);
    if (auto* child = dynamic_cast<CLFileWrapper*>(_docs->objectForKey(name));
        child && _textOf(child->filename()) == wanted)
        consider(child->filename(), child);
    _index().names.forEach(name, [&](const ChildTable::Entry& entry) { consider(entry.key, entry.child); });
    return first;
}

CLFileWrapper* CLFileWrapper::lookupFileWrapperAtPath(cl_string path) {
    CLMutableArray* components = _relativeComponents(path);
    if (components->count() == 0)
        return nullptr;
    CLFileWrapper* current = this;
    for (size_t i = 0; i + 1 < components->count(); ++i) {
        current = current->lookupFilename(static_cast<CLString*>(components->objectAtIndex(i)));
        if (!current || !current->isDirectory())
            return nullptr;
    }
    return current->isDirectory() ? current->lookupFilename(static_cast<CLString*>(components->lastObject())) : nullptr;
}

CLMutableArray* CLFileWrapper::lookupUsingMask(cl_string mask) {
    _updateIfNeeded();
    CL_PARAMETER_ASSERT(!mask.isNull(), "mask");
    regex_t expression;
    if (!_docs || regcomp(&expression, mask.cstr(), REG_EXTENDED | REG_NOSUB) != 0)
        return nullptr;
    CLMutableArray* result = _childrenMatching(_children(), [&expression](CLString* name) {
        return regexec(&expression, name->UTF8String(), 0, nullptr, 0) == 0;
    });
    regfree(&expression);
    return result;
}

CLMutableArray* CLFileWrapper::lookupUsingSuffix(cl_string suffix) {
    _updateIfNeeded();
    CL_PARAMETER_ASSERT(!suffix.isNull(), "suffix");
    if (!_docs)
        return nullptr;
    return _childrenMatching(_children(), [&suffix](CLString* name) { return name->hasSuffix(suffix); });
}

CLFileWrapper* CLFileWrapper::addDirectoryWrapperAtPath(cl_string path) {
    if (!isDirectory())
        return this;
    CLString* text = path.clString();
    // A single name, as a packaging loop passes for each of its files, needs no splitting.
    if (text->length() > 0 && !std::strpbrk(text->UTF8String(), "/\\"))
        return _addDirectoryNamed(text);
    CLMutableArray* components = _relativeComponents(text);
    CLFileWrapper* current = this;
    for (size_t i = 0; current && i < components->count(); ++i)
        current = current->_addDirectoryNamed(static_cast<CLString*>(components->objectAtIndex(i)));
    return current;
}

CLFileWrapper* CLFileWrapper::_addDirectoryNamed(CLString* name) {
    CLFileWrapper* child = lookupFilename(name);
    if (!child) {
        child = CLFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr)->autorelease();
        child->setPreferredFilename(name);
        addFileWrapper(child);
    }
    return child->isDirectory() ? child : nullptr;
}

CLFileWrapper* CLFileWrapper::addFileWrapperAtPath(cl_string path) {
    CL_PARAMETER_ASSERT(!path.isNull() && path.length() > 0, "filepath && !filepath->isEqualToString(\"\")");
    CLString* filepath = path.clString();
    CLString* parentPath = filepath->stringByDeletingLastPathComponent();
    CLFileWrapper* parent = parentPath->length() > 0 ? addDirectoryWrapperAtPath(parentPath) : this;
    CL_PARAMETER_ASSERT(parent, "parent");
    CLString* name = filepath->lastPathComponent();
    if (CLFileWrapper* existing = parent->lookupFilename(name))
        return existing;
    CLFileWrapper* child = CLFileWrapper::alloc()->initRegularFileWithContents(nullptr)->autorelease();
    child->setPreferredFilename(name);
    parent->addFileWrapper(child);
    return child;
}

CLData* CLFileWrapper::regularFileContents() {
    _updateIfNeeded();
    return _contents;
}

void CLFileWrapper::setRegularFileContents(CLData* data) {
    CLRelease(_deferredPath);
    if (data == _contents)
        return;
    CLRelease(_contents);
    _contents = data ? data->copy() : nullptr;
}

CLMutableDictionary* CLFileWrapper::metadata() {
    if (!_metadata)
        _metadata = CLMutableDictionary::alloc()->init();
    return _metadata;
}

CLString* CLFileWrapper::metadataString(cl_string key) {
    CLObject* value = metadata()->objectForKey(key.clString());
    if (!value)
        return nullptr;
    if (auto* string = dynamic_cast<CLString*>(value))
        return string;
    return value->description();
}

int CLFileWrapper::metadataInt(cl_string key, int defaultValue) {
    CLObject* value = metadata()->objectForKey(key.clString());
    if (!value)
        return defaultValue;
    if (auto* number = dynamic_cast<CLNumber*>(value))
        return number->intValue();
    CLString* text = value->description();
    return text ? atoi(text->cString()) : 0;
}

void CLFileWrapper::updateFilenames() {
    _updateIfNeeded();
    CL_PARAMETER_ASSERT(_docs, "_docs");
    CLMutableArray* keys = _docs->allKeys();
    for (size_t i = 0; i < keys->count(); ++i) {
        auto* child = static_cast<CLFileWrapper*>(_docs->objectForKey(keys->objectAtIndex(i)));
        if (!child->_filename)
            child->setFilename(static_cast<CLString*>(keys->objectAtIndex(i)));
    }
}

void CLFileWrapper::_updateIfNeeded() {
    if (!_deferredPath)
        return;
    CLString* path = _deferredPath->retain();
    try {
        updateFromPath(path);
    } catch (...) {
        path->release();
        throw;
    }
    path->release();
    CLRelease(_deferredPath);
}

CLMutableArray* CLFileWrapper::_children() {
    return _docs ? _docs->allValues() : CLMutableArray::arrayWithCapacity(0);
}
