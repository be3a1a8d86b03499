/*
 * Holds one object's class name, id and named properties in memory and moves them to and from
 * binary data through the manager. The data has the class name, the GUID bytes, a 4-byte count and
 * then, per property, its name, a 2-byte type and the value; read and write have to keep to the
 * same order. The typed saves replace the property of that name, and the loads find it again and
 * answer no or none if its kind does not fit.
 */
#include "winimport/QXBinPersistentStorage.h"

#include "winimport/QXBinPersistentStorageManager.h"
#include "winimport/QXPersistentObject.h"
#include "winimport/WinGuid.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/Log.h"

#include <cstring>

QXBinPersistentStorage::QXBinPersistentStorage(QXBasePersistentStorageManager* manager)
    : QXBasePersistentStorage(manager), m_objectId(kID_NULL_OBJECT) {}

QXBinPersistentStorage::QXBinPersistentStorage(QXBasePersistentStorageManager* manager, std::string type,
                                               std::string objectId)
    : QXBasePersistentStorage(manager), m_type(std::move(type)), m_objectId(std::move(objectId)) {}

// Reading goes on from wherever the manager stands, so the order of the calls is the format. On
// failure the properties read so far remain in the list, and the reason is passed out if the
// caller gave a place for it.
bool QXBinPersistentStorage::read(QXBinPersistentStorageManager& manager, std::string* failure) {
    auto fail = [&](const std::string& reason) {
        if (failure)
            *failure = reason;
        return false;
    };
    m_propertyList.clear();
    auto label = manager.readStringAsASCII();
    if (!label)
        return fail("an object's class name is cut short or not ASCII");
    tagGUID guid;
    if (!manager.readBinary(guid.data(), guid.size()))
        return fail("the object " + *label + " is cut short");
    uint8_t count[4];
    if (!manager.readBinary(count, 4))
        return fail("the object " + *label + " is cut short");
    // Set after the fixed part has been read in full, so a cut in that part leaves the old type
    // and id in place.
    m_type = *label;
    m_objectId = stringWithWinGUID(guid);
    const uint32_t properties = readUInt32LE(count);
    // The count comes from the data, so nothing is reserved for it; the loop ends at the first
    // item that cannot be read.
    for (uint32_t i = 0; i < properties; ++i) {
        auto name = manager.readStringAsASCII();
        if (!name)
            return fail("a property name of the object " + m_type + " is cut short or not ASCII");
        uint8_t type[2];
        if (!manager.readBinary(type, 2))
            return fail("the property " + *name + " of the object " + m_type + " is cut short");
        std::string reason;
        // The type has to be known before the value, because it decides how the property is read
        // from the manager.
        auto property = QXPSProperty::propertyWithPropertyType(readUInt16LE(type), manager, &reason);
        if (!property)
            return fail("in the property " + *name + " of the object " + m_type + ", " + reason);
        // A name that occurs twice keeps the later value.
        m_propertyList[*name] = std::move(property);
    }
    return true;
}

bool QXBinPersistentStorage::write(QXBinPersistentStorageManager& manager) const {
    auto guid = winGuid(m_objectId);
    // Checked before the first write, so an id without a GUID form puts nothing into the output.
    if (!guid)
        return false;
    manager.writeStringAsASCII(m_type);
    manager.writeBinary(guid->data(), guid->size());
    uint8_t count[4];
    const auto n = static_cast<uint32_t>(m_propertyList.size());
    // Lowest byte first, to match readUInt32LE: 300 goes out as 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        count[i] = static_cast<uint8_t>(n >> (8 * i));
    manager.writeBinary(count, 4);
    for (const auto& [name, property] : m_propertyList) {
        manager.writeStringAsASCII(name);
        const auto type = static_cast<uint16_t>(property->propertyType());
        const uint8_t typeBytes[2] = {static_cast<uint8_t>(type), static_cast<uint8_t>(type >> 8)};
        manager.writeBinary(typeBytes, 2);
        property->saveToBinStorageManager(manager);
    }
    return true;
}

bool QXBinPersistentStorage::saveLong(int64_t value, const std::string& name) {
    // Cut to 32 bits with the sign, then widened: 4294967295 is kept as -1, which loadUnsignedInt
    // turns back into 4294967295.
    m_propertyList[name] =
        QXPSProperty::propertyWithPropertyType(QXPSProperty::Long, int64_t(static_cast<int32_t>(value)));
    return true;
}

bool QXBinPersistentStorage::saveFloat(float value, const std::string& name) {
    m_propertyList[name] = QXPSProperty::propertyWithPropertyType(QXPSProperty::Float, double(value));
    return true;
}

bool QXBinPersistentStorage::saveDouble(double value, const std::string& name) {
    m_propertyList[name] = QXPSProperty::propertyWithPropertyType(QXPSProperty::Double, value);
    return true;
}

bool QXBinPersistentStorage::saveBOOL(bool value, const std::string& name) {
    m_propertyList[name] = QXPSProperty::propertyWithPropertyType(QXPSProperty::Bool, int64_t(value));
    return true;
}

bool QXBinPersistentStorage::saveInt64(int64_t value, const std::string& name) {
    m_propertyList[name] = QXPSProperty::propertyWithPropertyType(QXPSProperty::Int64, value);
    return true;
}

bool QXBinPersistentStorage::saveString(const std::string& value, const std::string& name) {
    m_propertyList[name] = QXPSProperty::propertyWithPropertyType(QXPSProperty::String, value);
    return true;
}

bool QXBinPersistentStorage::saveBinary(const uint8_t* bytes, size_t size, const std::string& name) {
    m_propertyList[name] = QXPSProperty::propertyWithPropertyType(QXPSProperty::Binary,
                                                                  platform::Data(bytes, static_cast<uint32_t>(size)));
    return true;
}

// The variant's own type is not stored, just the property type chosen here. Short and unsigned
// values end up as Long, so a VT_UI2 of 65535 is kept as -1 and loadWinComVariantWithPropertyName
// gives back the int -1.
bool QXBinPersistentStorage::saveWinComVariant(const QXWINComVariant& value, const std::string& name) {
    switch (value.type()) {
    case QXWINComVariant::VT_I2:
        return saveShort(value.shortValue(), name);
    case QXWINComVariant::VT_UI2:
        return saveShort(static_cast<int16_t>(value.unsignedShortValue()), name);
    case QXWINComVariant::VT_I4:
        return saveLong(value.intValue(), name);
    case QXWINComVariant::VT_UI4:
        return saveLong(value.unsignedIntValue(), name);
    case QXWINComVariant::VT_R4:
        return saveFloat(value.floatValue(), name);
    case QXWINComVariant::VT_R8:
        return saveDouble(value.doubleValue(), name);
    case QXWINComVariant::VT_BSTR:
        return saveString(value.stringValue().value_or(std::string()), name);
    case QXWINComVariant::VT_BOOL:
        return saveBOOL(value.boolValue(), name);
    // Nothing is stored for an empty variant, and a property already under the name stays.
    case QXWINComVariant::VT_EMPTY:
        return false;
    default:
        platform::assertionFailure("");
    }
}

// Shared by the five numeric loads. Null covers both a missing property and one that is not a
// number, so they return before touching the out-parameter. The pointer refers to a property owned
// through m_propertyList and should not be kept beyond a save under the same name.
const QXPSProperty* QXBinPersistentStorage::number(const std::string& name) const {
    auto found = m_propertyList.find(name);
    if (found == m_propertyList.end() || !found->second->isNumber())
        return nullptr;
    return found->second.get();
}

bool QXBinPersistentStorage::loadLong(int32_t& value, const std::string& name) const {
    const auto* property = number(name);
    if (!property)
        return false;
    // An integer outside 32 bits loses its upper half: 4294967301 loads as 5.
    value = static_cast<int32_t>(property->integerValue());
    return true;
}

bool QXBinPersistentStorage::loadFloat(float& value, const std::string& name) const {
    const auto* property = number(name);
    if (!property)
        return false;
    value = static_cast<float>(property->doubleValue());
    return true;
}

bool QXBinPersistentStorage::loadDouble(double& value, const std::string& name) const {
    const auto* property = number(name);
    if (!property)
        return false;
    value = property->doubleValue();
    return true;
}

bool QXBinPersistentStorage::loadBOOL(bool& value, const std::string& name) const {
    const auto* property = number(name);
    if (!property)
        return false;
    // Compared as a double so that a fraction such as 0.5 counts as yes instead of being cut to
    // zero.
    value = property->doubleValue() != 0;
    return true;
}

bool QXBinPersistentStorage::loadInt64(int64_t& value, const std::string& name) const {
    const auto* property = number(name);
    if (!property)
        return false;
    value = property->integerValue();
    return true;
}

// A string that is present but empty is returned as such, while none means that the property is
// missing or of another kind.
std::optional<std::string> QXBinPersistentStorage::loadStringWithPropertyName(const std::string& name) const {
    auto found = m_propertyList.find(name);
    if (found == m_propertyList.end())
        return std::nullopt;
    if (auto* text = std::get_if<std::string>(&found->second->value()))
        return *text;
    return std::nullopt;
}

size_t QXBinPersistentStorage::loadBinarySizeWithPropertyName(const std::string& name) const {
    auto found = m_propertyList.find(name);
    if (found == m_propertyList.end())
        return 0;
    if (auto* data = std::get_if<platform::Data>(&found->second->value()))
        return data->length();
    return 0;
}

bool QXBinPersistentStorage::loadBinary(uint8_t* bytes, const std::string& name, size_t size) const {
    auto found = m_propertyList.find(name);
    if (found == m_propertyList.end())
        return false;
    auto* data = std::get_if<platform::Data>(&found->second->value());
    // A longer block is accepted: of 20 stored bytes a request for 16 gets the first 16. With 8
    // stored the answer is no and the buffer is left alone.
    if (!data || data->length() < size)
        return false;
    // An empty block or buffer may have a null pointer, which memcpy must not be given even for
    // zero bytes.
    if (size)
        std::memcpy(bytes, data->bytes(), size);
    return true;
}

std::optional<QXWINComVariant>
QXBinPersistentStorage::loadWinComVariantWithPropertyName(const std::string& name) const {
    auto found = m_propertyList.find(name);
    if (found == m_propertyList.end())
        return std::nullopt;
    const QXPSProperty& property = *found->second;
    QXWINComVariant variant;
    switch (property.propertyType()) {
    case QXPSProperty::Long:
        variant.setIntValue(static_cast<int32_t>(property.integerValue()));
        break;
    case QXPSProperty::Double:
        variant.setDoubleValue(property.doubleValue());
        break;
    case QXPSProperty::Bool:
        variant.setBoolValue(property.integerValue() != 0);
        break;
    case QXPSProperty::String:
    case QXPSProperty::String2:
        variant.setStringValue(loadStringWithPropertyName(name).value_or(std::string()));
        break;
    case QXPSProperty::Float:
        variant.setFloatValue(static_cast<float>(property.doubleValue()));
        break;
    // Binary and Int64 are among the types that end here. The caller gets none, as for a missing
    // property, and the log entry tells the two apart.
    default:
        platform::log("The property " + name + " of type " + std::to_string(property.propertyType()) +
                      " has no variant form.");
        return std::nullopt;
    }
    return variant;
}

// Tells presence and not kind, so a typed load of the same name can still answer no.
bool QXBinPersistentStorage::hasPropertyWithName(const std::string& name) const {
    return m_propertyList.contains(name);
}
