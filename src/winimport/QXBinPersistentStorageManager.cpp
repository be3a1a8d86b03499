/*
 * Turns a binary object stream into live objects and writes the kept records back out. Loading
 * takes two passes: parseInputAndCreateObjects reads each record and has the object manager create
 * its object, and only then does loadFromData let the objects fill themselves, so an object can
 * find one whose record comes later. All read calls share one cursor, m_readDataPos, over
 * m_readData, and the records call back into them as they are parsed. The write calls append to
 * m_writeData, which saveToData starts afresh.
 */
#include "winimport/QXBinPersistentStorageManager.h"

#include "winimport/QXBinPersistentStorage.h"
#include "winimport/QXPersistentObject.h"
#include "winimport/QXPersistentObjectManager.h"
#include "winimport/WinValueTypes.h"

#include <cstring>

bool QXBinPersistentStorageManager::loadFromData(const platform::Data& data, bool remapOIds, std::string* failure) {
    if (data.length() == 0) {
        if (failure)
            *failure = "the object stream is empty";
        return false;
    }
    // Both remap members must be set before the parse, which consults the flag and fills the list;
    // entries of an earlier load would misdirect getRemappedId.
    m_remapIds = remapOIds;
    m_remapList.clear();
    m_readData = data;
    m_readDataPos = 0;
    const bool parsed = parseInputAndCreateObjects(failure);
    // The input is released on success and failure alike; the second pass is handed the storages,
    // not the cursor.
    m_readData = platform::Data();
    m_readDataPos = 0;
    if (!parsed)
        return false;
    bool loaded = true;
    // The storages may change while objects load (a map loads its entries); walk a copy.
    const auto storages = m_storageMap;
    for (const auto& [id, storage] : storages) {
        // A storage without an object is no failure: the parse can keep records for which none was
        // created.
        auto object = getObjectById(id);
        if (object && !loadObjectFromStorage(*object, *storage)) {
            // Only the first failing object is named, but the loop goes on so that the others
            // still load.
            if (loaded && failure)
                *failure = "the object " + id + " cannot be loaded";
            loaded = false;
        }
    }
    return loaded;
}

bool QXBinPersistentStorageManager::parseInputAndCreateObjects(std::string* failure) {
    auto fail = [&](const std::string& reason) {
        // The base version is named on purpose: the override would also reset the read and write
        // buffers, and loadFromData releases the input itself.
        QXBasePersistentStorageManager::cleanUp();
        if (failure)
            *failure = reason;
        return false;
    };
    uint8_t countBytes[4];
    if (!readBinary(countBytes, 4))
        return fail("the object stream has no object count");
    const uint32_t count = readUInt32LE(countBytes);
    // The limit itself is refused: 16,777,215 is the largest count accepted. A count of zero
    // passes and yields no objects.
    if (count >= MaximumObjectCount)
        return fail("the object stream announces " + std::to_string(count) + " objects");
    for (uint32_t i = 0; i < count; ++i) {
        auto storage = std::make_shared<QXBinPersistentStorage>(this);
        std::string reason;
        // Records carry no index and follow one another directly, so after a bad one the start of
        // the next is unknown and the whole parse ends.
        if (!storage->read(*this, &reason))
            return fail("object " + std::to_string(i + 1) + " of " + std::to_string(count) + ": " + reason);
        const std::string oldId = storage->getObjectId();
        std::optional<std::string> newId;
        // Under remapping no id is passed on; the new one is read back from the created object
        // below.
        if (!m_remapIds)
            newId = oldId;
        auto object = pom() ? pom()->createObjectWithStorageLabel(storage->getType(), newId) : nullptr;
        if (object && m_remapIds)
            m_remapList[oldId] = object->objectId();
        // With m_deleteStorage off, a record that got no object is kept under its old id, and
        // saveToData writes it out again.
        if (!object && m_deleteStorage)
            continue;
        addStorage(storage, object ? object->objectId() : oldId);
    }
    return true;
}

// Recreates objects from the storages already in memory, without touching a stream. Ids that still
// have an object are skipped in the first pass, but the second reloads every object, old or new.
bool QXBinPersistentStorageManager::restore() {
    if (!pom())
        return false;
    for (const auto& [id, storage] : m_storageMap) {
        if (pom()->getObjectById(id))
            continue;
        auto* record = dynamic_cast<QXBinPersistentStorage*>(storage.get());
        if (record)
            pom()->createObjectWithStorageLabel(record->getType(), id);
    }
    const auto storages = m_storageMap;
    for (const auto& [id, storage] : storages)
        if (auto object = getObjectById(id))
            loadObjectFromStorage(*object, *storage);
    return true;
}

std::optional<platform::Data> QXBinPersistentStorageManager::saveToData() {
    m_writeData.clear();
    const auto count = static_cast<uint32_t>(m_storageMap.size());
    // Low byte first, as readUInt32LE expects: a count of 258 is written as 2, 1, 0, 0.
    const uint8_t countBytes[4] = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8),
                                   static_cast<uint8_t>(count >> 16), static_cast<uint8_t>(count >> 24)};
    writeBinary(countBytes, 4);
    for (const auto& [id, storage] : m_storageMap) {
        auto* record = dynamic_cast<QXBinPersistentStorage*>(storage.get());
        // The count is already in the output, so leaving out a single record would make it wrong;
        // the whole save gives up instead.
        if (!record || !record->write(*this))
            return std::nullopt;
    }
    platform::Data data(std::move(m_writeData));
    // A moved-from vector has no specified content, so it is emptied explicitly.
    m_writeData.clear();
    return data;
}

std::shared_ptr<QXBasePersistentStorage>
QXBinPersistentStorageManager::getStorageForId(const std::string& objectId) const {
    // An index at or past the end stands for an unknown id and gives null.
    const size_t index = storageIndexForId(objectId);
    return index < m_storageMap.size() ? m_storageMap[index].second : nullptr;
}

std::shared_ptr<QXBasePersistentStorage>
QXBinPersistentStorageManager::createStorageForPersistentObject(QXPersistentObject& object) {
    auto label = pom() ? pom()->storageLabelForClassName(object.className()) : std::nullopt;
    // The label is chosen in order: the one the object was read with, the object manager's label
    // for its class, then the class name itself.
    auto storage = std::make_shared<QXBinPersistentStorage>(
        this, object.originalStorageLabel().value_or(label.value_or(object.className())), object.objectId());
    addStorage(storage, object.objectId());
    return storage;
}

std::vector<std::shared_ptr<QXPersistentObject>>
QXBinPersistentStorageManager::getObjectsByType(const std::string& label) const {
    std::vector<std::shared_ptr<QXPersistentObject>> objects;
    for (const auto& [id, storage] : m_storageMap) {
        auto* record = dynamic_cast<QXBinPersistentStorage*>(storage.get());
        if (!record || record->getType() != label)
            continue;
        // The record still holds the id from the stream, while objects are found by their current
        // one, so the id is translated first.
        if (auto object = getObjectById(getRemappedId(record->getObjectId())))
            objects.push_back(std::move(object));
    }
    return objects;
}

bool QXBinPersistentStorageManager::cleanUp() {
    QXBasePersistentStorageManager::cleanUp();
    m_readData = platform::Data();
    m_readDataPos = 0;
    m_writeData.clear();
    return true;
}

bool QXBinPersistentStorageManager::readBinary(uint8_t* buffer, size_t size) {
    if (!buffer || !m_readData.bytes() || bytesLeft() < size)
        return false;
    if (size)
        std::memcpy(buffer, m_readData.bytes() + m_readDataPos, size);
    m_readDataPos += size;
    return true;
}

std::optional<platform::Data> QXBinPersistentStorageManager::readBinaryDataWithSize(uint64_t size) {
    // The comparison is made in 64 bits before the casts, so an oversized length cannot shrink
    // into an acceptable one.
    if (bytesLeft() < size)
        return std::nullopt;
    auto data = m_readData.subdata(static_cast<size_t>(m_readDataPos), static_cast<size_t>(size));
    m_readDataPos += size;
    return data;
}

std::optional<std::string> QXBinPersistentStorageManager::readStringAsASCII() {
    const uint64_t start = m_readDataPos;
    uint8_t lengthBytes[4];
    if (!readBinary(lengthBytes, 4))
        return std::nullopt;
    auto bytes = readBinaryDataWithSize(readUInt32LE(lengthBytes));
    if (!bytes) {
        // The length has already been consumed, so the cursor goes back over it too.
        m_readDataPos = start;
        return std::nullopt;
    }
    for (uint8_t byte : bytes->span())
        if (byte > 0x7F)
            return std::nullopt;
    return bytes->string();
}

void QXBinPersistentStorageManager::writeBinary(const uint8_t* bytes, size_t size) {
    if (size)
        m_writeData.insert(m_writeData.end(), bytes, bytes + size);
}

void QXBinPersistentStorageManager::writeStringAsASCII(const std::string& text) {
    const auto length = static_cast<uint32_t>(text.size());
    const uint8_t lengthBytes[4] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                                    static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
    writeBinary(lengthBytes, 4);
    writeBinary(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
