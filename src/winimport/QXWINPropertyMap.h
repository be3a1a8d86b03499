#pragma once

#include "winimport/QXWINNamedProperty.h"

#include <map>

// Named properties keyed by their names.
class QXWINPropertyMap : public QXWINNamedProperty {
public:
    QX_PERSISTENT_CLASS(QXWINPropertyMap)
    const std::map<std::string, std::shared_ptr<QXPersistentObject>>& properties() const { return m_properties; }
    bool loadFromStorage(QXBasePersistentStorage& storage) override;
    // A map may list itself: the manager has its objects drop their entries before it releases them.
    void removeAllChildren() override { m_properties.clear(); }

private:
    std::map<std::string, std::shared_ptr<QXPersistentObject>> m_properties;
};
