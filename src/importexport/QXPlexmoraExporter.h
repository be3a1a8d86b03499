#pragma once

#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"

#include <map>
#include <string>

class QXBranchNode;
class QXDocumentNode;
class QXNode;

// Writes a document as the intermediate XML. Besides the branch texts, comments, dates and the project
// parts, it writes what the reader takes of the map (icons, folding, boundaries, linked pictures, notes,
// attachments, hyperlinks, connections, floating comments), so that a map written and read again keeps them.
class QXPlexmoraExporter {
public:
    explicit QXPlexmoraExporter(QXDocumentNode& document) : m_document(document) {}

    // A new document holding the whole map; the model is left unchanged.
    platform::XMLDocument intermediateXMLDocument();
    // A new document with an empty root carrying the namespace declarations and the schema location.
    static platform::XMLDocument createXMLDocument();
    // A new element "hlzv:<name>", appended to the parent when one is given.
    static platform::XMLElement XMLNode(const std::string& name, platform::XMLElement* parent = nullptr);

private:
    void generateIntermediateXMLElement(platform::XMLElement& root);
    void saveNode(QXBranchNode& branch, platform::XMLElement& parent);
    void saveBranchText(QXBranchNode& branch, platform::XMLElement& element);
    void saveComment(QXBranchNode& branch, platform::XMLElement& element);
    void saveTimeInfo(QXBranchNode& branch, platform::XMLElement& element);
    void saveAppearance(QXBranchNode& branch, platform::XMLElement& element);
    void saveBranchResources(QXBranchNode& branch, platform::XMLElement& element);
    void saveDocumentResources(platform::XMLElement& root);
    void saveFloatingComment(QXNode& comment, platform::XMLElement& container);
    void saveSummeryInfo(platform::XMLElement& root);

    QXDocumentNode& m_document;
    // Each branch's number in the file ("1", "2", ... in document order), for Id and references.
    std::map<const QXBranchNode*, std::string> m_numbers;
};
