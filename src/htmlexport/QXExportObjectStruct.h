#pragma once

#include "winimport/QXPersistentObject.h"

#include <cstdint>
#include <memory>
#include <string>

// Refers to one exported object by its object id, resolved through the owning manager on first use.
class QXExportObjectStruct : public QXPersistentObject {
public:
    QXExportObjectStruct() = default;
    const char* className() const override { return "QXExportObjectStruct"; }

    // The held object; looked up by id in the manager when none is held (none when it does not know it).
    std::shared_ptr<QXPersistentObject> getObject();
    // Holds the object and keeps a copy of its id.
    void setObject(const std::shared_ptr<QXPersistentObject>& object);
    const std::string& objectGuid() const { return m_objectGuid; }
    // The object's class name (its name in the export); empty without an object.
    std::string getName();
    const std::string& getPreviewText() const { return m_previewText; }
    const std::string& getAditionalText() const { return m_aditionalText; }
    bool isIncludedInExport() const { return m_includedInExport; }
    void setIncludedInExport(bool flag) { m_includedInExport = flag; }

private:
    std::shared_ptr<QXPersistentObject> m_object;
    bool m_includedInExport = false;
    int32_t m_xPos = 0;
    int32_t m_yPos = 0;
    bool m_manuallyPositionedByUser = false;
    std::string m_previewText;
    std::string m_aditionalText;
    bool m_exportObjectStructDirty = false;
    std::string m_objectGuid;
};
