/*
 * Splits the stored icon string into names, then loads the icon size and the node view's
 * properties.
 */
#include "winimport/QXWINIconView.h"

bool QXWINIconView::loadFromStorage(QXBasePersistentStorage& storage) {
    if (auto text = storage.loadStringWithPropertyName("Icons")) {
        m_icons.clear();
        size_t start = 0;
        while (start <= text->size()) {
            size_t end = text->find(';', start);
            if (end == std::string::npos)
                end = text->size();
            std::string part = text->substr(start, end - start);
            // Only a dot after the last slash starts an extension: "Smile.png;;dir.x/flag" gives
            // "Smile" and "dir.x/flag".
            const size_t dot = part.rfind('.');
            if (dot != std::string::npos && part.find('/', dot) == std::string::npos)
                part.erase(dot);
            if (!part.empty())
                m_icons.push_back(part); // as stored: icon names match case-sensitively
            // At the last part this passes the text size, ending the loop.
            start = end + 1;
        }
    }
    storage.loadWinSize(m_iconSize, "IconSize");
    return QXWINNodeView::loadFromStorage(storage);
}
