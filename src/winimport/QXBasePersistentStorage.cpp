/*
 * Builds saves and loads of compound values on a few primitives that a derived storage supplies;
 * the primitives here just raise an assertion failure. Integers go through the long primitives,
 * while rectangles, points, sizes and lists of objects become byte blocks for the binary ones.
 * Objects are stored by id: a save writes the GUID and, if asked, has the storage manager create a
 * storage for the object, and a load asks that manager for the object. Without a manager no object
 * is found and a recursive save of an object fails.
 */
#include "winimport/QXBasePersistentStorage.h"

#include "winimport/QXBasePersistentStorageManager.h"
#include "winimport/QXPersistentObject.h"
#include "winimport/WinGuid.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/Log.h"

namespace {

// Being noreturn lets the value-returning primitives below end in this call without a return
// statement.
[[noreturn]] void notImplemented() {
    platform::assertionFailure("Not implemented!");
}

// Lowest byte first, whatever the machine's byte order; the unsigned copy keeps the shifts well
// defined for negative numbers. -2 becomes FE FF FF FF.
void appendInt32(std::vector<uint8_t>& bytes, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(v >> shift));
}

} // namespace

// The five narrower integer saves in the header end in this primitive, so overriding it serves
// them too. The 64-bit parameter lets a uint32_t arrive with its value unchanged.
bool QXBasePersistentStorage::saveLong(int64_t, const std::string&) {
    notImplemented();
}
bool QXBasePersistentStorage::saveFloat(float, const std::string&) {
    notImplemented();
}
bool QXBasePersistentStorage::saveDouble(double, const std::string&) {
    notImplemented();
}
bool QXBasePersistentStorage::saveBOOL(bool, const std::string&) {
    notImplemented();
}
bool QXBasePersistentStorage::saveInt64(int64_t, const std::string&) {
    notImplemented();
}
bool QXBasePersistentStorage::saveString(const std::string&, const std::string&) {
    notImplemented();
}
bool QXBasePersistentStorage::saveBinary(const uint8_t*, size_t, const std::string&) {
    notImplemented();
}
bool QXBasePersistentStorage::saveWinComVariant(const QXWINComVariant&, const std::string&) {
    notImplemented();
}
bool QXBasePersistentStorage::loadLong(int32_t&, const std::string&) const {
    notImplemented();
}
bool QXBasePersistentStorage::loadFloat(float&, const std::string&) const {
    notImplemented();
}
bool QXBasePersistentStorage::loadDouble(double&, const std::string&) const {
    notImplemented();
}
bool QXBasePersistentStorage::loadBOOL(bool&, const std::string&) const {
    notImplemented();
}
bool QXBasePersistentStorage::loadInt64(int64_t&, const std::string&) const {
    notImplemented();
}
std::optional<std::string> QXBasePersistentStorage::loadStringWithPropertyName(const std::string&) const {
    notImplemented();
}
size_t QXBasePersistentStorage::loadBinarySizeWithPropertyName(const std::string&) const {
    notImplemented();
}
bool QXBasePersistentStorage::loadBinary(uint8_t*, const std::string&, size_t) const {
    notImplemented();
}
std::optional<QXWINComVariant> QXBasePersistentStorage::loadWinComVariantWithPropertyName(const std::string&) const {
    notImplemented();
}
bool QXBasePersistentStorage::hasPropertyWithName(const std::string&) const {
    notImplemented();
}

// The four edges make 16 bytes in this order, and loadWinRect hands them to tagRECT::fromBytes, so
// the order cannot change on one side alone.
bool QXBasePersistentStorage::saveWinRect(const tagRECT& rect, const std::string& name) {
    std::vector<uint8_t> bytes;
    for (int32_t value : {rect.left, rect.top, rect.right, rect.bottom})
        appendInt32(bytes, value);
    return saveBinary(bytes.data(), bytes.size(), name);
}

bool QXBasePersistentStorage::saveWinPoint(const tagPOINT& point, const std::string& name) {
    std::vector<uint8_t> bytes;
    appendInt32(bytes, point.x);
    appendInt32(bytes, point.y);
    return saveBinary(bytes.data(), bytes.size(), name);
}

bool QXBasePersistentStorage::saveWinSize(const tagSIZE& size, const std::string& name) {
    std::vector<uint8_t> bytes;
    appendInt32(bytes, size.cx);
    appendInt32(bytes, size.cy);
    return saveBinary(bytes.data(), bytes.size(), name);
}

// The id goes in before the object is saved, so a failure in the recursive part leaves the
// reference stored although the answer is no. An id that winGuid cannot convert also answers no,
// with nothing stored.
bool QXBasePersistentStorage::saveObjectRef(QXPersistentObject* object, const std::string& name, bool recursive) {
    if (!object)
        return true;
    auto guid = winGuid(object->objectId());
    if (!guid || !saveWinGuid(*guid, name))
        return false;
    if (recursive) {
        auto storage = createStorageForPersistentObject(*object);
        return storage && object->saveToStorageRecursive(*storage, recursive);
    }
    return true;
}

// Null entries and ids without a GUID form are passed over, so the block may hold fewer GUIDs than
// the list has entries: three objects with one null give 32 bytes. An empty list answers yes
// without storing, so a property already saved under the name stays as it was.
bool QXBasePersistentStorage::saveArrayAsBinary(const std::vector<std::shared_ptr<QXPersistentObject>>& objects,
                                                const std::string& name, bool recursive) {
    if (objects.empty())
        return true;
    std::vector<uint8_t> bytes;
    for (const auto& object : objects) {
        if (!object)
            continue;
        auto guid = winGuid(object->objectId());
        if (!guid)
            continue;
        bytes.insert(bytes.end(), guid->begin(), guid->end());
        if (recursive) {
            auto storage = createStorageForPersistentObject(*object);
            if (!storage || !object->saveToStorageRecursive(*storage, recursive))
                return false;
        }
    }
    return saveBinary(bytes.data(), bytes.size(), name);
}

bool QXBasePersistentStorage::saveDictionaryAsBinary(
    const std::map<std::string, std::shared_ptr<QXPersistentObject>>& objects, const std::string& name,
    bool recursive) {
    // The keys are not written; loading asks the objects for them through QXWINPSEMapKey. The
    // values go out in key order, since std::map iterates that way.
    std::vector<std::shared_ptr<QXPersistentObject>> values;
    for (const auto& [key, object] : objects)
        values.push_back(object);
    return saveArrayAsBinary(values, name, recursive);
}

bool QXBasePersistentStorage::loadShort(int16_t& value, const std::string& name) const {
    int32_t wide = 0;
    if (!loadLong(wide, name))
        return false;
    // Keeps the low 16 bits: a stored 70000 would load as 4464.
    value = static_cast<int16_t>(wide);
    return true;
}

bool QXBasePersistentStorage::loadInt(int32_t& value, const std::string& name) const {
    return loadLong(value, name);
}

bool QXBasePersistentStorage::loadUnsignedChar(uint8_t& value, const std::string& name) const {
    int32_t wide = 0;
    if (!loadLong(wide, name))
        return false;
    value = static_cast<uint8_t>(wide);
    return true;
}

bool QXBasePersistentStorage::loadUnsignedShort(uint16_t& value, const std::string& name) const {
    int32_t wide = 0;
    if (!loadLong(wide, name))
        return false;
    value = static_cast<uint16_t>(wide);
    return true;
}

bool QXBasePersistentStorage::loadUnsignedInt(uint32_t& value, const std::string& name) const {
    int32_t wide = 0;
    if (!loadLong(wide, name))
        return false;
    // Brings back values above the signed range: 4000000000 kept in 32 bits reads as -294967296
    // and turns into 4000000000 again.
    value = static_cast<uint32_t>(wide);
    return true;
}

std::optional<platform::Data> QXBasePersistentStorage::loadBinaryDataWithPropertyName(const std::string& name) const {
    const size_t size = loadBinarySizeWithPropertyName(name);
    std::vector<uint8_t> bytes(size);
    // The failed load, not a size of zero, is what gives none, so a block that exists but is empty
    // can still come back as empty data.
    if (!loadBinary(bytes.data(), name, size))
        return std::nullopt;
    return platform::Data(std::move(bytes));
}

bool QXBasePersistentStorage::loadWinRect(tagRECT& rect, const std::string& name) const {
    uint8_t bytes[tagRECT::size];
    if (!loadBinary(bytes, name, sizeof bytes))
        return false;
    rect = tagRECT::fromBytes(bytes);
    return true;
}

bool QXBasePersistentStorage::loadWinPoint(tagPOINT& point, const std::string& name) const {
    uint8_t bytes[tagPOINT::size];
    if (!loadBinary(bytes, name, sizeof bytes))
        return false;
    point = tagPOINT::fromBytes(bytes);
    return true;
}

bool QXBasePersistentStorage::loadWinSize(tagSIZE& size, const std::string& name) const {
    uint8_t bytes[tagSIZE::size];
    if (!loadBinary(bytes, name, sizeof bytes))
        return false;
    size = tagSIZE::fromBytes(bytes);
    return true;
}

bool QXBasePersistentStorage::loadWinGuid(tagGUID& guid, const std::string& name) const {
    return loadBinary(guid.data(), name, guid.size());
}

std::shared_ptr<QXPersistentObject>
QXBasePersistentStorage::loadObjectRefWithPropertyName(const std::string& name) const {
    tagGUID guid;
    if (!m_storageManager || !loadWinGuid(guid, name))
        return nullptr;
    return m_storageManager->getObjectById(stringWithWinGUID(guid));
}

std::vector<std::shared_ptr<QXPersistentObject>>
QXBasePersistentStorage::loadArrayAsBinaryWithPropertyName(const std::string& name) const {
    std::vector<std::shared_ptr<QXPersistentObject>> objects;
    auto data = hasPropertyWithName(name) ? loadBinaryDataWithPropertyName(name) : std::nullopt;
    if (!data || !m_storageManager)
        return objects;
    // A block of 40 bytes gives the GUIDs at 0 and 16, and its last 8 bytes are ignored.
    for (size_t offset = 0; offset + 16 <= data->length(); offset += 16) {
        tagGUID guid;
        std::copy_n(data->bytes() + offset, 16, guid.begin());
        // When ids were remapped, one missing from the remap list is looked up as kID_NULL_OBJECT.
        // Ids that find no object are dropped, so the result can be shorter than the stored list.
        if (auto object = m_storageManager->getObjectById(m_storageManager->getRemappedId(stringWithWinGUID(guid))))
            objects.push_back(std::move(object));
    }
    return objects;
}

std::map<std::string, std::shared_ptr<QXPersistentObject>>
QXBasePersistentStorage::loadDictionaryAsBinaryWithPropertyName(const std::string& name) const {
    std::map<std::string, std::shared_ptr<QXPersistentObject>> dictionary;
    auto objects = loadArrayAsBinaryWithPropertyName(name);
    size_t keyed = 0;
    for (const auto& object : objects) {
        auto* keyObject = dynamic_cast<QXWINPSEMapKey*>(object.get());
        if (!keyObject) {
            platform::log("@@*** loadDictionaryAsBinaryWithPropertyName - Object does not conform a QXWINPSEMapKey "
                          "protocol ! **@@");
            continue;
        }
        ++keyed;
        // m_storageManager needs no check here, as the list is empty without one. The load comes
        // before getMapKey because the key may depend on loaded data; its result is not used, so
        // an object whose load fails still goes in under the key it has.
        if (auto storage = m_storageManager->getStorageForId(object->objectId()))
            m_storageManager->loadObjectFromStorage(*object, *storage);
        dictionary[keyObject->getMapKey()] = object;
    }
    // A later object replaces an earlier one with the same key: keys a, b, a give a keyed count of
    // 3 but two entries, which is logged.
    if (dictionary.size() < keyed)
        platform::log("@@*** loadDictionaryAsBinaryWithPropertyName - Size does not match ! **@@");
    return dictionary;
}

std::shared_ptr<QXBasePersistentStorage>
QXBasePersistentStorage::createStorageForPersistentObject(QXPersistentObject& object) {
    return m_storageManager ? m_storageManager->createStorageForPersistentObject(object) : nullptr;
}
