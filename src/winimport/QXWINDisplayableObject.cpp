/*
 * Loads the fields shared by drawable objects and resolves palette references through the current
 * document.
 */
#include "winimport/QXWINDisplayableObject.h"

#include "winimport/QXWINBaseDoc.h"
#include "winimport/QXWINDocumentNode.h"
#include "winimport/QXWINSelectRect.h"
#include "winimport/WinValueTypes.h"

bool QXWINDisplayableObject::loadFromStorage(QXBasePersistentStorage& storage) {
    storage.loadBOOL(m_visible, "Visible");
    tagRECT rect;
    if (storage.loadWinRect(rect, "BoundingRect"))
        m_boundingRect = rect.rect();
    storage.loadInt(m_drawingLayer, "DrawingLayer");
    // A layer of 0 becomes 3, the same value the member starts with.
    if (m_drawingLayer == 0)
        m_drawingLayer = 3;
    loadWINRef(storage, "SelectRect", m_selectRect);
    return QXPersistentObject::loadFromStorage(storage);
}

void QXWINDisplayableObject::resolveColor(QXWINColorStruct& color) const {
    // Direct colours and references already resolved are left alone. Without a document node the
    // reference stays unresolved, so a later call can still fill it in.
    if (!color.style() || color.color())
        return;
    auto document = QXWINBaseDoc::currentDocument(pom());
    auto node = document ? std::dynamic_pointer_cast<QXWINDocumentNode>(document->documentNode()) : nullptr;
    if (node)
        color.setColor(node->getColorFromStyleId(color.colorID()));
}
