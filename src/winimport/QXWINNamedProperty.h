/*
 * Joins a base property with a name and offers that name as the key for maps.
 */
#pragma once

#include "winimport/QXBasePersistentStorage.h"
#include "winimport/QXWINBaseProperty.h"

// A named value; its map key is its name.
class QXWINNamedProperty : public QXWINBaseProperty, public QXWINPSEMapKey {
public:
    QX_PERSISTENT_CLASS(QXWINNamedProperty)
    const std::optional<std::string>& propertyName() const { return m_propertyName; }
    // Properties without a name give an empty key, so they all share one key.
    std::string getMapKey() const override { return m_propertyName.value_or(std::string()); }
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    std::optional<std::string> m_propertyName;
};
