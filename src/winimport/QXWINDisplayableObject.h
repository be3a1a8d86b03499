#pragma once

#include "winimport/QXWINColorStruct.h"
#include "winimport/QXWINLoading.h"

#include "platform/foundation/Geometry.h"

class QXWINSelectRect;

// Every drawable object of a Windows-edition document: nodes, views, resources, links and time information.
// The objects are read-only: saving is refused.
class QXWINDisplayableObject : public QXPersistentObject {
public:
    QX_PERSISTENT_CLASS(QXWINDisplayableObject)

    bool visible() const { return m_visible; }
    // In the Windows edition's page coordinates (y grows downwards); a zero rectangle when not stored.
    const platform::Rect& boundingRect() const { return m_boundingRect; }
    int32_t drawingLayer() const { return m_drawingLayer; }

    bool loadFromStorage(QXBasePersistentStorage& storage) override;

protected:
    // Turns palette references into colours; each override calls its base first.
    virtual void checkColors() {}
    // Resolves one colour struct through the palette of the current Windows document.
    void resolveColor(QXWINColorStruct& color) const;

private:
    bool m_visible = false;
    platform::Rect m_boundingRect;
    int32_t m_drawingLayer = 3;
    QXWINRef<QXWINSelectRect> m_selectRect;
};
