#pragma once

#include "model/QXFloatingReferenceNode.h"
#include "platform/foundation/Data.h"
#include "platform/text/DocumentAttributes.h"
#include "platform/text/MutableAttributedString.h"

#include <memory>
#include <optional>
#include <string>

// Text on the map: a branch's plain comment (its text is its title, kept in the XML), a branch's rich text note
// or a floating comment tied to its node. A rich note keeps its text in two package entries of its own, RTF
// under the target's name and HTML beside it, and reads them only when first needed.
class QXCommentNode : public QXFloatingReferenceNode {
public:
    QXCommentNode();
    // A rich note copy gets a target of its own; a never-loaded note carries its stored bytes along.
    QXCommentNode(const QXCommentNode& other);
    std::shared_ptr<QXNode> copy() const override;

    static std::shared_ptr<QXCommentNode> withParentXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                               platform::Error* error = nullptr) {
        return readNode<QXCommentNode>(parent, element, error);
    }
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    // "comment" for a plain comment, "note" otherwise; the title as a "title" child.
    platform::XMLElement XMLElement() const override { return writtenElement(); }
    void writeXMLElement(platform::XMLWriter& writer, const std::string& name = {}) const override;

    bool isComment() const override { return true; }
    bool isPlainText() const { return subtype() == QXCommentPlainText; }
    void setPlainText(bool flag) { setSubtype(flag ? QXCommentPlainText : QXCommentRichText); }

    // A short title for a text: the lines holding its first ten characters, at most 30 characters, on one line;
    // the localized "untitled" for an empty text.
    static std::string titleFromString(const std::string& text);

    // The rich text. A plain comment answers its title; a rich note loads its text on first request, which
    // records no undo step and marks nothing changed.
    platform::AttributedString text();
    // Records "Text Note" and marks the text to be written at the next save.
    void setText(const platform::AttributedString& text);
    // The plain text in memory; none for a plain comment and for a rich text not loaded yet.
    std::optional<std::string> textString() const;
    void setTextString(const std::string& text);
    bool isLoaded() const { return m_text.has_value(); }
    // A rich note without a title takes one made from its text.
    std::string title() override;

    // Document attributes of the rich text (as read from RTFD), used when it is written as RTF.
    const platform::DocumentAttributes& attributes() const;
    void setAttributes(const platform::DocumentAttributes& attributes);

    // Makes the connection also for no node.
    void setFloatingTargetNode(QXNode* node) override;

    // Package entries of a rich note.
    std::string RTFRepresentationName() const;
    std::string HTMLRepresentationName() const;
    std::optional<platform::Data> HTMLRepresentation() const;
    std::vector<std::string> packageEntryNames() const override;
    void updateHTMLRepresentation();

    // Citations: the text is merged with them again before it is used or saved.
    void validateCitationsWithInsertPositionForce(int64_t position, bool force);
    void validateCitations() { validateCitationsWithInsertPositionForce(-1, false); }
    bool citationsDirty() const { return m_isRefDirty; }
    bool dataDirty() const { return m_isDataDirty; }

    void notifyPropertyChange(const std::string& key) override;
    void notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode* document, const std::string& key) override;
    bool observesDocument() const override { return true; }
    void notifiedOfBibliographySourceNodeDidChangeProperty(QXBibliographySourceNode* source,
                                                           const std::string& key) override;
    void notifiedOfCitationNodeDidChangeProperty(QXCitationNode* citation, const std::string& key) override;
    // Writes the RTF and HTML entries of a changed rich note.
    void notifiedOfDocumentNodeSaveError(QXDocumentNode* document, platform::Error* error) override;

    int64_t countOfWords() const override;
    int64_t countOfChars() const override;
    int64_t countOfCharsNoSpaces() const override;

protected:
    const char* connectionUndoName() const override { return "_commentConnection"; }

private:
    // Reads the stored text without recording or announcing anything; false for unreadable bytes.
    bool loadText();
    void installText(const platform::AttributedString& text);
    std::string countedString() const;

    std::optional<platform::MutableAttributedString> m_text;
    // Made when rich text is read or attributes are set: most notes never need them.
    std::unique_ptr<platform::DocumentAttributes> m_attributes;
    platform::DocumentAttributes& mutableAttributes();
    bool m_isRefDirty = false;
    bool m_isDataDirty = false;
    // The target whose HTML entry a save found in the package, and the package's kept-entries stamp then: while
    // both are the same the entry is not looked up again.
    std::string m_foundHTMLTarget;
    uint64_t m_foundHTMLStamp = 0;
    std::optional<std::string> m_textCache;
};
