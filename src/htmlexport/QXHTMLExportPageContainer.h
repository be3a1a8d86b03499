#pragma once

#include <string>

// The placement grid of the page being rendered; it knows its page's branch id.
class QXHTMLExportPageContainer {
public:
    const std::string& pageId() const { return m_pageId; }
    void setPageId(const std::string& pageId) { m_pageId = pageId; }

private:
    std::string m_pageId;
};
