#pragma once

#include <string>

// One link of the you-are-here trail: a branch's title and id.
class QXWhereAmILocatorLink {
public:
    QXWhereAmILocatorLink(std::string linkText, std::string linkId)
        : m_linkText(std::move(linkText)), m_linkId(std::move(linkId)) {}
    static QXWhereAmILocatorLink linkWithLinkText(const std::string& text, const std::string& linkId) {
        return {text, linkId};
    }
    const std::string& linkText() const { return m_linkText; }
    const std::string& linkId() const { return m_linkId; }

private:
    std::string m_linkText;
    std::string m_linkId;
};
