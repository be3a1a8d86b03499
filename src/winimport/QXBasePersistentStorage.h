#pragma once

#include "platform/foundation/Data.h"
#include "winimport/QXWINComVariant.h"
#include "winimport/WinValueTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QXBasePersistentStorageManager;
class QXPersistentObject;

// What an object kept in a map property answers as its key.
class QXWINPSEMapKey {
public:
    virtual ~QXWINPSEMapKey() = default;
    virtual std::string getMapKey() const = 0;
};

// Typed save and load of named properties, whatever form the storage keeps them in. The primitives are
// abstract ("Not implemented!"); the others are built on them. Loaders that fill an out-parameter answer yes
// when the property exists (and is long enough) and leave it untouched otherwise.
class QXBasePersistentStorage {
public:
    explicit QXBasePersistentStorage(QXBasePersistentStorageManager* manager) : m_storageManager(manager) {}
    explicit QXBasePersistentStorage(const QXBasePersistentStorage& storage) = default;
    virtual ~QXBasePersistentStorage() = default;

    QXBasePersistentStorageManager* storageManager() const { return m_storageManager; }

    // Primitives.
    virtual bool saveLong(int64_t value, const std::string& name);
    virtual bool saveFloat(float value, const std::string& name);
    virtual bool saveDouble(double value, const std::string& name);
    virtual bool saveBOOL(bool value, const std::string& name);
    virtual bool saveInt64(int64_t value, const std::string& name);
    virtual bool saveString(const std::string& value, const std::string& name);
    virtual bool saveBinary(const uint8_t* bytes, size_t size, const std::string& name);
    virtual bool saveWinComVariant(const QXWINComVariant& value, const std::string& name);
    virtual bool loadLong(int32_t& value, const std::string& name) const;
    virtual bool loadFloat(float& value, const std::string& name) const;
    virtual bool loadDouble(double& value, const std::string& name) const;
    virtual bool loadBOOL(bool& value, const std::string& name) const;
    virtual bool loadInt64(int64_t& value, const std::string& name) const;
    virtual std::optional<std::string> loadStringWithPropertyName(const std::string& name) const;
    virtual size_t loadBinarySizeWithPropertyName(const std::string& name) const;
    virtual bool loadBinary(uint8_t* bytes, const std::string& name, size_t size) const;
    virtual std::optional<QXWINComVariant> loadWinComVariantWithPropertyName(const std::string& name) const;
    virtual bool hasPropertyWithName(const std::string& name) const;

    // Built on the primitives.
    bool saveShort(int16_t value, const std::string& name) { return saveLong(value, name); }
    bool saveInt(int32_t value, const std::string& name) { return saveLong(value, name); }
    bool saveUnsignedChar(uint8_t value, const std::string& name) { return saveLong(value, name); }
    bool saveUnsignedShort(uint16_t value, const std::string& name) { return saveLong(value, name); }
    bool saveUnsignedInt(uint32_t value, const std::string& name) { return saveLong(value, name); }
    bool saveBinaryData(const platform::Data& data, const std::string& name) {
        return saveBinary(data.bytes(), data.length(), name);
    }
    bool saveWinRect(const tagRECT& rect, const std::string& name);
    bool saveWinPoint(const tagPOINT& point, const std::string& name);
    bool saveWinSize(const tagSIZE& size, const std::string& name);
    bool saveWinGuid(const tagGUID& guid, const std::string& name) { return saveBinary(guid.data(), 16, name); }
    // None stores nothing and answers yes; else the 16 bytes of the object's id, and with the flag the object
    // itself into a storage of its own.
    bool saveObjectRef(QXPersistentObject* object, const std::string& name, bool recursive);
    bool saveArrayAsBinary(const std::vector<std::shared_ptr<QXPersistentObject>>& objects, const std::string& name,
                           bool recursive);
    bool saveDictionaryAsBinary(const std::map<std::string, std::shared_ptr<QXPersistentObject>>& objects,
                                const std::string& name, bool recursive);

    bool loadShort(int16_t& value, const std::string& name) const;
    bool loadInt(int32_t& value, const std::string& name) const;
    bool loadUnsignedChar(uint8_t& value, const std::string& name) const;
    bool loadUnsignedShort(uint16_t& value, const std::string& name) const;
    bool loadUnsignedInt(uint32_t& value, const std::string& name) const;
    std::optional<platform::Data> loadBinaryDataWithPropertyName(const std::string& name) const;
    bool loadWinRect(tagRECT& rect, const std::string& name) const;
    bool loadWinPoint(tagPOINT& point, const std::string& name) const;
    bool loadWinSize(tagSIZE& size, const std::string& name) const;
    bool loadWinGuid(tagGUID& guid, const std::string& name) const;
    // The object the GUID names (looked up as it stands), or none.
    std::shared_ptr<QXPersistentObject> loadObjectRefWithPropertyName(const std::string& name) const;
    // The objects of each whole 16-byte GUID, remapped and looked up; others skipped.
    std::vector<std::shared_ptr<QXPersistentObject>> loadArrayAsBinaryWithPropertyName(const std::string& name) const;
    // The listed objects under their map keys; each is loaded from its own storage first, so its key is known.
    // Objects without a key and duplicate keys are logged and left out.
    std::map<std::string, std::shared_ptr<QXPersistentObject>>
    loadDictionaryAsBinaryWithPropertyName(const std::string& name) const;

    std::shared_ptr<QXBasePersistentStorage> createStorageForPersistentObject(QXPersistentObject& object);

private:
    QXBasePersistentStorageManager* m_storageManager;
};
