#pragma once

#include "model/QXNode.h"

#include <memory>
#include <optional>
#include <string>

// A citation: one place in a note's rich text that cites a bibliography source. The node ties the note (owner)
// to the source by their unique ids and holds the cited pages; the text holds a link of the scheme "citation"
// (QXCitations.h). The citation's own id is not saved, so after opening a document its citations have new ids
// and the notes' links are matched to them by source and pages.
class QXCitationNode : public QXNode {
public:
    QXCitationNode() = default;
    QXCitationNode(std::string source, std::string owner) : m_owner(std::move(owner)), m_source(std::move(source)) {}
    // A copy: owner, source and pages, with a new id.
    QXCitationNode(const QXCitationNode& other)
        : QXNode(other), m_owner(other.m_owner), m_pages(other.m_pages), m_source(other.m_source) {}
    std::shared_ptr<QXNode> copy() const override { return std::make_shared<QXCitationNode>(*this); }

    static std::shared_ptr<QXCitationNode> withParentXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                                platform::Error* error = nullptr) {
        return readNode<QXCitationNode>(parent, element, error);
    }
    // A "citation" element: "Id" becomes the id; "citation.source", "citation.owner" and "citation.pages" with
    // non-empty values the properties. Another element name fails.
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    // "citation" with the source, the owner (when set, marked "ref") and the pages (when set); null for a
    // citation without a source, which the document then leaves out.
    platform::XMLElement XMLElement() const override;

    // The cited source's id and the citing node's id.
    const std::string& source() const { return m_source; }
    void setSource(const std::string& source);
    const std::string& owner() const { return m_owner; }
    void setOwner(const std::string& owner);
    // Free text ("1, 3, 4-7"); none and empty differ in the citation text.
    const std::optional<std::string>& pages() const { return m_pages; }
    void setPages(const std::optional<std::string>& pages);

    // "(short description, pages)" of the cited source, found through the document; without pages "(short
    // description)".
    std::string citationString() const;

    void notifyPropertyChange(const std::string& key);

private:
    std::string m_owner;
    std::optional<std::string> m_pages;
    std::string m_source;
};
