/*
 * Rebuilds a map from the body of a Word document. The factory opens the package, and
 * generateDocumentNode walks the body's paragraphs in order while current holds the branch opened
 * by the latest heading. Names of bookmarks around a paragraph, its style and its links decide
 * whether it becomes a branch, a note, a picture, a comment, an attachment or a connection.
 * Connections are collected by bookmark name during the walk and resolved after it, because a
 * target heading may come later than the paragraph that points to it.
 */
#include "officexml/QXWORDDocumentImporter.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleNode.h"
#include "officexml/CurrentOfficePackage.h"
#include "officexml/HSOfficePackage.h"
#include "officexml/OfficeXPath.h"
#include "officexml/QXIEOffice.h"
#include "officexml/QXOfficeImportSupport.h"
#include "officexml/WordElements.h"
#include "platform/text/TextAttachment.h"
#include "platform/text/TextUtilities.h"
#include "utilities/QXStringPathExtension.h"
#include "utilities/QuennixErrors.h"

#include <cmath>
#include <map>

using platform::AttributedString;
using platform::Data;
using platform::Error;
using platform::Image;
using platform::MutableAttributedString;
using platform::Point;
using platform::TextAttachment;
using platform::TextAttributes;
using platform::XMLDocument;
using platform::XMLElement;
using platform::XMLNode;
using platform::substringWithRange;
using platform::utf8ToUtf16;
using namespace officexml;

namespace {

// The two ends of a connection, gathered under the target's bookmark name. The title or a heading
// fills branch, a connection paragraph fills connection and owner, and either may come first
// because the map creates the entry on first use.
struct Relation {
    std::shared_ptr<QXBranchNode> branch;
    std::shared_ptr<QXConnectionNode> connection;
    // The branch the connection was added to, not owned; it is needed to remove the connection
    // when its target never turns up.
    QXBranchNode* owner = nullptr;
};

// The first line of the text (with its line end), cut to 50 characters, line ends and runs of blanks as one blank.
std::string firstLineTitle(const std::string& text) {
    size_t end = text.find_first_of("\n\r");
    std::string line = text.substr(0, end == std::string::npos ? std::string::npos : end + 1);
    // The limit is tested in UTF-16 units, not in the bytes of the string: 30 letters "ä" take 60
    // bytes but only 30 units and stay whole.
    std::u16string units = utf8ToUtf16(line);
    if (units.size() > 50)
        line = substringWithRange(line, {0, 50});
    return stringByReplacingLineEndingsWithSpace(line);
}

void addTitledNote(QXBranchNode& branch, const AttributedString& text) {
    auto note = branch.addTextnote();
    note->setText(text);
    note->setTitle(firstLineTitle(text.string()));
}

// A dot before the last slash belongs to a folder, so "a.b/c" is returned unchanged, while
// "report.v2.docx" loses only its last part and becomes "report.v2".
std::string withoutExtension(const std::string& name) {
    size_t slash = name.rfind('/');
    size_t dot = name.rfind('.');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? name : name.substr(0, dot);
}

// The name of the first bookmark only. A missing list, an empty list and a bookmark without a name
// all give "", so callers can compare prefixes without testing for absence.
std::string startsWithName(const std::optional<std::vector<XMLElement>>& starts) {
    return starts && !starts->empty() ? bookmarkName(starts->front()).value_or("") : std::string();
}

} // namespace

// Checks only that the package opens. A package without a main document part still gives an
// importer, whose generateDocumentNode then returns a map with just the root branch. The error
// pointer may be null.
std::unique_ptr<QXWORDDocumentImporter> QXWORDDocumentImporter::importerWithWordXMLDocumentData(const Data& data,
                                                                                           Error* error) {
    auto package = HSOfficePackage::officePackageWithData(data);
    if (!package) {
        if (error)
            *error = errorWithFailureReason("failed to open Word zip arhcive");
        return nullptr;
    }
    return std::unique_ptr<QXWORDDocumentImporter>(new QXWORDDocumentImporter(std::move(package)));
}

QXWORDDocumentImporter::~QXWORDDocumentImporter() = default;

// Appends each declaration as "prefix=uri" with the element that holds it. The explicit stack
// avoids recursion on deeply nested documents, and pushing the children in reverse makes them come
// off in document order, which decides which declaration of a repeated prefix is seen first.
void QXWORDDocumentImporter::allNamespacesForXMLElement(const XMLElement& element,
                                                        std::vector<std::pair<XMLElement, std::string>>& namespaces) {
    std::vector<XMLElement> stack = {element};
    while (!stack.empty()) {
        XMLElement current = stack.back();
        stack.pop_back();
        for (const auto& [prefix, uri] : current.namespaces())
            namespaces.push_back({current, prefix + "=" + uri});
        auto children = current.childElements();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
}

// Works in phases whose order matters: namespaces are gathered on the root element, the title
// paragraph is found, the body is walked, and connections are joined to their targets last.
// Without a readable main part the result is a map with the single branch "Root".
std::shared_ptr<QXDocumentNode> QXWORDDocumentImporter::generateDocumentNode() {
    auto document = std::make_shared<QXDocumentNode>();
    std::map<std::string, Relation> relations;
    auto root = std::make_shared<QXBranchNode>();
    root->setTitle("Root");
    document->addRootBranch(root);
    auto part = _wordPackage->wordMainDocumentPart();
    XMLDocument xml = part ? part->XMLPartDocument() : XMLDocument();
    XMLElement top = xml ? xml.rootElement() : XMLElement();
    if (!top)
        return document;
    // Every declaration moves to the root so that the readers' prefixes resolve there.
    std::vector<std::pair<XMLElement, std::string>> declarations;
    allNamespacesForXMLElement(top, declarations);
    for (const auto& [holder, declaration] : declarations) {
        // Splits at the first equals sign: a prefix cannot contain one but a URI can, so
        // "w=urn:a=b" gives "w" and "urn:a=b".
        size_t equals = declaration.find('=');
        std::string prefix = declaration.substr(0, equals), uri = declaration.substr(equals + 1);
        // A default namespace has no prefix to look up, and an unprefixed name in an XPath 1.0
        // expression does not use it, so there is nothing to move.
        if (prefix.empty())
            continue;
        bool declared = false;
        // The root's namespaces are read again for each declaration, so those added a moment ago
        // count too. A prefix the root already has keeps its URI, and otherwise the first
        // declaration in document order wins.
        for (const auto& [existing, existingURI] : top.namespaces())
            declared = declared || existing == prefix;
        if (!declared)
            top.addNamespace(prefix, uri);
    }
    // Set before any paragraph is read, because helpers such as bookmarks, hyperlink and
    // attributedStringOfWordParagraph are given no package, unlike pictureDataForWordPackage.
    CurrentOfficePackage = _wordPackage;
    // The comment a paragraph refers to becomes the branch's comment.
    auto readComment = [this](const XMLElement& paragraph, QXBranchNode& branch) {
        if (styleNameOfSpecialParagraph(paragraph) != std::string("CommentReference") && !hasComments(paragraph))
            return;
        // The last reference in the paragraph supplies the id, which is matched against the
        // comments part. If the id, the part or the matching comment is missing, the branch is
        // left as it was.
        auto id = lastString(paragraph, "w:r/w:commentReference/@w:id");
        auto comments = _wordPackage->wordCommentsPart();
        XMLDocument commentsXML = comments ? comments->XMLPartDocument() : XMLDocument();
        XMLElement comment = id && commentsXML
                                 ? lastElement(commentsXML, "/w:comments/w:comment [@w:id = " + xpathLiteral(*id) + "]")
                                 : XMLElement();
        if (XMLElement commentParagraph = comment ? lastElement(comment, "w:p") : XMLElement()) {
            // An existing comment node is reused, so reading a comment again replaces its text
            // instead of adding a second node. The text comes from the last paragraph of the Word
            // comment.
            auto node = branch.comment() ? branch.comment() : branch.addComment();
            node->setText(attributedStringOfWordParagraph(commentParagraph));
        }
    };

    // The first paragraph styled Title stands for the root branch. It is looked up before the
    // walk, which later compares against it to tell it from further Title paragraphs.
    auto titles = nodes(xml, "/w:document/w:body/w:p[w:pPr/w:pStyle/@w:val = 'Title']");
    XMLElement titleParagraph = titles.empty() ? XMLElement() : titles.front().asElement();
    if (titleParagraph) {
        std::string name = startsWithName(bookmarks(titleParagraph));
        // Registers the root under its bookmark name, so that a connection can point to the root
        // just as to a heading's branch.
        if (name.rfind(QXWord_BOOKMARK_BRANCH_RELATION_TARGET_PREFIX, 0) == 0)
            relations[name].branch = root;
        if (XMLElement pictureParagraph = getBranchImageElementForBranchParagraphElement(titleParagraph))
            if (auto bytes = branchImageDataForWordPackage(pictureParagraph, *_wordPackage)) {
                std::string name = branchImageName(pictureParagraph).value_or("");
                auto picture = root->addPicture();
                // The stored name is built from the node's unique id and keeps only the extension
                // of the original, so pictures with the same name in Word stay apart. The original
                // name survives as the title.
                picture->addPictureDataWithPictureName(*bytes, picture->uniqueId() + "." + extension(name));
                picture->setTitle(name);
            }
    }

    // Receives whatever the walk reads next. It begins as the root, so content before the first
    // heading belongs there, and it is never null.
    std::shared_ptr<QXBranchNode> current = root;
    // The first enclosing connection bookmark's name, or "".
    auto connectionBookmark = [](const std::optional<std::vector<XMLElement>>& starts) {
        if (starts)
            for (const XMLElement& start : *starts)
                if (auto name = bookmarkName(start); name && name->rfind(QXWord_BOOKMARK_BRANCH_CONNECTION_PREFIX, 0) == 0)
                    return *name;
        return std::string();
    };
    // A connection of the current branch to the relation target, its offsets from the bookmark name.
    auto addConnection = [&](const std::string& target, const std::string& title, const std::string& bookmark) {
        auto connection = current->addConnection();
        connection->setTitle(title);
        Point first = HSWordUtility::offsetFromBookmark(bookmark);
        Point second = HSWordUtility::offset2FromBookmark(bookmark);
        // Floor rounds toward minus infinity, so 12.7 becomes 12 and -12.3 becomes -13.
        connection->style()->setConnectionOffset1({std::floor(first.x), std::floor(first.y)});
        connection->style()->setConnectionOffset2({std::floor(second.x), std::floor(second.y)});
        relations[target].connection = connection;
        relations[target].owner = current.get();
    };
    // One walk covers paragraphs and embedded chunks together, because each item is attached to
    // the heading read before it; two separate walks would lose that order. Only direct children
    // of the body are selected.
    for (const XMLNode& node : nodes(xml, "/w:document/w:body/w:p | /w:document/w:body/w:altChunk")) {
        XMLElement paragraph = node.asElement();
        auto enclosing = bookmarks(paragraph);
        const std::string firstName = startsWithName(enclosing);
        const std::string text = stringOfWordParagraph(paragraph);
        // A paragraph without text is dealt with completely in this block: it is a connection with
        // an empty title, a holder of attached notes, or a holder of pictures. Each path ends in
        // continue, so it adds no blank line to a note.
        if (text.empty()) {
            auto pictures = pictureNodes(paragraph);
            // A connection whose title is empty shows no text; it is still a connection.
            if (pictures.empty()) {
                auto target = connectionTargetUid(paragraph);
                std::string bookmark = connectionBookmark(enclosing);
                if (!bookmark.empty() && target && target->rfind(QXWord_BOOKMARK_BRANCH_RELATION_TARGET_PREFIX, 0) == 0) {
                    addConnection(*target, "", bookmark);
                    continue;
                }
            }
            // Pictures under a no-import bookmark are skipped, but notes attached to the same
            // paragraph are still read. The marker is searched for anywhere in the name, whereas
            // the text paragraphs below require their prefixes at the start.
            if (pictures.empty() || firstName.find(QXWord_BOOKMARK_IMAGE_NO_IMPORT_PREFIX) != std::string::npos) {
                for (const auto& note : attachedTextNotesForWordPackage(paragraph, *_wordPackage))
                    addTitledNote(*current, note);
                continue;
            }
            // All pictures of the paragraph share its first bookmark, whose name selects their
            // role: branch picture, floating picture, attachment or, without any of these markers,
            // an image inside a text note.
            for (const XMLElement& picture : pictures) {
                auto bytes = pictureDataForWordPackage(picture, *_wordPackage);
                std::string name = pictureName(picture).value_or("");
                std::string description = pictureDescription(picture).value_or(name);
                if (firstName.find(QXWord_BOOKMARK_IMAGE_BRANCH_PREFIX) != std::string::npos) {
                    auto node = current->addPicture();
                    // The node is kept even when the picture's data cannot be found, so its title
                    // and place in the map are not lost.
                    if (bytes)
                        node->addPictureDataWithPictureName(*bytes, safeFileName(name, "picture"));
                    node->setTitle(description);
                } else if (firstName.find(QXWord_BOOKMARK_IMAGE_FLOATING_PREFIX) != std::string::npos) {
                    auto node = std::make_shared<QXPictureNode>();
                    document->addFloatingNode(node);
                    if (bytes)
                        node->addPictureDataWithPictureName(*bytes, safeFileName(name, "picture"));
                    node->setFloatingTargetNode(current.get());
                    node->setTitle(description);
                    node->style()->setFloatingTargetOffset(HSWordUtility::offsetFromBookmark(firstName));
                } else if (firstName.find(QXWord_BOOKMARK_IMAGE_ATTACHED_PREFIX) != std::string::npos) {
                    // Starts as the picture's name and is replaced by a file URL once the embedded
                    // bytes are saved. The type and target below are derived from it, so they have
                    // to be computed after this choice. Either outcome leaves a warning on the
                    // branch.
                    std::string link = name;
                    std::optional<std::string> saved;
                    if (bytes)
                        saved = saveEmbeddedObject(*bytes, embeddedObjectsFolder("WordImport", "Root"), lastComponent(name));
                    if (saved) {
                        current->warningInfo(warningText("ImportEmbeddedObjectSaved", *saved));
                        link = "file://" + *saved;
                    } else {
                        current->warningInfo(warningText("ImportEmbeddedObjectSkipped"));
                    }
                    auto attachment = current->addAttachment();
                    attachment->setTitle(description);
                    attachment->setType(0);
                    int32_t type = QXIEOffice::hyperlinkType(link);
                    attachment->setSubtype(type);
                    // When no reference can be formed from the link, the attachment stays with its
                    // title and type but without a target.
                    if (auto target = QXReferenceNode::targetRefWithLocationReference(locationForHyperlinkType(type),
                                                                                      textAfterScheme(link)))
                        attachment->setTargetRef(*target);
                } else if (bytes) {
                    // An unmarked picture goes to the end of the branch's latest note, so it
                    // follows the text read before it; a note is created if there is none.
                    auto note = current->textnotes().empty() ? current->addTextnote() : current->textnotes().back();
                    MutableAttributedString noteText(note->text());
                    auto image = Image::withData(*bytes);
                    // Data that decodes as an image is stored as TIFF; otherwise the original
                    // bytes are used unchanged.
                    Data tiff = image ? image->representationUsingType(Image::FileType::TIFF) : *bytes;
                    TextAttributes attachmentAttributes;
                    attachmentAttributes.attachment = std::make_shared<const TextAttachment>(
                        TextAttachment::withContents(withoutExtension(name) + ".tiff", tiff));
                    // U+FFFC is the object replacement character, the one character in the text
                    // that carries the attachment.
                    noteText.appendString(std::u16string(1, u'\uFFFC'), attachmentAttributes);
                    note->setText(noteText);
                    if (note->title().empty())
                        note->setTitle(firstLineTitle(noteText.string()));
                }
            }
            // Needed so that these pictures do not also reach the loop at the end of the walk,
            // which would add them a second time as floating nodes.
            continue;
        }
        const std::string style = styleNameOfWordParagraph(paragraph).value_or("");
        const int level = branchLevelFromHeadingStyle(style);
        // Only the title paragraph found earlier names a branch; a further paragraph in the Title
        // style becomes a note of its own on the current branch.
        if (style == "Title") {
            if (titleParagraph && paragraph == titleParagraph) {
                current->setTitle(text);
                // The root's comment comes back as well, as a heading's does.
                readComment(paragraph, *current);
            } else {
                current->addTextnote()->setText(attributedStringOfWordParagraph(paragraph));
            }
        } else if (level >= 1) {
            auto branch = std::make_shared<QXBranchNode>();
            branch->setTitle(text);
            QXBranchNode* parent = current.get();
            // Climbs until the parent's level is lower than the heading's. With current at level 3
            // below branches of level 2 and 1, a heading of level 2 passes the first two and goes
            // under the one at level 1. A heading that skips levels, such as 4 after 1, stops at
            // once and becomes a direct child.
            while (parent->parentBranch() && level <= parent->level())
                parent = parent->parentBranch();
            if (level <= parent->level() && parent != root.get())
                parent = root.get();
            parent->insertBranchAtIndex(branch, -1);
            // A connection read earlier may already have made this entry, in which case the branch
            // completes it.
            if (firstName.rfind(QXWord_BOOKMARK_BRANCH_RELATION_TARGET_PREFIX, 0) == 0)
                relations[firstName].branch = branch;
            readComment(paragraph, *branch);
            // From here on notes, pictures and attachments belong to the new branch, until the
            // next heading.
            current = branch;
        } else {
            // Set once a bookmark has claimed the paragraph, so that its text does not appear a
            // second time as a note.
            bool handled = false;
            if (enclosing && !enclosing->empty()) {
                if (firstName.rfind(QXWord_BOOKMARK_COMMENT_FLOATING_PREFIX, 0) == 0) {
                    auto node = std::make_shared<QXCommentNode>();
                    document->addFloatingNode(node);
                    node->setTitle(text);
                    node->setFloatingTargetNode(current.get());
                    node->style()->setFloatingTargetOffset(HSWordUtility::offsetFromBookmark(firstName));
                    handled = true;
                } else if (firstName.rfind(QXWord_BOOKMARK_HYPERLINK_ATTACHED_PREFIX, 0) == 0 ||
                           firstName.rfind(QXWord_BOOKMARK_BUTTON_ATTACHED_PREFIX, 0) == 0) {
                    const bool button = firstName.rfind(QXWord_BOOKMARK_BUTTON_ATTACHED_PREFIX, 0) == 0;
                    auto link = hyperlink(paragraph);
                    auto attachment = current->addAttachment();
                    attachment->setTitle(withoutExtension(lastComponent(hyperlinkTitle(paragraph))));
                    attachment->setType(0);
                    int32_t type = link ? QXIEOffice::hyperlinkType(*link) : 0;
                    attachment->setSubtype(type);
                    // A button passes its whole link on as the location, while a plain hyperlink
                    // passes only the text after the scheme.
                    if (button)
                        attachment->setHtmlShowAsButton(true);
                    if (link)
                        if (auto target = QXReferenceNode::targetRefWithLocationReference(
                                locationForHyperlinkType(type), button ? *link : textAfterScheme(*link)))
                            attachment->setTargetRef(*target);
                    handled = true;
                } else if (std::string bookmark = connectionBookmark(enclosing); !bookmark.empty()) {
                    auto target = connectionTargetUid(paragraph);
                    if (target && target->rfind(QXWord_BOOKMARK_BRANCH_RELATION_TARGET_PREFIX, 0) == 0)
                        addConnection(*target, text, bookmark);
                    // Set even when the link leads to no relation target, so a paragraph marked as
                    // a connection never falls through to the notes.
                    handled = true;
                }
            }
            if (!handled) {
                // A link to a relation target is enough to make a connection even without a
                // connection bookmark; the empty name then stands in for the offsets' source.
                auto target = connectionTargetUid(paragraph);
                if (target && target->rfind(QXWord_BOOKMARK_BRANCH_RELATION_TARGET_PREFIX, 0) == 0) {
                    addConnection(*target, text, "");
                } else if (auto chunks = attachedTextNotesForWordPackage(paragraph, *_wordPackage); !chunks.empty()) {
                    for (const auto& note : chunks)
                        addTitledNote(*current, note);
                } else {
                    MutableAttributedString attributed = attributedStringOfWordParagraph(paragraph);
                    // Successive plain paragraphs under one heading are joined into the branch's
                    // latest note, separated by a line feed without formatting. Only the first of
                    // them creates a note.
                    if (current->textnotes().empty()) {
                        addTitledNote(*current, attributed);
                    } else {
                        auto note = current->textnotes().back();
                        MutableAttributedString joined(note->text());
                        joined.appendString("\n", TextAttributes());
                        joined.appendAttributedString(attributed);
                        note->setText(joined);
                        // The title stays the note's first line, as it was given.
                        note->setTitle(firstLineTitle(joined.string()));
                    }
                }
            }
        }
        // Pictures that share a paragraph with text become floating nodes. This runs after the
        // text is handled, so a picture inside a heading is tied to the branch that heading has
        // just opened.
        for (const XMLElement& picture : pictureNodes(paragraph)) {
            auto node = std::make_shared<QXPictureNode>();
            document->addFloatingNode(node);
            if (auto bytes = pictureDataForWordPackage(picture, *_wordPackage))
                node->addPictureDataWithPictureName(*bytes, safeFileName(pictureName(picture).value_or(""), "picture"));
            node->setFloatingTargetNode(current.get());
        }
    }
    // Runs after the walk, when every bookmark name is known. An entry with both ends gets its
    // target node; one whose target never appeared has its connection removed from the owner; one
    // with only a branch is a possible target that nothing points to and needs no work.
    for (auto& [name, relation] : relations) {
        if (relation.branch && relation.connection)
            relation.connection->setTargetNode(relation.branch.get());
        else if (relation.connection && relation.owner)
            relation.owner->removeReference(relation.connection);
    }
    return document;
}
