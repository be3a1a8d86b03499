/*
 * Turns a document's references, floating pictures and floating comments into PSE XML objects by
 * copying templates held in the export context and overwriting their properties.
 * pseReferenceContext picks the builder by reference type. Attachments that need a file and
 * floating pictures both pass through pseSetFileHandleReferenceContext, which either registers the
 * file in context.foldersInfo or embeds its bytes. Object GUIDs are derived from model
 * identifiers, so one object can point at another without looking it up. The two pseAddFloating
 * functions attach to branch objects found under context.documentElement, so those must be in the
 * tree beforehand, or the document element becomes the owner.
 */
#include "winimport/QXPSEExtension.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXDocumentServices.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
#include "model/QXStyleNode.h"
#include "utilities/QXStringPathExtension.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

using platform::Data;
using platform::XMLElement;

namespace {

void referencesRequire(bool condition, const char* text) {
    if (!condition)
        platform::assertionFailure(text);
}

// An object made from a template: new GUIDs inside, the model node's identifier as its own.
XMLElement objectFromTemplate(const XMLElement& templateObject, const std::string& identifier) {
    // Works on a copy because the same template serves every object of its kind; changing it in
    // place would leak one reference's values into the next.
    XMLElement copy = copyPSEWithChildren(templateObject);
    pseReplaceAllGuids(copy);
    // Set after the replacement, so that the identifier's GUID is the one that stays. Links rely
    // on this: connectionObject computes its target's GUID from the target's identifier with the
    // same function.
    pseSetObjectGuid(copy, pseGuidForIdentifier(identifier));
    return copy;
}

// Returns the first object with this name in the order pseAllObjects gives, or an empty element,
// which callers must test. They then set properties on the result and expect to see them in the
// tree they searched, so the element has to act as a handle, not a detached copy.
XMLElement descendantNamed(const XMLElement& element, const std::string& label) {
    for (auto& object : pseAllObjects(element))
        if (object.name() == label)
            return object;
    return {};
}

// The text of a reference's target: a path, an address or a URL.
std::string referenceTargetText(QXReferenceNode& reference) {
    // A target value that holds anything but a string falls back to the target's reference id.
    const QXTargetValue value = reference.targetValue();
    if (auto* text = std::get_if<std::string>(&value))
        return *text;
    return reference.targetReferenceId();
}

// Writes bytes as base64 into the property's b_bytes child, adding that child if the template has
// none. The length attribute counts raw bytes, not base64 characters: 3 bytes give length "3" and
// 4 characters of text. Empty data gives length "0" and clears the old content.
void setBytes(XMLElement& property, const Data& bytes) {
    property.setAttribute("length", std::to_string(bytes.length()));
    XMLElement chunk = pseElementForName(property, "b_bytes");
    if (!chunk) {
        chunk = XMLElement("b_bytes");
        property.addChild(chunk);
    }
    chunk.setStringValue(platform::base64Encode(bytes));
}

// Puts exactly one slash at the seam when the folder ends in a slash or in none: "a" or "a/" with
// "b.png" both give "a/b.png". An empty folder gives the bare name, so no leading slash turns it
// into an absolute path. Backslashes are not recognised here.
std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Widths are written as whole numbers and rounded up, so a thin line of 0.5 becomes "1" and does
// not vanish as "0"; 1.2 becomes "2".
std::string ceilText(double value) {
    return std::to_string(static_cast<int64_t>(std::ceil(value)));
}

// The PNG of a picture kept in the document.
Data pictureData(QXReferenceNode& reference) {
    // Only a QXPictureNode with an image can pass the check below; a different node type, a
    // missing image and an empty PNG all end in the same failure. The image is always written as
    // PNG, which is why embedded file names get a .png extension.
    auto* picture = dynamic_cast<QXPictureNode*>(&reference);
    auto image = picture ? picture->image() : std::nullopt;
    Data png = image ? image->pngRepresentation() : Data();
    referencesRequire(!png.empty(), "no image data");
    return png;
}

// Fills a copy of the connection template in two stages: title, colours and width go in for every
// connection, then the target and curve points only if there is a target. Without a style, colours
// are passed on as absent and the width is 1.
XMLElement connectionObject(QXConnectionNode& connection, QXPSEExportContext& context) {
    referencesRequire(bool(context.connectionTemplate), "context.connectionTemplate");
    XMLElement copy = objectFromTemplate(context.connectionTemplate, connection.uniqueId());
    pseSetPropertyValue(copy, "s_Text", connection.title());
    QXLayoutContext& layout = *context.layoutContext;
    auto style = layout.styleForNode(&connection);
    XMLElement link = pseElementForName(copy, "CRelationLink");
    referencesRequire(bool(link), "no relation link");
    pseSetPropertyValue(link, "l_LineColor", pseColor(style ? style->connectionColor() : std::nullopt));
    pseSetPropertyValue(link, "l_HoverColor", pseColor(style ? style->connectionHoverColor() : std::nullopt));
    pseSetPropertyValue(link, "l_LineWidth", ceilText(style ? style->connectionLineWidth() : 1));
    pseSetPropertyValue(link, "b_BoundingRect", "0, 0, 0, 0");
    auto target = connection.targetNode();
    // A connection without a target is still exported, but the GUIDs and all four points are reset
    // so that nothing from the template's own link survives in it.
    if (!target) {
        for (const char* name : {"b_LinkTarget", "b_LinkTargetOID"})
            pseSetPropertyValue(link, name, "");
        for (const char* name : {"b_StartPnt", "b_EndPnt", "b_BezierPnt1", "b_BezierPnt2"})
            pseSetPropertyValue(link, name, "0, 0");
        return copy;
    }
    const std::string targetGuid = pseGuidForIdentifier(target->uniqueId());
    pseSetPropertyValue(link, "b_LinkTarget", targetGuid);
    pseSetPropertyValue(link, "b_LinkTargetOID", targetGuid);
    // Centre of the node's cell in layout coordinates: a cell at 10, 20 sized 100 by 40 gives 60,
    // 40. The bounds are converted from the cell first, because the two ends lie in different
    // cells and need a common system. A node without a cell gives a default point.
    auto centre = [&](QXNode* node) {
        QXBranchCell* cell = node ? layout.branchCellForNode(node) : nullptr;
        if (!cell)
            return platform::Point();
        const platform::Rect r = layout.convertRectFromCell(cell->bounds(), cell);
        return platform::Point{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
    };
    const platform::Point start = centre(connection.parentNode()), end = centre(target.get());
    pseSetPropertyValue(link, "b_StartPnt", platform::format("%.0f, %.0f", start.x, start.y));
    pseSetPropertyValue(link, "b_EndPnt", platform::format("%.0f, %.0f", end.x, end.y));
    // The curve points are the style's offsets scaled by 1.5 and are not added to the start or end
    // point: an offset of 10, -20 is written as "15, -30".
    const platform::Point first = style ? style->connectionOffset1() : platform::Point();
    const platform::Point second = style ? style->connectionOffset2() : platform::Point();
    pseSetPropertyValue(link, "b_BezierPnt1", platform::format("%.0f, %.0f", first.x * 1.5, first.y * 1.5));
    pseSetPropertyValue(link, "b_BezierPnt2", platform::format("%.0f, %.0f", second.x * 1.5, second.y * 1.5));
    // The target also lists the links that point to it. This works only for targets already
    // entered in objectsByGuid when the connection is built; for others the link carries the
    // target's GUID but no entry is added on the target's side.
    if (auto found = context.objectsByGuid.find(targetGuid); found != context.objectsByGuid.end()) {
        XMLElement targetObject = found->second;
        pseAddObjectReferenceToList(targetObject, link, "b_LinkerObjectListBin");
    }
    return copy;
}

XMLElement textNoteObject(QXCommentNode& note, QXPSEExportContext& context) {
    referencesRequire(bool(context.textNoteTemplate), "context.textNoteTemplate");
    XMLElement copy = objectFromTemplate(context.textNoteTemplate, note.uniqueId());
    pseSetPropertyValue(copy, "s_Text", note.title());
    // The whole note is converted to RTF once and stored twice: as bytes in b_TerRtfText and as a
    // string in s_ObjectRtfText. The plain b_TerText is emptied so the template's text does not
    // remain beside it.
    const platform::AttributedString text = note.text();
    const Data rtf = text.RTFFromRange({0, text.length()});
    XMLElement plain = pseElementForName(copy, "b_TerText");
    referencesRequire(bool(plain), "no text element");
    setBytes(plain, Data());
    XMLElement rich = pseElementForName(copy, "b_TerRtfText");
    referencesRequire(bool(rich), "no rtf element");
    setBytes(rich, rtf);
    std::string rtfText = rtf.string();
    // Drops the line break between a semicolon and a closing brace, so ";\n}" becomes ";}". The
    // search resumes at + 2, just past the two characters left by the replacement. Only the string
    // copy changes; the bytes stored above keep the break.
    for (size_t at = rtfText.find(";\n}"); at != std::string::npos; at = rtfText.find(";\n}", at + 2))
        rtfText.replace(at, 3, ";}");
    pseSetPropertyTypeValue(copy, "s_ObjectRtfText", "string", rtfText);
    return copy;
}

// Element name for attachments that carry a file. The caller handles subtypes up to
// QXAttachmentMail itself, so the default covers only the remaining higher ones.
const char* attachmentLabel(int32_t subtype) {
    switch (subtype) {
    case QXAttachmentText:
        return "CTextDocObjectRes";
    case QXAttachmentPicture:
        return "CImageObjectRes";
    case QXAttachmentVideo:
        return "CVideoObjectRes";
    case QXAttachmentSound:
        return "CSoundObjectRes";
    default:
        return "CFlashObjectRes";
    }
}

} // namespace

// Returns the finished object without adding it to the tree; that is left to the caller. The
// result is empty for pictures, which psePictureContext builds, and for a node whose class does
// not match its type, so test it before use.
XMLElement pseReferenceContext(QXDocumentNode& document, QXReferenceNode& reference, QXPSEExportContext& context) {
    const int32_t type = reference.type();
    referencesRequire(type >= 0 && type <= 3, "invalid reference type");
    if (type == QXReferencePicture)
        return {};
    if (type == QXReferenceTextNote) {
        auto* note = dynamic_cast<QXCommentNode*>(&reference);
        return note ? textNoteObject(*note, context) : XMLElement();
    }
    if (type == QXReferenceConnection) {
        auto* connection = dynamic_cast<QXConnectionNode*>(&reference);
        return connection ? connectionObject(*connection, context) : XMLElement();
    }
    const int32_t subtype = reference.subtype();
    referencesRequire(subtype >= 0 && subtype <= 9, "invalid reference subtype");
    XMLElement copy;
    // Depends on the order of the subtype constants: none, folder, file, web and mail must not
    // sort above QXAttachmentMail. A new link subtype placed after it would be treated as a file
    // attachment.
    if (subtype <= QXAttachmentMail) {
        const XMLElement& source = subtype == QXAttachmentFolder ? context.linkFolderTemplate
                                   : subtype == QXAttachmentFile ? context.linkFileTemplate
                                   : subtype == QXAttachmentWeb  ? context.linkWebTemplate
                                                                 : context.linkMailTemplate;
        referencesRequire(bool(source), "no link template");
        // An attachment with no subtype has no template of its own and ends up with the mail one
        // from the choice above. Its b_LinkObject is therefore taken out, leaving a plain text or
        // button object that links nowhere.
        if (subtype == QXAttachmentNone) {
            copy = copyPSEWithChildren(source);
            pseRemoveProperty(copy, "b_LinkObject");
            pseReplaceAllGuids(copy);
            pseSetObjectGuid(copy, pseGuidForIdentifier(reference.uniqueId()));
        } else {
            copy = objectFromTemplate(source, reference.uniqueId());
        }
        // Each kind of link keeps its target in a different inner object: folders and files in a
        // file handle, web links in s_UrlPath, mail links in s_AddressPath. A template lacking
        // that object stops at a check instead of exporting a link with the template's target.
        if (subtype == QXAttachmentFolder || subtype == QXAttachmentFile) {
            XMLElement link = descendantNamed(copy, "CFileLink");
            referencesRequire(bool(link), "no file link for attachment");
            XMLElement handle = descendantNamed(link, "CFileHandle");
            referencesRequire(bool(handle), "no file handle for attachment");
            pseSetFileHandleReferenceContext(document, handle, reference, context);
        } else if (subtype == QXAttachmentWeb) {
            XMLElement link = descendantNamed(copy, "CUrlLink");
            referencesRequire(bool(link), "no url link for attachment");
            pseSetPropertyValue(link, "s_UrlPath", referenceTargetText(reference));
        } else if (subtype == QXAttachmentMail) {
            XMLElement link = descendantNamed(copy, "CMailLink");
            referencesRequire(bool(link), "no mail link for attachment");
            pseSetPropertyValue(link, "s_AddressPath", referenceTargetText(reference));
        }
        // The link templates are shared by both looks; the element name alone decides whether the
        // object is a button or text.
        copy.setName(reference.htmlShowAsButton() ? "CButtonObjectRes" : "CTextObjectRes");
    } else {
        referencesRequire(bool(context.attachmentTemplate), "context.attachmentTemplate");
        copy = objectFromTemplate(context.attachmentTemplate, reference.uniqueId());
        copy.setName(attachmentLabel(subtype));
        // A picture can carry a link of its own. The related reference is built as a complete
        // object by a recursive call, then only its b_LinkObject is moved into this copy and the
        // rest is dropped. The related object must therefore contain a b_LinkObject. Without a
        // related link the template's b_LinkObject is removed.
        XMLElement related;
        if (subtype == QXAttachmentPicture && reference.relatedLink())
            related = pseReferenceContext(document, *reference.relatedLink(), context);
        if (related) {
            auto links = related.elementsForName("b_LinkObject");
            referencesRequire(!links.empty(), "no link for picture attachment");
            XMLElement link = links.back();
            pseReplacePropertyElement(copy, "b_LinkObject", link);
            // The moved link object names its new owner, so the storage keeps one tree.
            const auto guid = link.attributeValue("guid");
            // Only the direct child with the moved link's GUID is changed, and only if it already
            // has a b_Owner. It named the discarded related object until now. The copy's own GUID
            // is already final here, so it can be written as the owner.
            for (auto& object : copy.childElements())
                if (pseIsObject(object) && object.attributeValue("guid") == guid &&
                    pseElementForName(object, "b_Owner"))
                    pseSetPropertyValue(object, "b_Owner", copy.attributeValue("guid").value_or(""));
        } else {
            pseRemoveProperty(copy, "b_LinkObject");
        }
        XMLElement handle = pseElementForName(copy, "CFileHandle");
        referencesRequire(bool(handle), "no file handle for attachment");
        pseSetFileHandleReferenceContext(document, handle, reference, context);
    }
    // Shared by links and file attachments, and done last, so the reference's title replaces
    // whatever text came with the template.
    pseSetPropertyValue(copy, "s_Text", reference.title());
    return copy;
}

// Writes the paths of a file handle in one of two modes. With context.foldersInfo set, the file is
// registered there, the handle gets the resulting relative path, and b_FileStream is not touched.
// Without it, the handle gets a file name and, where bytes can be had, the content itself in
// b_FileStream.
void pseSetFileHandleReferenceContext(QXDocumentNode& document, XMLElement& handle, QXReferenceNode& reference,
                                      QXPSEExportContext& context) {
    const int32_t location = reference.targetLocation();
    // A file packed into the document goes out under its entry's name, its bytes in the stream.
    const bool packedFile = reference.type() == QXReferenceAttachment && location == QXTargetLocal;
    std::string fileName = location == QXTargetFile ? reference.locateFileWithPath(referenceTargetText(reference))
                           : packedFile ? std::filesystem::path(referenceTargetText(reference)).filename().string()
                                        : std::string();
    // Targets that give no name, such as embedded pictures, use the title, with line endings
    // turned into spaces since a title may span lines and a file name should not.
    if (fileName.empty())
        fileName = stringByReplacingLineEndingsWithSpace(reference.title());
    std::string baseDir;
    if (XMLElement base = pseElementForName(handle, "s_BaseDir"))
        baseDir = psePercentUnescaped(base.attributeValue("string").value_or("")).value_or("");
    // The base folder comes from the template and may use backslashes. joined looks only for '/',
    // so without this step "C:\Docs\" and "a.png" would meet as "C:\Docs\/a.png" instead of
    // "C:/Docs/a.png".
    std::replace(baseDir.begin(), baseDir.end(), '\\', '/');
    const bool embedded = reference.type() == QXReferencePicture && location == QXTargetLocal;
    // The name must match the PNG data from pictureData, so an old extension is replaced:
    // "Plan.jpg" becomes "Plan.png". An empty title gives "Picture.png".
    if (embedded) {
        const std::string stem = std::filesystem::path(fileName).replace_extension().string();
        fileName = (stem.empty() ? std::string("Picture") : stem) + ".png";
    }
    if (context.foldersInfo) {
        std::optional<std::string> relative;
        if (location == QXTargetFile) {
            relative = QXDocumentNode::addAdditionalFolderForFilePathDataRefIdFoldersInfo(fileName, std::nullopt, {},
                                                                                          context.foldersInfo);
        } else if (location == QXTargetMMC) {
            if (auto path = document.services().mediaItemFilePath(referenceTargetText(reference)))
                relative = QXDocumentNode::addAdditionalFolderForFilePathDataRefIdFoldersInfo(*path, std::nullopt, {},
                                                                                              context.foldersInfo);
        } else if (embedded) {
            // Embedded pictures are grouped by the branch they hang on: a picture "Plan.png" under
            // the branch "Budget" goes to "Budget/Plan.png". If the parent is not a branch, the
            // folder is "Images".
            auto* parent = dynamic_cast<QXBranchNode*>(reference.parentNode());
            const std::string folder = stringByReplacingLineEndingsWithSpace(parent ? parent->title() : "Images");
            relative = QXDocumentNode::addAdditionalFolderForFilePathDataRefIdFoldersInfo(
                joined(folder, fileName), pictureData(reference), {}, context.foldersInfo);
        }
        // With no relative path there is nothing to point to, so the handle keeps the values
        // copied from the template and only a log line records it. The calling builder still
        // finishes and returns its object.
        if (!relative) {
            platform::log("pseSetFileHandle:reference:context:: skip reference: " + reference.description());
            return;
        }
        // A folder is marked by a trailing slash on s_FilePath, as in "Files/Plans/", with the
        // other two paths blank. Files get all three, with s_FilePath joined from the base folder
        // and the relative path.
        if (reference.type() == QXReferenceAttachment && reference.subtype() == QXAttachmentFolder) {
            pseSetPropertyValue(handle, "s_BaseDir", "");
            pseSetPropertyValue(handle, "s_RelFilePath", "");
            pseSetPropertyValue(handle, "s_FilePath", *relative + "/");
        } else {
            pseSetPropertyValue(handle, "s_BaseDir", baseDir);
            pseSetPropertyValue(handle, "s_RelFilePath", *relative);
            pseSetPropertyValue(handle, "s_FilePath", joined(baseDir, *relative));
        }
        return;
    }
    pseSetPropertyValue(handle, "s_RelFilePath", fileName);
    pseSetPropertyValue(handle, "s_FilePath", joined(baseDir, fileName));
    // Bytes come from the picture, from the linked file on disk or from the data packed in the
    // document. Other locations leave them empty, and so does a linked file that yields no
    // content; such handles go out with their paths alone.
    Data bytes;
    if (embedded)
        bytes = pictureData(reference);
    else if (location == QXTargetFile)
        platform::Data::readFile(fileName, bytes, false);
    else if (packedFile)
        bytes = reference.targetData().value_or(Data());
    // The template must have a stream element even when it is about to be removed, because the
    // check comes before the test for empty bytes.
    XMLElement stream = pseElementForName(handle, "b_FileStream");
    referencesRequire(bool(stream), "no file stream file handle");
    // An empty stream would read back as an empty file in place of the path: only bytes are embedded.
    if (bytes.empty())
        pseRemoveProperty(handle, "b_FileStream");
    else
        setBytes(stream, bytes);
}

// Builds the object for one floating picture but does not place it; pseAddFloatingPicturesContext
// does that. The file part is shared with attachments, so the picture's data follows the same
// choice between folder and embedded stream.
XMLElement psePictureContext(QXDocumentNode& document, QXPictureNode& picture, QXPSEExportContext& context) {
    referencesRequire(bool(context.floatingPictureTemplate), "no image element");
    XMLElement copy = objectFromTemplate(context.floatingPictureTemplate, picture.uniqueId());
    QXLayoutContext& layout = *context.layoutContext;
    auto style = layout.styleForNode(&picture);
    const std::string rect = pseRectForCell(layout.cellForNode(&picture), context);
    pseSetPropertyValue(copy, "s_Name", picture.title());
    pseSetPropertyValue(copy, "b_BoundingRect", rect);
    // Opacity is a fraction in the style and a whole percentage here: 0.5 is written as "50". A
    // picture without a style is fully opaque, "100".
    pseSetPropertyValue(copy, "l_PictureOpacity",
                        std::to_string(static_cast<int64_t>(style ? style->pictureOpacity() * 100 : 100)));
    pseSetPropertyValue(copy, "c_MaintainAspectRatio", style && style->pictureKeepAspect() ? "1" : "0");
    pseSetPropertyValue(copy, "c_IncludeInExport", picture.includeInExport() ? "1" : "0");
    // The selection rectangle is a separate object with its own bounds, so it has to get the same
    // rectangle or it would keep the template's. A template without one is accepted.
    if (XMLElement select = pseElementForName(copy, "CSelectRect"))
        pseSetPropertyValue(select, "b_BoundingRect", rect);
    pseSetPropertyValue(copy, "l_LineColor", pseColor(style ? style->floatingLineColor() : std::nullopt));
    pseSetPropertyValue(copy, "l_LineWidth", ceilText(style ? style->floatingLineWidth() : 1));
    XMLElement handle = pseElementForName(copy, "CFileHandle");
    referencesRequire(bool(handle), "no image file element");
    pseSetFileHandleReferenceContext(document, handle, picture, context);
    return copy;
}

// Builds the object for one floating comment from its title and style; unlike textNoteObject it
// does not export the rich text of the note. With no style, colours and font are passed on as
// absent, alignment starts from 0 and both widths are 1.
XMLElement pseCommentContext(QXDocumentNode& /*document*/, QXCommentNode& comment, QXPSEExportContext& context) {
    referencesRequire(bool(context.floatingCommentTemplate), "no comment element");
    XMLElement copy = objectFromTemplate(context.floatingCommentTemplate, comment.uniqueId());
    QXLayoutContext& layout = *context.layoutContext;
    auto style = layout.styleForNode(&comment);
    const std::string rect = pseRectForCell(layout.cellForNode(&comment), context);
    pseSetPropertyValue(copy, "s_Text", comment.title());
    pseSetPropertyValue(copy, "b_BoundingRect", rect);
    pseSetPropertyValue(copy, "s_FontInfo", pseFont(style ? style->floatingTextFont() : std::nullopt));
    pseSetPropertyValue(copy, "l_TextColorValue", pseColor(style ? style->floatingTextColor() : std::nullopt));
    pseSetPropertyValue(copy, "l_BGColorValue", pseColor(style ? style->floatingFrameBackgroundColor() : std::nullopt));
    pseSetPropertyValue(copy, "l_Align", std::to_string(pseAlignment(style ? style->floatingTextAlignment() : 0)));
    pseSetPropertyValue(copy, "b_BoundingRect", rect);
    pseSetPropertyValue(copy, "c_DoWordWrap", "0");
    pseSetPropertyValue(copy, "l_FrameColor", pseColor(style ? style->floatingFrameColor() : std::nullopt));
    pseSetPropertyValue(copy, "l_FrameWidth", ceilText(style ? style->floatingFrameWidth() : 1));
    pseSetPropertyValue(copy, "l_LineColor", pseColor(style ? style->floatingLineColor() : std::nullopt));
    pseSetPropertyValue(copy, "l_LineWidth", ceilText(style ? style->floatingLineWidth() : 1));
    return copy;
}

namespace {

// The branch object of the floating object's target, else the document object.
XMLElement floatingOwner(QXReferenceNode& floating, QXPSEExportContext& context) {
    if (QXNode* target = floating.floatingTargetNode()) {
        const std::string guid = pseGuidForIdentifier(target->uniqueId());
        XMLElement found;
        // The tree is searched again for each floating object, so a branch added since the last
        // call is found. The name test matters as well as the GUID, since only CNode objects
        // qualify as owners. The loop does not stop at a match, so the last one would win.
        for (auto& object : pseAllObjects(context.documentElement))
            if (object.name() == "CNode" && object.attributeValue("guid") == guid)
                found = object;
        if (found)
            return found;
    }
    return context.documentElement;
}

} // namespace

// Builds each picture, finds its owner and appends it to that owner's b_ExternalObjectsListBin, in
// the order given. Call it once the branch objects are in context.documentElement; a picture whose
// target is not found there goes to the document element. Entries must not be null.
void pseAddFloatingPicturesContext(QXDocumentNode& document,
                                   const std::vector<std::shared_ptr<QXPictureNode>>& pictures,
                                   QXPSEExportContext& context) {
    for (const auto& picture : pictures) {
        XMLElement object = psePictureContext(document, *picture, context);
        XMLElement owner = floatingOwner(*picture, context);
        pseAddObjectToListResetOwner(owner, object, "b_ExternalObjectsListBin", true);
    }
}

// Same steps and conditions as for pictures. Both kinds share one list on the owner, so calling
// this after the picture function adds to the list and must not replace it.
void pseAddFloatingCommentsContext(QXDocumentNode& document,
                                   const std::vector<std::shared_ptr<QXCommentNode>>& comments,
                                   QXPSEExportContext& context) {
    for (const auto& comment : comments) {
        XMLElement object = pseCommentContext(document, *comment, context);
        XMLElement owner = floatingOwner(*comment, context);
        pseAddObjectToListResetOwner(owner, object, "b_ExternalObjectsListBin", true);
    }
}
