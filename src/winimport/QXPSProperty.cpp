/*
 * Converts single typed values between their stream bytes and an in-memory variant, in both
 * directions. Reading picks the byte layout from a type code the caller supplies, pulls the bytes
 * through the storage manager and hands the decoded value to the in-memory factory. Saving
 * switches on the same codes, so the two switches have to change together or a saved stream can no
 * longer be read back. The type code itself is neither read nor written here.
 */
#include "winimport/QXPSProperty.h"

#include "winimport/BSTRSupport.h"
#include "winimport/QXBinPersistentStorageManager.h"
#include "winimport/WinValueTypes.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

std::shared_ptr<QXPSProperty>
QXPSProperty::propertyWithPropertyType(int32_t type, QXBinPersistentStorageManager& manager, std::string* failure) {
    auto fail = [&](const std::string& reason) -> std::shared_ptr<QXPSProperty> {
        if (failure)
            *failure = reason;
        return nullptr;
    };
    // Eight bytes hold the widest scalar, a double or a 64-bit integer.
    uint8_t bytes[8];
    switch (type) {
    case Long:
        if (!manager.readBinary(bytes, 4))
            return fail("a number runs past the end");
        // The step through int32_t keeps the sign: bytes FF FF FF FF become -1, not 4294967295.
        return propertyWithPropertyType(type, int64_t(static_cast<int32_t>(readUInt32LE(bytes))));
    case Double:
        if (!manager.readBinary(bytes, 8))
            return fail("a number runs past the end");
        return propertyWithPropertyType(type, std::bit_cast<double>(readUInt64LE(bytes)));
    case Bool:
        if (!manager.readBinary(bytes, 1))
            return fail("a number runs past the end");
        return propertyWithPropertyType(type, int64_t(bytes[0] != 0));
    case String:
    case String2: {
        if (!manager.readBinary(bytes, 4))
            return fail("a text runs past the end");
        // The prefix counts UTF-16 units, not bytes, so 4 units mean 8 bytes. Holding it in 64
        // bits keeps the doubling from wrapping: 0x80000000 units ask for 4294967296 bytes, not 0.
        const uint64_t units = readUInt32LE(bytes);
        auto data = manager.readBinaryDataWithSize(units * 2);
        if (!data)
            return fail("a text runs past the end");
        return propertyWithPropertyType(type, stringWithBSTRData(*data));
    }
    case Variant:
        return fail("a property holds a variant, which is not supported");
    case Binary: {
        if (!manager.readBinary(bytes, 4))
            return fail("binary data runs past the end");
        // Unlike a string's prefix, this length is already in bytes.
        auto data = manager.readBinaryDataWithSize(readUInt32LE(bytes));
        if (!data)
            return fail("binary data runs past the end");
        return propertyWithPropertyType(type, *data);
    }
    case Float:
        if (!manager.readBinary(bytes, 4))
            return fail("a number runs past the end");
        // Widening to double is exact for every finite float, so saving narrows back to the same
        // number.
        return propertyWithPropertyType(type, double(std::bit_cast<float>(readUInt32LE(bytes))));
    case Int64:
        if (!manager.readBinary(bytes, 8))
            return fail("a number runs past the end");
        return propertyWithPropertyType(type, static_cast<int64_t>(readUInt64LE(bytes)));
    default:
        return fail("a property has the unknown type " + std::to_string(type));
    }
}

double QXPSProperty::doubleValue() const {
    if (auto* i = std::get_if<int64_t>(&m_value))
        return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&m_value))
        return *d;
    return 0;
}

int64_t QXPSProperty::integerValue() const {
    if (auto* i = std::get_if<int64_t>(&m_value))
        return *i;
    if (auto* d = std::get_if<double>(&m_value))
        return saturatedInteger(*d);
    return 0;
}

void QXPSProperty::saveToBinStorageManager(QXBinPersistentStorageManager& manager) const {
    uint8_t bytes[8];
    auto put32 = [&](uint32_t v) {
        // Shifting fixes the order as low byte first on any host: 0x01020304 is written as 04 03
        // 02 01.
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<uint8_t>(v >> (8 * i));
        manager.writeBinary(bytes, 4);
    };
    auto put64 = [&](uint64_t v) {
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<uint8_t>(v >> (8 * i));
        manager.writeBinary(bytes, 8);
    };
    switch (m_propType) {
    case Long:
        // Only the low 32 bits are kept, so 4294967301 is written as 5.
        put32(static_cast<uint32_t>(integerValue()));
        break;
    case Double:
        put64(std::bit_cast<uint64_t>(doubleValue()));
        break;
    case Bool:
        bytes[0] = integerValue() != 0;
        manager.writeBinary(bytes, 1);
        break;
    case String:
    case String2: {
        const auto* text = std::get_if<std::string>(&m_value);
        const platform::Data data = bstringData(text ? *text : std::string());
        put32(static_cast<uint32_t>(data.length() / 2));
        manager.writeBinaryData(data);
        break;
    }
    case Binary: {
        const auto* data = std::get_if<platform::Data>(&m_value);
        // A value that holds no binary data still writes a zero length, so the reader finds a
        // complete, empty entry.
        put32(static_cast<uint32_t>(data ? data->length() : 0));
        if (data)
            manager.writeBinaryData(*data);
        break;
    }
    case Float:
        put32(std::bit_cast<uint32_t>(static_cast<float>(doubleValue())));
        break;
    case Int64:
        put64(static_cast<uint64_t>(integerValue()));
        break;
    default:
        break;
    }
}
