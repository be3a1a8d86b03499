#pragma once

#include "importexport/QXDocumentImporter.h"
#include "platform/graphics/Color.h"
#include "platform/text/AttributedString.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"
#include "utilities/HSDateTime.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QXBranchNode;
class QXNode;

// Reads the intermediate XML into a new document. The style-sheet importers derive from it and replace only
// the validation, which turns their format into the intermediate XML.
class QXZVXMLDocumentImporter : public QXDocumentImporter {
public:
    static std::unique_ptr<QXDocumentImporter> make() {
        return std::unique_ptr<QXDocumentImporter>(new QXZVXMLDocumentImporter);
    }

    std::optional<std::string> iconName() const override { return "i_plexmoraxml"; }
    std::vector<std::string> extensions() const override { return {"xml"}; }

    bool isValidSourceData(const platform::Data& data, platform::Error* error) override;
    // Runs once; a second call answers the node already made.
    std::shared_ptr<QXDocumentNode> generateDocumentNode() override;

    const platform::XMLDocument& intermediateXmlDoc() const { return m_intermediateXmlDoc; }
    // The time-scale type that the root's "Time" names (3 historic, 5 task, 6 project management, else 0); the
    // document gets it too.
    int32_t timeScaleType() const { return m_timeScaleType; }

    // A local file for the path, or none: the path itself, then its last component inside the external
    // resource folder (also with its percent escapes removed).
    virtual std::optional<std::string> findLocalPath(const std::string& path);
    // The bytes of a file that the source carries; none here.
    virtual std::optional<platform::Data> resourceForPath(const std::string& path);
    // The reference subtype of a hyperlink's path: 1 folder, a file type's subtype, 3 web, 4 mail, 0 other.
    static int32_t hyperlinkType(const std::string& path);

    // Outside XML made ready to parse: refused when it declares entities, else with bytes that are not UTF-8 and
    // references to characters XML does not allow repaired, each repair described in `repairs`.
    static std::optional<platform::Data> preparedSourceXML(const platform::Data& data, platform::Error* error,
                                                           std::vector<std::string>* repairs);
    // The name of the root element, read without reading further; none when the text before it is not XML.
    static std::optional<std::string> rootElementName(const platform::Data& data);
    // Parses outside XML without network, DTD or entities. A document that declares entities is refused:
    // nothing in a map needs them and they are the way to XML bombs and to reading local files. Bytes that are
    // not UTF-8 and references to characters XML does not allow are repaired first; each repair made is
    // described in `repairs`.
    // With `childRead` the elements down to `depth` levels below the root are handed over as parsed (see
    // XMLDocument::withData).
    static platform::XMLDocument parseSourceXML(const platform::Data& data, bool tidy, platform::Error* error,
                                                std::vector<std::string>* repairs = nullptr,
                                                const platform::XMLDocument::ChildRead& childRead = {},
                                                size_t depth = 1);

protected:
    QXZVXMLDocumentImporter() = default;

    // For the style-sheet importers: parses the data, checks the root's name and applies the bundle style sheet
    // "<styleSheet>.xsl"; the result becomes the intermediate XML. A wrong root is also recorded as lastError.
    bool transformSourceData(const platform::Data& data, const std::string& rootName, const std::string& type,
                             const std::string& styleSheet, bool tidy, platform::Error* error);
    // The same with a reader of the format in place of the style sheet; it answers the intermediate XML, or null
    // with an error. The reader is handed the only handle of the parsed source, so that it may let it go once read.
    using SourceReader = std::function<platform::XMLDocument(platform::XMLDocument, platform::Error*)>;
    bool transformSourceData(const platform::Data& data, const std::string& rootName, const std::string& type,
                             const SourceReader& reader, bool tidy, platform::Error* error);
    // Applies the bundle style sheet to a parsed document.
    bool transformDocument(platform::XMLDocument source, const std::string& styleSheet, platform::Error* error);
    // The title a branch gets for the text of its BranchText; the text itself here. Formats whose titles may
    // hold HTML answer its plain text.
    virtual std::string sourceTitle(const std::string& text) const { return text; }
    // Called once a branch has its text, styles, icons and resources, before its sub-branches; nothing here.
    virtual void didImportBranch(const platform::XMLElement& element, QXBranchNode& branch) {
        (void)element;
        (void)branch;
    }
    // The text of HTML, its entities decoded, its paragraphs on lines of their own, without outer white space.
    static std::string plainTextOfHTML(const std::string& html);

    // Whether the data is refused, from its root element's name alone, as not of the type; the whole text is
    // parsed only for a root of the right name (or when the text before the root does not read).
    bool refusedByRootName(const platform::Data& data, const std::string& rootName, const std::string& type,
                           platform::Error* error);
    // Generation in steps, for readers that build the branches themselves: a new document in loading with the
    // root's attributes, project and task resources; then, once the branches are in, connections, task links and
    // the warnings of the repairs, and the document handed out.
    void beginDocument(const platform::XMLElement& root);
    std::shared_ptr<QXDocumentNode> finishDocument();
    bool isGenerated() const { return m_generated; }
    QXDocumentNode& document() { return *m_document; }
    // A detached branch with the title (none when empty), priority, completion and dates, all in range.
    static std::shared_ptr<QXBranchNode> plainBranch(const std::string& title, int priority = 500, int complete = 0,
                                                     std::optional<HSDateTime> begin = std::nullopt,
                                                     std::optional<HSDateTime> end = std::nullopt);
    // For readers that hand the branches over one at a time, in the order of the outline, between beginDocument
    // and finishDocument: the branch of a "Branch" element without its sub-branches, added last under its parent
    // (a root without one).
    std::shared_ptr<QXBranchNode> importBranch(const platform::XMLElement& element, QXBranchNode* parent);
    // The resource items of the element's BranchResources: notes, attachments, hyperlinks, connections.
    bool importResources(const platform::XMLElement& element, QXBranchNode& branch);

    platform::XMLDocument m_intermediateXmlDoc;
    // Repairs made to the source before parsing; they become warnings of the document.
    std::vector<std::string> m_sourceRepairs;

private:
    struct ConnectionDescription {
        std::string target;
        float lineWidth = 1;
        std::optional<platform::Color> lineColor;
        std::optional<platform::Color> hoverColor;
    };

    void importRootAttributes(const platform::XMLElement& root);
    bool importChildNodes(const platform::XMLElement& element, QXBranchNode* parent, const std::string& elementName);
    // A detached branch with the title, completion, priority and dates of the element.
    std::shared_ptr<QXBranchNode> makeBranch(const platform::XMLElement& element);
    // Everything else of the branch, then (unless told otherwise) its subbranches.
    bool importNode(const platform::XMLElement& element, QXBranchNode& branch, bool withSubBranches = true);
    void importBranchText(const platform::XMLElement& element, QXBranchNode& branch);
    void importBranchPicture(const platform::XMLElement& element, QXBranchNode& branch);
    void importBranchBoundary(const platform::XMLElement& element, QXBranchNode& branch);
    void importComment(const platform::XMLElement& element, QXBranchNode& branch);
    bool importExternal(const platform::XMLElement& element, QXNode& node, const std::string& elementName);
    void importFloatingPicture(const platform::XMLElement& element, QXNode& node);
    void importFloatingComment(const platform::XMLElement& element, QXNode& node);
    void importAttachment(const platform::XMLElement& element, QXBranchNode& branch);
    void importRtf(const platform::XMLElement& element, QXBranchNode& branch);
    void importASCII(const platform::XMLElement& element, QXBranchNode& branch);
    void importHTML(const platform::XMLElement& element, QXBranchNode& branch);
    void importHyperlink(const platform::XMLElement& element, QXBranchNode& branch);
    void importRelation(const platform::XMLElement& element, QXBranchNode& branch);
    void addTextNote(const platform::XMLElement& element, QXBranchNode& branch, const platform::AttributedString& text);
    void makeConnections();

    bool m_generated = false;
    int32_t m_timeScaleType = 0;
    std::shared_ptr<QXDocumentNode> m_document;
    // The file's branch Id → the branch made for it; a later branch with the same Id wins.
    std::map<std::string, std::shared_ptr<QXBranchNode>> m_intermediateXmlNodeNames;
    std::vector<std::pair<std::shared_ptr<QXBranchNode>, ConnectionDescription>> m_lostConnections;
    // The native element that makeBranch reads a branch from where the setters would store other values.
    platform::XMLElement m_nativeBranch;
};
