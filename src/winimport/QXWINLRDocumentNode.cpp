/*
 * Reads the layout direction flag before the general root object's properties.
 */
#include "winimport/QXWINLRDocumentNode.h"

bool QXWINLRDocumentNode::loadFromStorage(QXBasePersistentStorage& storage) {
    storage.loadBOOL(m_layoutRight, "LayoutRight");
    return QXWINDocumentNode::loadFromStorage(storage);
}
