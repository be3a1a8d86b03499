/*
 * Exports a document's mind map by filling in an XML template and converting the result to binary
 * storage. pseDataUsingContext lays the map out anew, takes sample elements from the template as
 * patterns, empties the template's lists and then adds branches, references, floating pictures and
 * floating comments. Each branch is a copy of a node pattern with new guids, its own guid being
 * derived from the branch identifier. The reference pass finds branches by that guid, so it must
 * run after the whole tree is built. QXPSEExportContext carries the layout, the transform and the
 * patterns between the functions.
 */
#include "winimport/QXPSEExtension.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXIconsCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXPictureCell.h"
#include "canvas/QXTextCell.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

using platform::Error;
using platform::XMLDocument;
using platform::XMLElement;

namespace {

// Guards what the export cannot do without, such as patterns in the template; a template that
// fails to load is reported through the error argument instead.
void require(bool condition, const char* text) {
    if (!condition)
        platform::assertionFailure(text);
}

// A template of the bundle, read and parsed once; its error is kept as well.
bool loadTemplate(const std::string& name, XMLDocument& out, Error* error) {
    struct Loaded {
        XMLDocument document;
        Error error;
    };
    // The lock is held through reading and parsing, so two exports asking for the same template at
    // once cannot both load it.
    static std::mutex lock;
    static std::map<std::string, Loaded> loaded;
    std::lock_guard guard(lock);
    auto found = loaded.find(name);
    if (found == loaded.end()) {
        Loaded entry;
        const std::string path = platform::Bundle::main().pathForResource(name, "xml");
        if (path.empty()) {
            entry.error = pseError("Failed to load " + name + ".xml");
        } else {
            entry.document = XMLDocument::withContentsOfFile(path, platform::XMLNodeOptionsNone, &entry.error);
            // The loader may return no document without giving a reason; callers still need an
            // error to pass on.
            if (!entry.document && entry.error.domain.empty())
                entry.error = pseError("Failed to load " + name + ".xml");
        }
        if (!entry.document)
            platform::log(entry.error.localizedDescription());
        // A failed load is kept like a good one, so it is logged once and not tried again.
        found = loaded.emplace(name, std::move(entry)).first;
    }
    if (!found->second.document) {
        platform::setError(error, found->second.error);
        return false;
    }
    out = found->second.document;
    return true;
}

// The first "CTextObjectRes" below the node template whose link is of that class.
XMLElement linkTemplate(const XMLElement& node, const std::string& linkLabel) {
    // The class of the link sits inside the resource, so the resource is picked by what it
    // contains but returned whole. An empty element means that none matched.
    for (const auto& child : node.elementsForName("CTextObjectRes"))
        if (pseElementForName(child, linkLabel))
            return child;
    return {};
}

// An empty element stays empty, which lets the caller decide whether a missing pattern matters.
XMLElement copied(const XMLElement& element) {
    return element ? copyPSEWithChildren(element) : XMLElement();
}

std::string pointText(double x, double y) {
    return platform::format("%.0f, %.0f", x, y);
}

// Cuts towards zero, where pointText rounds: 12.7 becomes "12" here and "13" there.
std::string integerText(double value) {
    return std::to_string(static_cast<int64_t>(value));
}

// The object whose "b_ContainedObject" names the view leaves its container's list; the view is detached.
void removeContainedView(XMLElement& copy, XMLElement view) {
    // The view has to go in two places: the object containing it leaves its owner's list, and the
    // view itself is detached from the tree. Removing only the view would leave an object that
    // refers to nothing.
    const std::string guid = view.attributeValue("guid").value_or(std::string());
    for (auto& object : pseAllObjects(copy)) {
        auto contained = pseElementForName(object, "b_ContainedObject");
        if (!contained || contained.attributeValue("guid") != guid)
            continue;
        auto owner = object.parent().asElement();
        if (owner)
            pseRemoveFromList(owner, object, "b_ObjectListBin");
        break;
    }
    view.detach();
}

// Chooses the element name for a branch's frame. Types outside 1 to 10 get a default, which also
// keeps the table index in range. For other branches only types 2 and 10 have shapes of their own;
// the rest share the square.
const char* baseViewName(int32_t frameType, bool root) {
    static const char* const rootNames[] = {"MapStyle1RootNodeMM", "MapStyle2RootNodeMM", "MapStyle3RootNodeMM",
                                            "MapStyle4RootNodeMM", "MapStyle1RootNodeMM", "MapStyle5RootNodeMM",
                                            "MapStyle6RootNodeMM", "MapStyle7RootNodeMM", "MapStyle8RootNodeMM",
                                            "MapStyle9RootNodeMM", "MapStyle10RootNodeMM"};
    if (frameType < 1 || frameType > 10)
        return root ? "MapStyle1RootNodeMM" : "SubNodeMM";
    // The type is the index itself, so type 1 gives "MapStyle2RootNodeMM" and type 4
    // "MapStyle1RootNodeMM"; from type 5 on the numbers agree.
    if (root)
        return rootNames[frameType];
    if (frameType == 2)
        return "CMainNodeShapeEllipse";
    if (frameType == 10)
        return "CMainNodeShapeHandDrawn";
    return "CShapeSubSquare";
}

// Types count from 1, hence the shift: type 3 reads entry 2, "CCrossCurvedBranchView". Types 2 and
// 6 share a name. Null for other types tells the caller to keep the template's name.
const char* branchViewName(int32_t lineType) {
    static const char* const names[] = {"CMZVLineBranch",    "CArrowBranchView",  "CCrossCurvedBranchView",
                                        "CCurvedLineBranch", "CArrowBranchView1", "CArrowBranchView",
                                        "CMZVMainBranch2"};
    return lineType >= 1 && lineType <= 7 ? names[lineType - 1] : nullptr;
}

} // namespace

// Converts a cell's bounds to canvas coordinates and moves the origin into the export's system;
// the size is unchanged. Without a cell the rectangle is empty, so callers may pass null.
platform::Rect pseCellRect(QXLayoutCell* cell, const QXPSEExportContext& context) {
    if (!cell || !context.layoutContext)
        return {};
    platform::Rect rect = context.layoutContext->convertRectFromCell(cell->bounds(), cell);
    rect.origin = context.transform.transformPoint(rect.origin);
    return rect;
}

// Writes two corners, not origin and size: origin 10, 20 with size 100 by 30 gives "10, 20, 110,
// 50". A missing cell gives four zeros.
std::string pseRectForCell(QXLayoutCell* cell, const QXPSEExportContext& context) {
    const platform::Rect r = pseCellRect(cell, context);
    return platform::format("%.0f, %.0f, %.0f, %.0f", r.origin.x, r.origin.y, r.origin.x + r.size.width,
                            r.origin.y + r.size.height);
}

// The order is blue, green, red, alpha: opaque red becomes "0, 0, 255, 255". No colour is written
// as four zeros, that is, fully transparent.
std::string pseColor(const std::optional<platform::Color>& color) {
    if (!color)
        return "0, 0, 0, 0";
    const platform::Color rgb = color->toRGB();
    // Rounded up; a little slack keeps exact values such as 51 / 255 × 255 from rising by one.
    auto byte = [](double component) {
        // For example, 0.5 gives 127.5 and so 128. The clamp keeps components outside 0 to 1
        // within a byte.
        return static_cast<int>(std::clamp(std::ceil(component * 255.0 - 1e-7), 0.0, 255.0));
    };
    return platform::format("%d, %d, %d, %d", byte(rgb.blueComponent()), byte(rgb.greenComponent()),
                            byte(rgb.redComponent()), byte(rgb.alphaComponent()));
}

// Family, size and style separated by tabs. The size is written one point smaller, and the style
// adds 1 for bold and 2 for italic: a 13 point bold italic font ends in 12 and 3. Without a font
// the family is empty and both numbers are 0.
std::string pseFont(const std::optional<platform::Font>& font) {
    if (!font)
        return "\t0\t0";
    int style = 0;
    if (font->traits() & platform::BoldFontMask)
        style |= 1;
    if (font->traits() & platform::ItalicFontMask)
        style |= 2;
    return font->familyName() + "\t" + platform::format("%.0f", font->pointSize() - 1) + "\t" + std::to_string(style);
}

int32_t pseAlignment(uint32_t alignment) {
    switch (alignment) {
    case 1:
        return 2;
    case 2:
    case 3:
        return 1;
    default:
        return 0;
    }
}

std::optional<platform::Data> pseDataUsingContext(QXDocumentNode& document, const QXLayoutContext* layoutContext,
                                                  platform::PropertyValue::Dictionary* foldersInfo, Error* error) {
    require(layoutContext != nullptr, "Invalid parameter not satisfying: layoutContext");
    XMLDocument templateDocument;
    if (!loadTemplate(foldersInfo ? "pse_template_2" : "pse_template", templateDocument, error))
        return std::nullopt;
    // The export edits a copy, so that the template kept by loadTemplate can serve the next
    // export.
    XMLDocument storage(templateDocument.rootElement().copy().asElement());

    QXPSEExportContext context;
    context.foldersInfo = foldersInfo;
    auto shared = std::static_pointer_cast<QXDocumentNode>(document.shared_from_this());
    // The caller's layout context lends only its view. The export lays out in a context of its
    // own, so the Windows-compatible setting below is not made on the caller's.
    context.layoutContext =
        QXLayoutContext::create(shared, document.layoutForName(QXLayoutMindMapName), layoutContext->view());
    // The export's context stops observing the document however the export ends.
    struct Invalidation {
        // Refers to the context's own pointer. Being declared after the context, this object is
        // destroyed first, while that pointer is still alive.
        std::shared_ptr<QXLayoutContext>& context;
        ~Invalidation() {
            if (context)
                context->invalidate();
            context.reset();
        }
    } invalidation{context.layoutContext};
    // Has to be set before the layout runs, because the canvas bounds and all cell rectangles read
    // later come from that layout.
    context.layoutContext->setWindowsCompatibleLayout(true);
    context.layoutContext->performLayoutIfNeeded();
    const platform::Rect canvas = context.layoutContext->canvasBounds();
    context.canvasSize = canvas.size;
    // y runs downwards from the canvas top: (px, py) becomes (px - x, (y + h) - py).
    context.transform = platform::AffineTransform(1, 0, 0, -1, -canvas.origin.x, canvas.origin.y + canvas.size.height);

    auto documents = storage.nodesForXPath("//CMMDocumentNode[1]");
    require(documents && !documents->empty(), "no document element");
    context.documentElement = documents->back().asElement();
    XMLElement parent = context.documentElement;
    // Each search starts inside the node just found, so the index of a pattern is its depth in the
    // template: entry 0 for root branches, entry 1 for their children.
    for (auto& node : context.nodeTemplates) {
        node = pseElementForName(parent, "CNode");
        require(bool(node), "no node template");
        parent = node;
    }
    // The patterns are copied before the lists are cleared below, or the clearing would take them
    // away. The two floating ones may be missing; the ones that follow are required.
    context.floatingPictureTemplate = copied(pseElementForName(context.documentElement, "CFloatingImageView"));
    context.floatingCommentTemplate = copied(pseElementForName(context.documentElement, "CNoteTextView"));
    const XMLElement& level0 = context.nodeTemplates[0];
    context.attachmentTemplate = copied(pseElementForName(level0, "CImageObjectRes"));
    require(bool(context.attachmentTemplate), "context.attachmentTemplate");
    context.linkFileTemplate = copied(linkTemplate(level0, "CFileLink"));
    require(bool(context.linkFileTemplate), "context.linkFileTemplate");
    // Folder links use the same pattern as file links, but as a copy of their own.
    context.linkFolderTemplate = copied(linkTemplate(level0, "CFileLink"));
    require(bool(context.linkFolderTemplate), "context.linkFolderTemplate");
    context.linkWebTemplate = copied(linkTemplate(level0, "CUrlLink"));
    require(bool(context.linkWebTemplate), "context.linkWebTemplate");
    context.linkMailTemplate = copied(linkTemplate(level0, "CMailLink"));
    require(bool(context.linkMailTemplate), "context.linkMailTemplate");
    context.textNoteTemplate = copied(pseElementForName(level0, "CInternalTextObjectRes"));
    require(bool(context.textNoteTemplate), "context.textNoteTemplate");
    context.connectionTemplate = copied(pseElementForName(level0, "CBranchRelationObjectRes"));
    require(bool(context.connectionTemplate), "context.connectionTemplate");

    // The template's sample objects leave the copy; the node templates stay in the context.
    const PSEObjectsByGuid all = pseAllObjectsByGuid(storage);
    pseClearListAllObjects(context.documentElement, "b_ExternalObjectsListBin", all);
    pseClearListAllObjects(context.documentElement, "b_SubnodesBin", all);
    // The patterns have to lose their sample children as well, or every branch copied from them
    // would bring those along.
    for (auto& node : context.nodeTemplates)
        pseClearListAllObjects(node, "b_SubnodesBin", all);
    pseSetObjectGuid(context.documentElement, pseGuidForIdentifier(document.uniqueId()));

    auto style = context.layoutContext->styleForNode(&document);
    // The object around the document element is optional; the size and zoom are written only if
    // there is one.
    if (auto owner = context.documentElement.parent().asElement(); owner && pseIsObject(owner)) {
        pseSetPropertyValue(owner, "b_DocumentSize", pointText(canvas.size.width, canvas.size.height));
        pseSetPropertyValue(owner, "l_ZoomFactor", "100");
    }
    XMLElement& documentElement = context.documentElement;
    pseSetPropertyValue(documentElement, "l_DocCenterX", integerText(canvas.size.width / 2));
    pseSetPropertyValue(documentElement, "l_DocCenterY", integerText(canvas.size.height / 2));
    pseSetPropertyValue(documentElement, "c_WordWrapText", "1");
    // Without a style the gaps, minimum width and page colour of the template remain.
    if (style) {
        pseSetPropertyValue(documentElement, "l_HorizontalGap", integerText(style->documentGapHorizontal()));
        pseSetPropertyValue(documentElement, "l_VerticalGap", integerText(style->documentGapVertical()));
        pseSetPropertyValue(documentElement, "l_MinNodeWidth", integerText(style->documentBranchMinLength()));
        pseSetPropertyValue(documentElement, "l_DocBGColor", pseColor(style->documentPageColor()));
    }

    // The order matters: references are attached to branch elements looked up by guid, so all
    // branches must be in place first.
    pseAddBranchesToElementContext(document, document.rootBranches(), documentElement, context);
    pseAddReferencesToBranchesToElementContext(document, document.rootBranches(), documentElement, context);
    pseAddFloatingPicturesContext(document, document.pictures(), context);
    pseAddFloatingCommentsContext(document, document.comments(), context);

    return pseBinaryStorage(storage, error);
}

// Walks the tree depth first. Each branch is put into its parent's list before its own children
// are added to it, and siblings keep the model's order.
void pseAddBranchesToElementContext(QXDocumentNode& document,
                                    const std::vector<std::shared_ptr<QXBranchNode>>& branches, XMLElement& element,
                                    QXPSEExportContext& context) {
    for (const auto& branch : branches) {
        XMLElement object = pseBranchContext(document, *branch, context);
        pseAddObjectToListResetOwner(element, object, "b_SubnodesBin", true);
        pseAddBranchesToElementContext(document, branch->branches(), object, context);
    }
}

// Builds the element for one branch without its children and references, which the callers add.
// The layout cell and style may both be missing; rectangles then come out as zeros and style
// values as defaults.
XMLElement pseBranchContext(QXDocumentNode& document, QXBranchNode& branch, QXPSEExportContext& context) {
    const int64_t level = std::max<int64_t>(0, branch.level());
    // The last pattern serves all deeper levels too: a branch at level 7 uses entry 3.
    XMLElement copy = copyPSEWithChildren(context.nodeTemplates[std::min<int64_t>(level, 3)]);
    // The order matters here. Fresh guids come first, so that copies of one pattern do not share
    // any; then the branch gets its derived guid, which a later replacement would destroy. The
    // index is built last, so that its keys match the final guids.
    pseReplaceAllGuids(copy);
    pseSetObjectGuid(copy, pseGuidForIdentifier(branch.uniqueId()));
    const PSEObjectsByGuid objects = pseAllObjectsByGuid(copy);
    // The samples leave the lists of the copy, but the index still holds the views needed further
    // down.
    for (const char* list : {"b_ExternalObjectsListBin", "b_LinkerObjectListBin", "b_ResourceListBin"})
        pseClearListAllObjects(copy, list, objects);

    QXLayoutContext& layout = *context.layoutContext;
    QXBranchCell* cell = layout.branchCellForNode(&branch);
    auto style = layout.styleForNode(&branch);

    // The comment.
    if (auto comment = branch.comment()) {
        XMLElement note = pseElementForName(copy, "CTextNote");
        require(bool(note), "no note element");
        pseSetPropertyValue(note, "s_NoteText", comment->title());
        auto commentStyle = layout.styleForNode(comment.get());
        const platform::Point offset = commentStyle ? commentStyle->floatingTargetOffset() : platform::Point();
        pseSetPropertyValue(note, "b_NoteOffset", pointText(offset.x, offset.y));
    } else {
        // Without a comment the property is removed, or the template's sample note would appear on
        // the branch.
        pseRemoveProperty(copy, "b_CTextNote");
    }

    // The picture.
    double pictureWidth = 0;
    XMLElement imageView = pseElementForName(copy, "CImageView");
    if (auto picture = branch.picture(); picture && imageView) {
        auto pictureStyle = layout.styleForNode(picture.get());
        QXLayoutCell* pictureCell = cell ? static_cast<QXLayoutCell*>(cell->pictureCell()) : nullptr;
        const std::string rect = pseRectForCell(pictureCell, context);
        pseSetPropertyValue(imageView, "s_Name", picture->title());
        pseSetPropertyValue(imageView, "b_BoundingRect", rect);
        // The style holds a fraction and the property a percentage: 0.5 becomes 50. Without a
        // style the picture is fully opaque.
        pseSetPropertyValue(imageView, "l_PictureOpacity",
                            integerText(pictureStyle ? pictureStyle->pictureOpacity() * 100 : 100));
        pseSetPropertyValue(imageView, "c_MaintainAspectRatio",
                            pictureStyle && pictureStyle->pictureKeepAspect() ? "1" : "0");
        pseSetPropertyValue(imageView, "c_IncludeInExport", picture->includeInExport() ? "1" : "0");
        XMLElement select = pseElementForName(imageView, "CSelectRect");
        // The selection rectangle repeats that of the image view.
        if (select)
            pseSetPropertyValue(select, "b_BoundingRect", rect);
        XMLElement handle = pseElementForName(imageView, "CFileHandle");
        require(bool(handle), "no image file element");
        pseSetFileHandleReferenceContext(document, handle, *picture, context);
        pictureWidth = pseCellRect(pictureCell, context).size.width;
    } else if (imageView) {
        // The pattern always starts out with its sample image, so a branch without a picture has
        // to drop it.
        removeContainedView(copy, imageView);
    }

    // The icons (a root branch keeps the template's view).
    if (level > 0)
        if (XMLElement icons = pseElementForName(copy, "CIconView")) {
            if (!branch.icons().empty()) {
                std::string names;
                // Every name ends with a semicolon, the last one included: icons "a" and "b" give
                // "a.png;b.png;".
                for (const auto& icon : branch.icons())
                    names += icon + ".png;";
                pseSetPropertyValue(icons, "s_Icons", names);
                pseSetPropertyValue(icons, "b_BoundingRect",
                                    pseRectForCell(cell ? cell->iconsCell() : nullptr, context));
            } else {
                removeContainedView(copy, icons);
            }
        }

    // The title.
    double titleWidth = 0;
    if (XMLElement text = pseElementForName(copy, "CTextView")) {
        QXLayoutCell* titleCell = cell ? cell->titleCell() : nullptr;
        pseSetPropertyValue(text, "s_Text", branch.title());
        pseSetPropertyValue(text, "s_FontInfo", pseFont(style ? style->branchTextFont() : std::nullopt));
        pseSetPropertyValue(text, "l_TextColorValue", pseColor(style ? style->branchTextColor() : std::nullopt));
        pseSetPropertyValue(text, "l_BGColorValue",
                            pseColor(style ? style->branchTextBackgroundColor() : std::nullopt));
        pseSetPropertyValue(text, "l_Align", std::to_string(pseAlignment(style ? style->branchTextAlignment() : 0)));
        pseSetPropertyValue(text, "b_BoundingRect", pseRectForCell(titleCell, context));
        pseSetPropertyValue(text, "c_DoWordWrap", "0");
        titleWidth = pseCellRect(titleCell, context).size.width;
    }

    // The node's rectangle; a root branch's is moved up by half its height.
    platform::Rect node = pseCellRect(cell, context);
    // Half the height is rounded down: a node 41 high moves up by 20. Only the origin changes, not
    // the size.
    if (level == 0)
        node.origin.y -= std::floor(node.size.height / 2);
    const std::string nodeRect = platform::format("%.0f, %.0f, %.0f, %.0f", node.origin.x, node.origin.y,
                                                  node.origin.x + node.size.width, node.origin.y + node.size.height);
    pseSetPropertyValue(copy, "b_BoundingRect", nodeRect);

    XMLElement container = pseElementForName(copy, "CContainerItem");
    require(bool(container), "CContainerItem not found");
    pseSetPropertyValue(container, "b_BoundingRect", "0,0,0,0");
    pseSetPropertyValue(container, "l_MaxHeight", integerText(node.size.height));
    // Title and picture do not add up; the wider of the two sets the width, and a missing one
    // counts as 0.
    pseSetPropertyValue(container, "l_MaxWidth", integerText(std::max(titleWidth, pictureWidth)));

    // The frame.
    auto baseGuid = pseElementForName(copy, "b_BaseView").attributeValue("guid");
    // "b_BaseView" holds just the guid of the view, so the element itself is taken from the index
    // of this copy.
    auto base = baseGuid ? objects.find(*baseGuid) : objects.end();
    require(base != objects.end(), "BaseView not found");
    XMLElement baseView = base->second;
    const auto lineColor = style ? style->branchFrameLineColor() : std::nullopt;
    pseSetPropertyValue(baseView, "b_BoundingRect", nodeRect);
    pseSetPropertyValue(baseView, "l_LineColor", pseColor(lineColor));
    pseSetPropertyTypeValue(baseView, "l_BGColorValue", "color",
                            pseColor(style ? style->branchFrameFillColor() : std::nullopt));
    pseSetPropertyTypeValue(baseView, "l_BGColorValue1", "color",
                            pseColor(style ? style->branchFrameFillAltColor() : std::nullopt));
    pseSetPropertyTypeValue(baseView, "l_BorderRoundness", "int32",
                            integerText(style ? style->branchFrameLineRoundness() : 0));
    const int32_t frameType = style ? style->branchFrameType() : 0;
    // The element name selects the kind of frame. A branch below the root whose line colour is
    // fully transparent gets the plain "SubNodeMM" whatever its frame type; a missing colour does
    // not count as transparent.
    if (level > 0 && lineColor && lineColor->alphaComponent() == 0)
        baseView.setName("SubNodeMM");
    else
        baseView.setName(baseViewName(frameType, level == 0));

    // The branch line.
    if (level > 0) {
        // Only branches below the root have a line. As with the frame, the property gives a guid
        // and the index the element.
        auto lineGuid = pseElementForName(copy, "b_BranchView").attributeValue("guid");
        auto line = lineGuid ? objects.find(*lineGuid) : objects.end();
        require(line != objects.end(), "BranchView not found");
        XMLElement branchView = line->second;
        // The line's rectangle and end points are written as zeros, not taken from the layout.
        pseSetPropertyValue(branchView, "b_BoundingRect", "0,0,0,0");
        pseSetPropertyValue(branchView, "b_StartPnt", "0,0");
        pseSetPropertyValue(branchView, "b_EndPnt", "0,0");
        pseSetPropertyTypeValue(branchView, "l_BranchColorValue", "color",
                                pseColor(style ? style->branchLineColor() : std::nullopt));
        // A line type without a name leaves the element as the template has it.
        if (const char* name = branchViewName(style ? style->branchLineType() : 0))
            branchView.setName(name);
    }
    return copy;
}

void pseAddReferencesToBranchesToElementContext(QXDocumentNode& document,
                                                const std::vector<std::shared_ptr<QXBranchNode>>& branches,
                                                const XMLElement& element, QXPSEExportContext& context) {
    // The index is built once, from the element of the first call, and then reused. Branches added
    // after that would not be found in it.
    if (context.objectsByGuid.empty())
        context.objectsByGuid = pseAllObjectsByGuid(element);
    for (const auto& branch : branches)
        pseAddReferencesFromBranchToElementContext(document, *branch, element, context);
}

void pseAddReferencesFromBranchToElementContext(QXDocumentNode& document, QXBranchNode& branch,
                                                const XMLElement& element, QXPSEExportContext& context) {
    auto found = context.objectsByGuid.find(pseGuidForIdentifier(branch.uniqueId()));
    // A branch without an element loses its references, but its children are still visited below.
    if (found != context.objectsByGuid.end()) {
        XMLElement object = found->second;
        // A reference for which no element could be made is passed over, and the others keep their
        // order.
        for (const auto& reference : branch.allReferences())
            if (XMLElement resource = pseReferenceContext(document, *reference, context))
                pseAddObjectToListResetOwner(object, resource, "b_ResourceListBin", true);
    }
    for (const auto& child : branch.branches())
        pseAddReferencesFromBranchToElementContext(document, *child, element, context);
}
