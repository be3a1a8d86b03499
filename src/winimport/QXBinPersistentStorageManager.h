#pragma once

#include "winimport/QXBasePersistentStorageManager.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Reads the object stream (a count below 16,777,216, then records back to back), creates one object per
// record through the object manager, keeps each record's storage under the object's id, and then lets every
// object load itself. Every length and count is checked against the bytes left; values are read in place.
class QXBinPersistentStorageManager : public QXBasePersistentStorageManager {
public:
    static constexpr uint32_t MaximumObjectCount = 16777216;

    explicit QXBinPersistentStorageManager(QXPersistentObjectManager* pom) : QXBasePersistentStorageManager(pom) {}
    ~QXBinPersistentStorageManager() override { cleanUp(); }

    // Yes when every object was created and loaded; *failure says what was wrong.
    bool loadFromData(const platform::Data& data, bool remapOIds, std::string* failure = nullptr) override;
    bool restore() override;
    // The count and every kept record, in the order kept.
    std::optional<platform::Data> saveToData() override;
    std::shared_ptr<QXBasePersistentStorage> getStorageForId(const std::string& objectId) const override;
    std::shared_ptr<QXBasePersistentStorage> createStorageForPersistentObject(QXPersistentObject& object) override;
    std::vector<std::shared_ptr<QXPersistentObject>> getObjectsByType(const std::string& label) const override;
    bool cleanUp() override;

    bool parseInputAndCreateObjects(std::string* failure = nullptr);

    // Reading at the current position; each answers no (or none) without moving when too few bytes are left.
    bool readBinary(uint8_t* buffer, size_t size);
    std::optional<platform::Data> readBinaryDataWithSize(uint64_t size);
    // A 4-byte length, then that many 7-bit ASCII bytes.
    std::optional<std::string> readStringAsASCII();
    size_t bytesLeft() const { return m_readData.length() - static_cast<size_t>(m_readDataPos); }

    void writeBinary(const uint8_t* bytes, size_t size);
    void writeBinaryData(const platform::Data& data) { writeBinary(data.bytes(), data.length()); }
    void writeStringAsASCII(const std::string& text);

private:
    platform::Data m_readData;
    uint64_t m_readDataPos = 0;
    std::vector<uint8_t> m_writeData;
};
