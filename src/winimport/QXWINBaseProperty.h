/*
 * Holds a single typed value loaded from storage, which the style sheet import reads through
 * propertyValue().
 */
#pragma once

#include "winimport/QXPersistentObject.h"
#include "winimport/QXWINComVariant.h"

#include <optional>

// One value of a property map.
class QXWINBaseProperty : public QXPersistentObject {
public:
    QX_PERSISTENT_CLASS(QXWINBaseProperty)
    const std::optional<QXWINComVariant>& propertyValue() const { return m_value; }
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    // Empty until a value has been loaded, so readers must test it before dereferencing.
    std::optional<QXWINComVariant> m_value;
};
