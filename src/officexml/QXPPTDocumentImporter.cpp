/*
 * Turns the slides of a PowerPoint package into a tree of branches. generateDocumentNode walks the
 * slides in order: each one except the map slide gets a title, a place under the slide whose
 * waiting bullets name it or under the root, and then its pictures, comments, links, media,
 * buttons, other shapes and notes page. Unmatched bullets, branches by slide file name and open
 * connections are carried from slide to slide, and what is left of them is settled after the last
 * one. The current package and part are shared globals, set here and cleared when the importer is
 * destroyed.
 */
#include "officexml/QXPPTDocumentImporter.h"

#include "importexport/HSPowerPointUtility.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleNode.h"
#include "officexml/CurrentOfficePackage.h"
#include "officexml/HSOfficePackage.h"
#include "officexml/HSPowerPointImport.h"
#include "officexml/HSPowerPointShape.h"
#include "officexml/OfficePackageConstants.h"
#include "officexml/OfficeXPath.h"
#include "officexml/QXIEOffice.h"
#include "officexml/QXOfficeImportSupport.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Bundle.h"
#include "utilities/QuennixErrors.h"

#include <deque>
#include <map>
#include <set>

using platform::Data;
using platform::Error;
using platform::Exception;
using platform::Size;
using platform::XMLDocument;
using platform::XMLElement;
using platform::XMLNode;
using platform::localizedString;
using namespace officexml;

namespace {

// The bullets of one slide that no later slide has claimed yet, in slide order. Matching takes
// them from the front, so what remains always lies after the last match.
struct PendingBullets {
    std::deque<std::string> list;
    std::shared_ptr<QXBranchNode> parent;
};

// A connection whose target slide may not have been read yet. It already belongs to its owner,
// which is kept here so that the connection can be removed again when the target turns out not to
// exist.
struct PendingConnection {
    std::shared_ptr<QXConnectionNode> connection;
    std::shared_ptr<QXBranchNode> owner;
    // The slide's bare file name, such as slide3.xml; it must have the same form as the keys of
    // slideMap.
    std::string target;
};

std::shared_ptr<QXBranchNode> newBranch(const std::string& title) {
    auto branch = std::make_shared<QXBranchNode>();
    branch->setTitle(title);
    return branch;
}

std::string fileNameOf(const std::string& path) {
    return officexml::lastComponent(path);
}

// A table's text: a line per row, its cells' texts separated by tabs; empty for anything else.
std::string tableText(const XMLElement& frame) {
    std::string text;
    bool any = false;
    // Both separators start empty and are set after the first item, so two rows of two cells give
    // "a\tb\nc\td" without a trailing tab or line break.
    const char* rowSeparator = "";
    for (const XMLNode& row : nodes(frame, "a:graphic/a:graphicData/a:tbl/a:tr")) {
        text += rowSeparator;
        rowSeparator = "\n";
        const char* cellSeparator = "";
        for (const XMLNode& cell : nodes(row, "a:tc")) {
            XMLElement body = lastElement(cell, "a:txBody");
            std::string content = body ? _pptx_wordMLToString(body) : std::string();
            any = any || !content.empty();
            text += cellSeparator + content;
            cellSeparator = "\t";
        }
    }
    // A table whose cells are all empty has still collected tabs and line breaks; the flag makes
    // it count as empty, so that the caller reports the shape instead of adding a blank note.
    return any ? text : std::string();
}

// The scheme is cut off before the reference is built, because the location number already tells
// file, web and mail apart. When no reference can be built the attachment stays, without a new
// target.
void setAttachmentTarget(QXReferenceNode& attachment, int32_t location, const std::string& target) {
    if (auto reference = QXReferenceNode::targetRefWithLocationReference(location, textAfterScheme(target)))
        attachment.setTargetRef(*reference);
}

} // namespace

std::unique_ptr<QXPPTDocumentImporter> QXPPTDocumentImporter::importerWithPPTXMLDocumentData(const Data& data,
                                                                                           Error* error) {
    auto package = HSOfficePackage::officePackageWithData(data);
    if (!package) {
        if (error)
            *error = errorWithFailureReason("failed to open PowerPoint zip arhcive");
        return nullptr;
    }
    return std::unique_ptr<QXPPTDocumentImporter>(new QXPPTDocumentImporter(std::move(package)));
}

QXPPTDocumentImporter::~QXPPTDocumentImporter() {
    // Both globals are also used by the PowerPoint exporter, so an importer must not be destroyed
    // while another import or export is still at work.
    CurrentOfficePackage.reset();
    CurrentOfficePackagePart.reset();
}

std::shared_ptr<QXDocumentNode> QXPPTDocumentImporter::generateDocumentNode() {
    auto document = std::make_shared<QXDocumentNode>();
    CurrentOfficePackage = _wordPackage;
    // This flag lives outside the importer, so it is cleared first; a value left from an earlier
    // presentation would otherwise decide about the warnings below.
    QXExported = false;
    auto presentation = _wordPackage->powerPoint_presentationPart();
    if (!presentation)
        return document;
    std::shared_ptr<QXBranchNode> root;
    std::deque<PendingBullets> pending; // newest first
    // Keyed by slide file name, because connections name their target by file and not by title,
    // and titles may repeat.
    std::map<std::string, std::shared_ptr<QXBranchNode>> slideMap;
    std::vector<PendingConnection> connections;
    auto slides = presentation->powerPoint_Slides();
    for (size_t position = 0; position < slides.size(); ++position) {
        auto slide = slides[position];
        CurrentOfficePackagePart = slide;
        // The slide that shows the whole map carries no branch of its own. It never enters
        // slideMap, so a connection that points to it is removed at the end.
        if (slide->powerPoint_slideName() == std::string("_QX_mindmap_"))
            continue;
        XMLDocument xml = slide->XMLPartDocument();
        // Holds the addresses of the underlying XML nodes, since the wrapper objects are
        // temporary. The comparison works only while the slide's helpers return nodes of this same
        // tree.
        std::set<const void*> handled;
        auto handle = [&](const XMLNode& node) { handled.insert(node.xmlNode()); };

        // Title: the title placeholder's text, else the first text of a shape in reading order; shapes inside
        // groups (at any depth) count.
        bool placeholdersFailed = false, shapesFailed = false;
        auto placeholders = nodes(xml, "//p:spTree//p:sp[p:txBody][p:nvSpPr/p:nvPr/p:ph/@type='title' or "
                                       "p:nvSpPr/p:nvPr/p:ph/@type='ctrTitle']",
                                  &placeholdersFailed);
        auto shapes = nodes(xml, "//p:spTree//p:sp[p:txBody]", &shapesFailed);
        // A failed query is not the same as an empty result: with no match the title falls back to
        // a number, but a failure ends the whole import with an exception.
        if (placeholdersFailed || shapesFailed)
            throw Exception("PPTX Import", "the slide's title cannot be queried");
        std::string title;
        // The first title placeholder counts as handled even when it is empty, so it cannot come
        // back later as a blank text note.
        if (!placeholders.empty()) {
            handle(placeholders.front());
            title = _pptx_wordMLToString(lastElement(placeholders.front(), "p:txBody"));
        }
        // Runs only while the title is empty. Shapes without text are passed over and stay
        // unhandled; the one that supplies the title is marked, so its text is not repeated as a
        // note.
        for (size_t index = 0; title.empty() && index < shapes.size(); ++index) {
            title = _pptx_wordMLToString(lastElement(shapes[index], "p:txBody"));
            if (!title.empty())
                handle(shapes[index]);
        }
        // The number is the zero-based position and includes a skipped map slide: with the map at
        // position 0, an untitled slide right after it is called "Slide 1".
        if (title.empty())
            title = "Slide " + std::to_string(position);

        // Placing the branch.
        auto branch = newBranch(title);
        // The first imported slide becomes the root whatever its title is; later slides that match
        // no bullet hang below it.
        if (!root) {
            root = branch;
            document->addRootBranch(root);
        } else if (pending.empty()) {
            root->insertBranchAtIndex(branch, -1);
        } else {
            // Only the newest list is searched. If "Plan" has the bullets A, B and C and the next
            // slide is "B", then A becomes an empty branch, B is placed under "Plan" and C keeps
            // waiting. Once the slides below B have used up B's own bullets, the list with C is
            // the newest again.
            PendingBullets& newest = pending.front();
            bool placed = false;
            while (!newest.list.empty()) {
                std::string bullet = newest.list.front();
                newest.list.pop_front();
                if (bullet == title) {
                    newest.parent->insertBranchAtIndex(branch, -1);
                    placed = true;
                    break;
                }
                auto empty = newBranch(bullet);
                newest.parent->insertBranchAtIndex(empty, -1);
                if (QXExported)
                    empty->warningInfo(warningText("PPImportSlideForBranchNotFound", bullet));
            }
            // An exhausted list must go at once, so that the next slide is compared with the list
            // of the slide before it. The reference to the newest entry is invalid from here on.
            if (newest.list.empty())
                pending.pop_front();
            // Reaching this without a match means that the newest list has been used up
            // completely, each of its bullets now being an empty branch.
            if (!placed)
                root->insertBranchAtIndex(branch, -1);
        }
        slideMap[slide->fileName()] = branch;

        // Bullets: those of every bullet shape in reading order (the shape tree's order), so both columns
        // of a two-column slide count.
        std::deque<std::string> bullets;
        for (const auto& shape : slide->powerPoint_bulletShapes()) {
            handle(shape);
            for (auto& bullet : powerPoint_bulletList(shape))
                bullets.push_back(std::move(bullet));
        }
        // Pushed only after this slide has been placed, so a slide is never matched against its
        // own bullets.
        if (!bullets.empty())
            pending.push_front({std::move(bullets), branch});

        // Branch picture.
        if (XMLElement picture = slide->powerPoint_branchImage()) {
            handle(picture);
            auto id = powerPoint_imageRelationId(picture);
            auto data = id ? slide->powerPoint_imageDataForRelationId(*id) : std::nullopt;
            if (data) {
                auto node = branch->addPicture();
                std::string name = powerPoint_imageName(picture).value_or("");
                node->addPictureDataWithPictureName(*data, node->uniqueId() + "." + officexml::extension(name));
                if (auto description = powerPoint_imageDescription(picture))
                    node->setTitle(*description);
                // The exporter writes the picture size at the end of the shape name, as in
                // _QX_p1_branch_120_80. A size of zero by zero means that none is known, and the
                // style is left alone.
                Size size = HSPowerPointUtility::sizeFromQXExportTag(name);
                if (size.width != 0 || size.height != 0)
                    node->style()->setPictureSize(size);
            }
        }

        // Floating pictures.
        for (const XMLElement& picture : slide->powerPoint_floatingImages()) {
            handle(picture);
            auto id = powerPoint_imageRelationId(picture);
            auto data = id ? slide->powerPoint_imageDataForRelationId(*id) : std::nullopt;
            if (!data)
                continue;
            auto node = std::make_shared<QXPictureNode>();
            document->addFloatingNode(node);
            auto name = powerPoint_imageName(picture);
            // Prefers the name inside an export tag, then the plain shape name, then a localized
            // default. The result still passes through safeFileName, since a shape name is free
            // text.
            std::string stored = name ? HSPowerPointUtility::nameFromQXExportTag(*name).value_or(*name)
                                      : localizedString("floating picture");
            node->addPictureDataWithPictureName(*data, officexml::safeFileName(stored, "picture"));
            node->setFloatingTargetNode(branch.get());
            node->setTitle(powerPoint_imageDescription(picture).value_or(""));
            if (name)
                node->style()->setFloatingTargetOffset(HSPowerPointUtility::offsetFromQXExportTag(*name));
        }

        // Floating comments.
        for (const XMLElement& shape : slide->powerPoint_floatingComments()) {
            handle(shape);
            auto node = std::make_shared<QXCommentNode>();
            document->addFloatingNode(node);
            node->setTitle(powerPoint_commentText(shape).value_or(""));
            node->setFloatingTargetNode(branch.get());
            if (auto name = powerPoint_commentName(shape))
                node->style()->setFloatingTargetOffset(HSPowerPointUtility::offsetFromQXExportTag(*name));
        }

        // Connections.
        for (const XMLElement& shape : slide->powerPoint_connectionShapes()) {
            handle(shape);
            for (const XMLElement& paragraph : powerPoint_connections(shape)) {
                auto id = powerPoint_connectionRelationId(paragraph);
                auto path = id ? slide->powerPoint_pathForRelationId(*id) : std::nullopt;
                std::string target = path ? fileNameOf(*path) : std::string();
                if (target.empty())
                    continue;
                auto connection = branch->addConnection();
                if (auto text = powerPoint_connectionName(paragraph))
                    connection->setTitle(*text);
                // Resolved after the loop, because a connection may lead to a slide further on
                // that has no branch yet.
                connections.push_back({connection, branch, target});
            }
        }

        // Link paragraphs.
        for (const XMLElement& paragraph : slide->powerPoint_attachments()) {
            // Two levels up from the paragraph is the shape that holds its text body. Several
            // links in one box mark the same shape, which the set absorbs.
            handle(paragraph.parent().parent());
            auto id = powerPoint_attachmentRelationId(paragraph);
            auto path = id ? slide->powerPoint_pathForRelationId(*id) : std::nullopt;
            std::string target = officexml::percentDecoded(path.value_or(""));
            auto attachment = branch->addAttachment();
            attachment->setTitle(powerPoint_attachmentName(paragraph).value_or(""));
            attachment->setType(0);
            int32_t type = QXIEOffice::hyperlinkType(target);
            attachment->setSubtype(type);
            setAttachmentTarget(*attachment, locationForHyperlinkType(type), target);
        }

        // Media.
        auto media = slide->powerPoint_mediaAttachments();
        // The second source can return pictures already taken as branch or floating pictures, so
        // those are left out here. The check in the loop below also catches a picture that is in
        // both media lists.
        for (const auto& picture : slide->powerPoint_wildMediaAttachments())
            if (!handled.contains(picture.xmlNode()))
                media.push_back(picture);
        for (const XMLElement& picture : media) {
            if (handled.contains(picture.xmlNode()))
                continue;
            handle(picture);
            auto id = powerPoint_mediaAttachmentRelationId(picture);
            auto relationship = id ? slide->relationshipForID(*id) : nullptr;
            if (!relationship)
                continue;
            std::string raw = relationship->targetPath();
            std::string target = raw;
            if (raw.rfind("file://", 0) == 0)
                target = officexml::percentDecoded(raw.substr(7));
            else if (raw.find("://") == std::string::npos)
                target = officexml::percentDecoded(raw);
            // Media inside the package has no path of its own, so its bytes are saved to a folder
            // named after the root branch and the attachment points there. If that fails, the
            // attachment is still added with the part's own target, and a warning tells the user.
            if (relationship->targetMode() == HSOfficePackageRelationship::Internal) {
                auto data = slide->powerPoint_dataForRelationId(*id);
                if (data) {
                    std::string folder = embeddedObjectsFolder("PowerPointImport", root->title());
                    if (auto saved = saveEmbeddedObject(*data, folder, fileNameOf(target))) {
                        target = "file://" + *saved;
                        branch->warningInfo(warningText("ImportEmbeddedObjectSaved", *saved));
                    } else {
                        branch->warningInfo(warningText("ImportEmbeddedObjectSkipped"));
                    }
                } else {
                    branch->warningInfo(warningText("ImportEmbeddedObjectSkipped"));
                }
            }
            auto attachment = branch->addAttachment();
            attachment->setTitle(powerPoint_mediaAttachmentName(picture).value_or(""));
            attachment->setType(0);
            // The kind comes from the target as the relationship states it, not from the path of
            // the saved copy.
            int32_t type = QXIEOffice::hyperlinkType(raw);
            attachment->setSubtype(type);
            setAttachmentTarget(*attachment, locationForHyperlinkType(type), target);
        }

        // Buttons.
        for (const XMLElement& shape : slide->powerPoint_buttons()) {
            handle(shape);
            auto id = powerPoint_buttonRelationId(shape);
            auto path = id ? slide->powerPoint_pathForRelationId(*id) : std::nullopt;
            std::string target = officexml::percentDecoded(path.value_or(""));
            auto attachment = branch->addAttachment();
            attachment->setType(0);
            attachment->setHtmlShowAsButton(true);
            attachment->setTitle(powerPoint_buttonName(shape).value_or(""));
            int32_t type = QXIEOffice::hyperlinkType(target);
            int32_t location = 1;
            // Kinds 1 to 4 are kept, with 3 giving location 2 and 4 giving location 3. Any other
            // kind, say 7, is stored as kind 2 at location 1.
            if (type >= 1 && type <= 4) {
                location = type == 3 ? 2 : type == 4 ? 3 : 1;
            } else {
                type = 2;
            }
            attachment->setSubtype(type);
            setAttachmentTarget(*attachment, location, target);
        }

        // Everything else.
        for (const XMLNode& node : nodes(xml, "//p:sp | //p:pic | //p:graphicFrame")) {
            if (handled.contains(node.xmlNode()))
                continue;
            XMLElement shape = node.asElement();
            // The exporter's link box has already been read paragraph by paragraph as attachments
            // and connections.
            if (lastString(shape, "p:nvSpPr/p:cNvPr/@name") == std::string("_QX_LinkTextBox_"))
                continue;
            // What cannot be brought is named: the shape's name and its slide, as PowerPoint shows them.
            const std::string name = "\"" + lastString(shape, "*/p:cNvPr/@name").value_or(shape.name()) +
                                     "\" on slide " + std::to_string(position + 1);
            // A leftover picture is only reported. A shape with a text body becomes a note with
            // its formatting, a table becomes a plain text note, and what remains is reported by
            // name.
            if (shape.name() == "p:pic") {
                document->warningInfo(warningText("PPImportPictureIgnored", name));
            } else if (XMLElement body = shape.name() == "p:sp" ? lastElement(shape, "p:txBody") : XMLElement()) {
                auto note = branch->addTextnote();
                auto text = powerPoint_wordMLToText(body);
                note->setText(text);
                note->setTitle(QXCommentNode::titleFromString(text.string()));
            } else if (auto table = tableText(shape); !table.empty()) {
                auto note = branch->addTextnote();
                note->setTextString(table);
                note->setTitle(QXCommentNode::titleFromString(table));
            } else {
                document->warningInfo(warningText("PPImportShapeIgnored", name));
            }
        }

        // Notes page.
        // The notes page the slide's own relationship names: numbers of notes pages need not follow the slides'.
        std::shared_ptr<HSOfficePackagePart> notes;
        if (auto links = slide->relationshipsForType(kRelationshipType_PPT_NotesSlide); !links.empty())
            notes = _wordPackage->partForPath(slide->partNameForTarget(links.back()->targetPath()));
        if (notes) {
            XMLElement body = lastElement(notes->XMLPartDocument(),
                                          "/p:notes/p:cSld/p:spTree/p:sp[p:nvSpPr/p:nvPr/p:ph/@type='body'][1]/p:txBody");
            std::string text = body ? _pptx_wordMLToString(body) : std::string();
            if (!text.empty())
                branch->addComment()->setTitle(text);
        }
    }
    // Bullets still waiting after the last slide become empty branches as well, so no bullet text
    // is lost. Here the warning is given in each case, not only when the flag is set.
    for (auto& entry : pending)
        for (const std::string& bullet : entry.list) {
            auto empty = newBranch(bullet);
            entry.parent->insertBranchAtIndex(empty, -1);
            empty->warningInfo(warningText("PPImportSlideForBranchNotFound", bullet));
        }
    // All slides have a branch by now. A connection whose file name is unknown is taken away from
    // its owner instead of being left without a target.
    for (auto& pendingConnection : connections) {
        auto target = slideMap.find(pendingConnection.target);
        if (target != slideMap.end())
            pendingConnection.connection->setTargetNode(target->second.get());
        else
            pendingConnection.owner->removeReference(pendingConnection.connection);
    }
    return document;
}
