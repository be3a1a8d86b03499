#pragma once

#include "platform/text/Range.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QXDocumentNode;
class QXNode;

// Walks every searchable text of a document, forwards and backwards, in a fixed order: each root branch with
// its subtree (the branch, its subbranches, its text notes' titles and texts, attachments, connections, note
// and picture), then the floating comments, then the floating pictures. The place is kept as a path of
// (index, kind) frames and resolved again from the document on every call, so changes of the tree between
// calls are picked up.
class QXDocumentSearchEnumerator {
public:
    // Object kinds: the kind of the current object's frame.
    enum Kind : int32_t {
        Document = 0,
        Branch = 1,
        Attachment = 2,
        Note = 3, // a branch's comment, or a floating comment
        Picture = 4,
        Connection = 5,
        TextNoteTitle = 6,
        TextNoteText = 7,
    };

    explicit QXDocumentSearchEnumerator(std::shared_ptr<QXDocumentNode> document);

    // The position inside the current text; while it is not 0 the walk stays on the current object.
    uint32_t location() const { return m_location; }
    void setLocation(uint32_t location) { m_location = location; }
    void resetToBegin();

    // The node the path designates (repairing the path); the document when the path is empty.
    std::shared_ptr<QXNode> currentNode();
    int32_t currentObjectType() const { return m_path.empty() ? Document : m_path.back().kind; }
    // The current node's text; none for the document.
    std::optional<std::string> currentObject();
    // The current text again while the location is not 0; else the text of the next (previous) object. None,
    // with the location reset, at the end of the walk.
    std::optional<std::string> nextObject();
    std::optional<std::string> previousObject();
    // Replaces a UTF-16 range of the current text and answers the new text; none when the current node has no
    // settable title.
    std::optional<std::string> replaceRangeString(platform::Range range, const std::string& replacement);

private:
    struct Frame {
        int32_t index;
        int32_t kind;
    };

    std::shared_ptr<QXNode> resolve(size_t frames);
    std::shared_ptr<QXNode> stepForward();
    std::shared_ptr<QXNode> stepBackward();
    std::shared_ptr<QXNode> advanceWithinOwner();
    std::shared_ptr<QXNode> descendToLast(const std::shared_ptr<QXNode>& branch);
    std::optional<std::string> finishStep(const std::shared_ptr<QXNode>& node);

    std::shared_ptr<QXDocumentNode> m_document;
    std::vector<Frame> m_path;
    uint32_t m_location = 0;
};
