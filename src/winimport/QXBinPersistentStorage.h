#pragma once

#include "winimport/QXBasePersistentStorage.h"
#include "winimport/QXPSProperty.h"

#include <map>
#include <memory>
#include <string>

class QXBinPersistentStorageManager;

// One object record of the object stream: storage label, id and named, typed properties.
class QXBinPersistentStorage : public QXBasePersistentStorage {
public:
    explicit QXBinPersistentStorage(QXBasePersistentStorageManager* manager);
    QXBinPersistentStorage(QXBasePersistentStorageManager* manager, std::string type, std::string objectId);

    const std::string& getType() const { return m_type; }
    const std::string& getObjectId() const { return m_objectId; }
    const std::map<std::string, std::shared_ptr<QXPSProperty>>& properties() const { return m_propertyList; }

    // Reads one record at the manager's position; no (with the reason) when it is cut short or malformed.
    bool read(QXBinPersistentStorageManager& manager, std::string* failure = nullptr);
    // Writes the record at the end of the manager's output.
    bool write(QXBinPersistentStorageManager& manager) const;

    bool saveLong(int64_t value, const std::string& name) override;
    bool saveFloat(float value, const std::string& name) override;
    bool saveDouble(double value, const std::string& name) override;
    bool saveBOOL(bool value, const std::string& name) override;
    bool saveInt64(int64_t value, const std::string& name) override;
    bool saveString(const std::string& value, const std::string& name) override;
    bool saveBinary(const uint8_t* bytes, size_t size, const std::string& name) override;
    // I2 and UI2, I4 and UI4 as longs, R4 float, R8 double, BSTR string, BOOL bool; EMPTY answers no; other
    // types are assertion failures.
    bool saveWinComVariant(const QXWINComVariant& value, const std::string& name) override;
    // Numbers convert to the asked type; a property of another kind (text, data) answers no.
    bool loadLong(int32_t& value, const std::string& name) const override;
    bool loadFloat(float& value, const std::string& name) const override;
    bool loadDouble(double& value, const std::string& name) const override;
    bool loadBOOL(bool& value, const std::string& name) const override;
    bool loadInt64(int64_t& value, const std::string& name) const override;
    std::optional<std::string> loadStringWithPropertyName(const std::string& name) const override;
    size_t loadBinarySizeWithPropertyName(const std::string& name) const override;
    bool loadBinary(uint8_t* bytes, const std::string& name, size_t size) const override;
    // Long I4, double R8, bool BOOL, strings BSTR, float R4; binary, 64-bit and variant properties have no
    // variant form (logged, none).
    std::optional<QXWINComVariant> loadWinComVariantWithPropertyName(const std::string& name) const override;
    bool hasPropertyWithName(const std::string& name) const override;

private:
    const QXPSProperty* number(const std::string& name) const;

    std::string m_type;
    std::string m_objectId;
    std::map<std::string, std::shared_ptr<QXPSProperty>> m_propertyList;
};
