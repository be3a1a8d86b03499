/*
 * Creates the picture, video, button and link shapes of slides and stores the parts and
 * relationships they depend on. Most shapes come from XML templates whose placeholders are filled
 * with escaped text before parsing, so a shape needs its relationship ids first and is added to
 * the slide afterwards. Sizes are taken from the slide's layout, which is found through the
 * slide's relationships. Shape ids come from counters in the packager, and video timing refers
 * back to them. Other methods sort a branch's attachments by export option and turn references
 * into addresses.
 */
#include "converter/office/qx_PPTXML_export.h"

#include "converter/CVTUtilities.h"
#include "converter/MMDocument.h"
#include "converter/QXConverter.h"
#include "converter/office/QXPPTXMLPackager.h"
#include "converter/office/QXPPTXMLSupport.h"
#include "converter/qx_reference.h"
#include "core/CLArray.h"
#include "core/CLData.h"
#include "core/CLException.h"
#include "core/CLFileManager.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLMutableString.h"
#include "core/CLString.h"
#include "core/HSImageUtility.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

#include <cmath>
#include <cstdlib>

using namespace pptx;

namespace {

const char MediaRelationshipType[] = "http://schemas.microsoft.com/office/2007/relationships/media";

// Drops the fraction, whereas rounded() goes to the nearest whole number: 4574880.5 gives 4574880
// here and 4574881 there.
std::string number(float value) {
    return std::to_string(static_cast<long>(value));
}

std::string rounded(float value) {
    return std::to_string(static_cast<long>(std::roundf(value)));
}

// The placeholders of a picture's frame, rounded to whole EMU.
void addGeometry(std::vector<std::pair<std::string, std::string>>& values, const pptx_rect& rect) {
    values.insert(values.end(), {{kCvtPictureShapeTemplate__CX__EXT__, rounded(rect.cx)},
                                 {kCvtPictureShapeTemplate__CY__EXT__, rounded(rect.cy)},
                                 {kCvtPictureShapeTemplate__X__OFF__, rounded(rect.x)},
                                 {kCvtPictureShapeTemplate__Y__OFF__, rounded(rect.y)}});
}

} // namespace

std::string qx_PPTXML_export::_snippet(const char* name) {
    return resourceText(_converter, name);
}

// Searches in a fixed order: the document, then the converter, which may ask for the image, and
// last the stored preview for the one special address. Null means that none of them had it.
CLFileWrapper* qx_PPTXML_export::locateImage(cl_string uri, int width, int height) {
    if (CLFileWrapper* file = _document->lookupFile(uri))
        return file;
    if (CLFileWrapper* answer = _converter->askMissingImage(uri, "image/png", width, height))
        return answer;
    if (std::string(cvt::text(uri)) == "qxcvt://MindMapPreview/") {
        if (CLFileWrapper* preview = _document->fileWrapper()->lookupFilename("preview")) {
            // The stored file has no extension in its name; it is given one here, on the
            // document's own wrapper.
            preview->setFilename("preview.jpg");
            return preview;
        }
        return _document->fileWrapper()->lookupFilename("preview.png");
    }
    return nullptr;
}

CLFileWrapper* qx_PPTXML_export::locateVideoPreview(cl_string uri, int width, int height) {
    const std::string wanted = std::string("qxcvt://VideoPreview/") + cvt::text(uri);
    return _converter->askMissingImage(wanted.c_str(), "image/png", width, height);
}

// Stores image data as a new part in the media folder under topFolder and returns its absolute
// part name, starting with a slash. The folder is created on first use. Null is returned for empty
// data, or if the type or its extension cannot be determined or the folder cannot be made. An
// empty mimeType means that the type is detected from the data.
CLString* qx_PPTXML_export::addImageToContentFolder(CLData* data, cl_string mimeType, cl_string topFolder) {
    if (!data || data->length() == 0)
        return nullptr;
    CLString* type = cvt::isEmpty(mimeType)
                         ? HSImageUtility::mimeTypeAndImageInfo(data, nullptr, nullptr, nullptr, nullptr)
                         : clstr(cvt::text(mimeType));
    if (!type)
        return nullptr;
    CLMutableArray* extensions = HSImageUtility::preferedExtensionsForMimeType(type);
    if (!extensions || extensions->count() == 0)
        return nullptr;
    const std::string extension = str(static_cast<CLString*>(extensions->lastObject()));
    const std::string folderPath = std::string(cvt::text(topFolder)) + "/" + kCvtDocumentMediaFolderPath;
    CLFileWrapper* package = _packager->fileWrapper();
    CLFileWrapper* folder = package->lookupFileWrapperAtPath(folderPath.c_str());
    if (!folder)
        folder = package->addDirectoryWrapperAtPath(folderPath.c_str());
    if (!folder)
        return nullptr;
    std::string name;
    // Takes the lowest free number. Names are compared without extension, so a PNG with number 1
    // also blocks number 1 for a JPEG, and the next image gets 2. The loop ends because the folder
    // holds a finite number of files.
    for (int n = 1;; ++n) {
        const std::string base = kCvtImagePrefix + std::to_string(n);
        bool taken = false;
        CLArray* files = folder->fileWrappers()->allValues();
        for (size_t i = 0; i < files->count() && !taken; ++i) {
            auto* file = static_cast<CLFileWrapper*>(files->objectAtIndex(i));
            // Wrappers without a filename are matched by their preferred name.
            CLString* fileName = file->filename() ? file->filename() : file->preferredFilename();
            taken = fileName && str(fileName->stringByDeletingPathExtension()) == base;
        }
        if (!taken) {
            name = base + "." + extension;
            break;
        }
    }
    CLFileWrapper* file = CLFileWrapper::alloc()->initRegularFileWithContents(data);
    file->setPreferredFilename(name.c_str());
    // The returned key, not the wished name, goes into the part name, since the key is what the
    // folder files the part under.
    CLString* key = folder->addFileWrapper(file);
    file->release();
    return CLString::stringWithFormat("/%s/%s", folderPath.c_str(), cvt::text(key));
}

// Links a video to the slide and stores its preview picture. The video itself stays outside the
// package; just the preview becomes a part. Without a preview nothing is added and null is
// returned. The output pointers may be null, and the values behind them are written just when the
// matching step succeeds, so callers should initialise them.
CLString* qx_PPTXML_export::addVideoPart(XMLDocument* slide, cl_string address, CLString** videoId,
                                         CLString** pictureId, CLString** mediaId, CLData** previewData) {
    CLFileWrapper* preview = locateVideoPreview(address, 800, 800);
    if (!preview)
        return nullptr;
    CLData* contents = preview->regularFileContents();
    CLString* part = addImageToContentFolder(contents, "image/png", "ppt");
    if (part && previewData)
        *previewData = contents;
    CLString* slidePath = _packager->pathForDocument(slide);
    if (!slidePath)
        return nullptr;
    // The picture relationship needs a path relative to the slide's folder, whereas the stored
    // part name is absolute.
    if (part && pictureId) {
        *pictureId = _packager->addRelationshipDocumentTargetMode(
            "image", slide, relativePath(folderOf(str(slidePath)), str(part)).c_str(), "Internal");
    }
    CLString* valid = QXPackager::validate_uri(address);
    // Two relationships lead to the same address: the standard video type and the newer Microsoft
    // media type. The shape template refers to both by their ids.
    CLString* video = _packager->addRelationshipDocumentTargetMode("video", slide, valid, "External");
    CLString* media = _packager->addRelationshipDocumentTargetMode(MediaRelationshipType, slide, valid, "External");
    if (videoId)
        *videoId = video;
    if (mediaId)
        *mediaId = media;
    return part;
}

// Returns the layout's picture frame, shrunk to the proportions of the image. The top left corner
// stays where it is, so the image is not centred. If the image size or the frame is unknown, the
// frame is returned unchanged, which also keeps the divisions below away from zero.
pptx_rect qx_PPTXML_export::_fitted(XMLDocument* slide, CLData* data) {
    XMLDocument* layout = powerPoint_SlideLayoutForDocument(slide);
    pptx_rect frame = layout ? powerPoint_ShapeRect(powerPoint_SlideLayoutShapeByType(layout, "pic", 1)) : pptx_rect{};
    unsigned long w = 0, h = 0;
    if (data)
        HSImageUtility::imageInfo(data, &w, &h, nullptr, nullptr);
    if (w == 0 || h == 0 || frame.cx == 0)
        return frame;
    // k is the height-to-width ratio of the frame divided by that of the image. A 400 x 300 frame
    // and a 200 x 100 image give 0.75 / 0.5 = 1.5, so the height shrinks to 200. With a 100 x 200
    // image k is 0.375 and the width shrinks to 150.
    const float k = (frame.cy / frame.cx) / static_cast<float>(static_cast<double>(h) / static_cast<double>(w));
    if (k > 1)
        frame.cy = frame.cy / k;
    else
        frame.cx = frame.cx * k;
    return frame;
}

XMLElement* qx_PPTXML_export::powerPoint_createImageShapeWithRelationshipId(XMLDocument* slide, cl_string rId,
                                                                            CLData* data, cl_string name,
                                                                            cl_string description) {
    const std::string snippet = _snippet("PPTPictureShape.xml");
    if (snippet.empty())
        return nullptr;
    const pptx_rect rect = _fitted(slide, data);
    // The description serves as both the alternative text and the title of the picture.
    const std::string text = escaped(cvt::text(description));
    std::vector<std::pair<std::string, std::string>> values{
        {kCvtPictureShapeTemplate__PICTURE__ID__, std::to_string(_packager->nextShapeId())},
        {kCvtPictureShapeTemplate__PICTURE__NAME__, escaped(cvt::text(name))},
        {kCvtPictureShapeTemplate__PICTURE__DESCRIPTION__, text},
        {kCvtPictureShapeTemplate__PICTURE__TITLE__, text},
        {kCvtPictureShapeTemplate__IMAGE__PART__RELATIONSHIP__ID__, escaped(cvt::text(rId))}};
    addGeometry(values, rect);
    return parseElement(fill(snippet, values));
}

// Same construction as for a picture, with the preview as the visible image and two extra ids for
// the video. The id given out through shapeId is what powerPoint_AddVideoTiming needs afterwards;
// it is not written if the template is missing.
XMLElement* qx_PPTXML_export::powerPoint_createVideoShapeWithRelationshipId(XMLDocument* slide, cl_string videoId,
                                                                            cl_string pictureId, CLData* previewData,
                                                                            cl_string name, cl_string description,
                                                                            cl_string mediaId, int* shapeId) {
    const std::string snippet = _snippet("PPTVideoShape.xml");
    if (snippet.empty())
        return nullptr;
    const int id = _packager->nextShapeId();
    if (shapeId)
        *shapeId = id;
    const pptx_rect rect = _fitted(slide, previewData);
    const std::string text = escaped(cvt::text(description));
    std::vector<std::pair<std::string, std::string>> values{
        {kCvtPictureShapeTemplate__PICTURE__ID__, std::to_string(id)},
        {kCvtVideoShapeTemplate__VIDEO__ID__, escaped(cvt::text(videoId))},
        {kCvtVideoShapeTemplate__VIDEO__ID2__, escaped(cvt::text(mediaId))},
        {kCvtPictureShapeTemplate__PICTURE__NAME__, escaped(cvt::text(name))},
        {kCvtPictureShapeTemplate__PICTURE__DESCRIPTION__, text},
        {kCvtPictureShapeTemplate__PICTURE__TITLE__, text},
        {kCvtPictureShapeTemplate__IMAGE__PART__RELATIONSHIP__ID__, escaped(cvt::text(pictureId))}};
    addGeometry(values, rect);
    return parseElement(fill(snippet, values));
}

// Returns the slide's timing element and creates it on request, so that several videos on a slide
// share one. The result is null if there is none and create is false.
XMLElement* qx_PPTXML_export::powerPoint_timingAddIfNeed(XMLDocument* slide, bool create) {
    bool failed = false;
    auto* timing = static_cast<XMLElement*>(last(slide, "//p:timing", &failed));
    // A failed query is not the same as finding nothing. After a failure no element is created,
    // since the slide might already have one.
    if (timing || failed || !create)
        return timing;
    XMLElement* made = parseElement(_snippet("PPTVideoTiming.xml"));
    if (!made)
        return nullptr;
    slide->rootElement()->addChild(made);
    return made;
}

void qx_PPTXML_export::powerPoint_AddVideoTiming(XMLDocument* slide, int shapeId) {
    XMLElement* timing = powerPoint_timingAddIfNeed(slide, true);
    // New items go into the child list of the root time node, at the path that the timing template
    // provides.
    auto* list = static_cast<XMLElement*>(last(timing, "p:tnLst/p:par/p:cTn/p:childTnLst"));
    if (!list)
        return;
    std::vector<std::pair<std::string, std::string>> values{
        {kCvtPowerPointVideoTimingItem__VIDEO__SPID__, std::to_string(shapeId)}};
    // Every shape has a block of ten ids and uses six: shape 7 gets 70 to 75 and shape 8 starts at
    // 80. Distinct shape ids therefore lead to distinct ids here; using more than ten per item
    // would break that.
    for (int i = 0; i <= 5; ++i)
        values.emplace_back("__VIDEO__SEQ__ID" + std::to_string(i) + "__", std::to_string(shapeId * 10 + i));
    XMLElement* item = parseElement(fill(_snippet("PPTVideoTimingItem.xml"), values));
    if (!item)
        return;
    // The root of the item template is just a container. Its element children are copied into the
    // list, and other nodes such as white space are skipped.
    CLArray* children = item->children();
    for (size_t i = 0; i < children->count(); ++i) {
        if (auto* child = dynamic_cast<XMLElement*>(children->objectAtIndex(i)))
            list->addChild(child->copyElement()->autorelease());
    }
}

// The template is checked before anything else, so a missing one uses up no ids and leaves no
// unused relationship behind.
XMLElement* qx_PPTXML_export::powerPoint_createButtonShape(XMLDocument* slide, cl_string target, cl_string text) {
    const std::string snippet = _snippet("PPTButton.xml");
    if (snippet.empty())
        return nullptr;
    const int shapeId = _packager->nextShapeId();
    const int buttonId = _packager->nextButtonId();
    CLString* rId = _packager->addRelationshipDocumentTargetMode("hyperlink", slide, target, "External");
    return parseElement(fill(snippet, {{kCvtTextShapeTemplate__TEXT__SHAPE__ID__, std::to_string(shapeId)},
                                       {kCvtButtonShapeTemplate__BUTTON__ID__, std::to_string(buttonId)},
                                       {kCvtButtonShapeTemplate__BUTTON__TEXT__, escaped(cvt::text(text))},
                                       {kCvtButtonShapeTemplate__BUTTON__LINK__ID__, escaped(str(rId))}}));
}

// Makes the box for links, as large as the layout's second body placeholder and directly below it:
// with y = 1000000 and a height of 3000000 the box starts at 4000000. The caller fills it and adds
// it to the slide.
XMLElement* qx_PPTXML_export::powerPoint_createHyperlinkTextBox(XMLDocument* slide) {
    const std::string snippet = _snippet("PPTAttachedLink.xml");
    if (snippet.empty())
        return nullptr;
    XMLDocument* layout = powerPoint_SlideLayoutForDocument(slide);
    const pptx_rect frame =
        layout ? powerPoint_ShapeRect(powerPoint_SlideLayoutShapeByType(layout, "body", 2)) : pptx_rect{};
    return parseElement(fill(snippet, {{"__TEXT_SHAPE__ID__", std::to_string(_packager->nextShapeId())},
                                       {kCvtPictureShapeTemplate__CX__EXT__, number(frame.cx)},
                                       {kCvtPictureShapeTemplate__CY__EXT__, number(frame.cy)},
                                       {kCvtPictureShapeTemplate__X__OFF__, number(frame.x)},
                                       {kCvtPictureShapeTemplate__Y__OFF__, number(frame.y + frame.cy)}}));
}

// Makes a paragraph that opens an external address. The action attribute is written for subtypes 1
// and 2; for others its placeholder is replaced by nothing and the hyperlink is followed as a
// normal address.
XMLElement* qx_PPTXML_export::powerPoint_createHyperlinkParagraphWithTarget(XMLDocument* slide, cl_string text,
                                                                            cl_string address, int subtype) {
    const std::string snippet = _snippet("PPTLinkTextBoxItem.xml");
    if (snippet.empty())
        return nullptr;
    CLString* rId = _packager->addRelationshipDocumentTargetMode("hyperlink", slide, address, "External");
    return parseElement(fill(
        snippet, {{"__LINK__ID__", escaped(str(rId))},
                  {"__LINK__TEXT__", escaped(cvt::text(text))},
                  {"__ACTION__ATTRIBUTE__", subtype == 1 || subtype == 2 ? "action=\"ppaction://hlinkfile\"" : ""}}));
}

// Makes a paragraph that jumps to another slide. The jump needs both parts: an internal
// relationship of type "slide" and the hlinksldjump action. partName is relative to the folder of
// the slide.
XMLElement* qx_PPTXML_export::powerPoint_createInternalHyperlinkParagraphWithTarget(XMLDocument* slide,
                                                                                    cl_string partName,
                                                                                    cl_string text) {
    const std::string snippet = _snippet("PPTLinkTextBoxItem.xml");
    if (snippet.empty())
        return nullptr;
    CLString* rId = _packager->addRelationshipDocumentTargetMode("slide", slide, partName, "Internal");
    return parseElement(fill(snippet, {{"__LINK__ID__", escaped(str(rId))},
                                       {"__LINK__TEXT__", escaped(cvt::text(text))},
                                       {"__ACTION__ATTRIBUTE__", "action=\"ppaction://hlinksldjump\""}}));
}

// Writes the file to the output folder and returns its file URL, or null if writing failed. The
// callers make sure that _outputResources is set. The path comes from availablePath and not
// straight from the name, so the file may end up under another name than the one asked for.
CLString* qx_PPTXML_export::_copyToOutputFolder(CLFileWrapper* file, cl_string name) {
    const std::string path = availablePath(str(_outputResources), lastComponent(cvt::text(name)));
    if (!file->writeToFileAtomicallyUpdateFilenames(path.c_str(), true, false))
        return nullptr;
    return clstr("file://" + path);
}

// Turns a reference into the address of a hyperlink, depending on where its target is. Null means
// that the location has no address, and callers then leave the link out.
CLString* qx_PPTXML_export::hyperlinkWithReferenceNode(XMLElement* element) {
    qx_reference reference(element);
    const std::string target = str(reference.target());
    switch (reference.location()) {
    case 1:
        return clstr(target.starts_with("file://") ? target : "file://" + target.substr(5));
    case 2:
    case 3:
        return clstr(target);
    // The file is taken out of the document and copied next to the output, because a hyperlink
    // cannot point into the source document. If that fails, a warning is recorded and the original
    // target is used, so the link text at least remains visible.
    case 4: {
        CLFileWrapper* file = cvt::packedFile(_document->fileWrapper(), target.c_str());
        if (file && _outputResources) {
            if (CLString* copy = _copyToOutputFolder(file, target.substr(6).c_str()))
                return copy;
        }
        _converter->addWarning("p: could not convert hyper link to embedded resource '%s'", target.c_str());
        return clstr(target);
    }
    // Works like the case above, except that the converter is asked for the file and the prefix to
    // remove has four characters instead of six.
    case 5: {
        CLFileWrapper* file = _converter->askMissingImage(target.c_str(), "image/png", 200, 200);
        if (file && _outputResources) {
            if (CLString* copy = _copyToOutputFolder(file, target.substr(4).c_str()))
                return copy;
        }
        _converter->addWarning("p: could not convert hyper link to media library '%s'", target.c_str());
        return clstr(target);
    }
    default:
        return nullptr;
    }
}

// Sorts the branch's picture and attachments into the three lists according to the export options.
// Any list may be null, in which case its entries are dropped. Apart from the branch picture,
// nothing is checked here for being included in the export; _linkBox does this for its links.
void qx_PPTXML_export::attachmentsForBranch(qx_branch branch, CLMutableArray* images, CLMutableArray* videos,
                                            CLMutableArray* links) {
    XMLElement* picture = branch.picture();
    if (option("powerpoint-branch-pictures") == 1 && picture && qx_reference(picture).includeInExport()) {
        // This writes to the document's own element, so that an untyped branch picture is treated
        // as a picture later on.
        if (!picture->stringValueForAttributeName("type"))
            cvt::setAttribute(picture, "picture", "type");
        if (links)
            links->addObject(picture);
    }
    CLArray* attachments = branch.attachments();
    for (size_t i = 0; attachments && i < attachments->count(); ++i) {
        auto* element = static_cast<XMLElement*>(attachments->objectAtIndex(i));
        qx_reference reference(element);
        // Buttons become shapes of their own in _footerGrid and would appear twice if they were
        // listed here.
        if (reference.isButton())
            continue;
        const std::string type = str(reference.type());
        CLMutableArray* list = nullptr;
        if (type == "folder" || type == "file" || type == "web" || type == "mail")
            list = option("powerpoint-attached-hypelink") ? links : nullptr;
        else if (type == "text")
            list = option("powerpoint-attached-text_as_hypelink") ? links : nullptr;
        else if (type == "sound")
            list = option("powerpoint-attached-sound_as_hypelink") ? links : nullptr;
        else if (type == "flash")
            list = option("powerpoint-attached-flash_as_hypelink") ? links : nullptr;
        else if (type == "picture")
            list = option("powerpoint-attached-image_as_hypelink")   ? links
                   : option("powerpoint-attached-image_in_document") ? images
                                                                     : nullptr;
        else if (type == "video")
            list = option("powerpoint-attached-video_in_document")   ? videos
                   : option("powerpoint-attached-video_as_hypelink") ? links
                                                                     : nullptr;
        if (list)
            list->addObject(element);
    }
}

// Follows the slide's slideLayout relationship to the layout document. The target is relative to
// the slide, so "../slideLayouts/slideLayout2.xml" seen from "ppt/slides" leads to
// "ppt/slideLayouts/slideLayout2.xml". Null if the slide has no path or no such relationship.
XMLDocument* qx_PPTXML_export::powerPoint_SlideLayoutForDocument(XMLDocument* slide) {
    CLArray* relationships = _packager->relationshipForDocumentWithType(slide, "slideLayout");
    CLString* path = _packager->pathForDocument(slide);
    if (!relationships || !path)
        return nullptr;
    CLString* target = QXOfficeXMLPackager::targetOfRelationship(static_cast<XMLElement*>(relationships->lastObject()));
    if (!target)
        return nullptr;
    return _packager->documentAtPath(resolvePath(folderOf(str(path)), str(target)).c_str());
}

// Finds the layout placeholder with this type and idx; both have to match, and idx is compared as
// decimal text. If several match, the last one is returned, and null if none does. Just the direct
// children of the shape tree are searched, not shapes within groups.
XMLElement* qx_PPTXML_export::powerPoint_SlideLayoutShapeByType(XMLDocument* layout, cl_string type, uint32_t index) {
    CL_PARAMETER_ASSERT(layout, "part");
    // Compared in code, so no text of a part enters the query.
    CLArray* shapes = nodes(layout, "/p:sldLayout/p:cSld/p:spTree/p:sp");
    XMLElement* found = nullptr;
    for (size_t i = 0; i < shapes->count(); ++i) {
        auto* shape = static_cast<XMLElement*>(shapes->objectAtIndex(i));
        auto* ph = static_cast<XMLElement*>(last(shape, "p:nvSpPr/p:nvPr/p:ph"));
        if (ph && str(ph->stringValueForAttributeName("type")) == cvt::text(type) &&
            str(ph->stringValueForAttributeName("idx")) == std::to_string(index))
            found = shape;
    }
    return found;
}

// Reads position and size in EMU. The rectangle is complete or all zero: one missing element or
// attribute gives zeros, which _fitted recognises by the zero width. The floats hold whole numbers
// exactly up to 16777216, which is more than the 12192000 EMU of a widescreen slide.
pptx_rect qx_PPTXML_export::powerPoint_ShapeRect(XMLElement* shape) {
    auto* off = static_cast<XMLElement*>(last(shape, "p:spPr/a:xfrm/a:off"));
    auto* ext = static_cast<XMLElement*>(last(shape, "p:spPr/a:xfrm/a:ext"));
    if (!off || !ext)
        return {};
    CLString* values[] = {off->stringValueForAttributeName("x"), off->stringValueForAttributeName("y"),
                          ext->stringValueForAttributeName("cx"), ext->stringValueForAttributeName("cy")};
    for (CLString* value : values) {
        if (!value)
            return {};
    }
    return {std::strtof(values[0]->UTF8String(), nullptr), std::strtof(values[1]->UTF8String(), nullptr),
            std::strtof(values[2]->UTF8String(), nullptr), std::strtof(values[3]->UTF8String(), nullptr)};
}

// Sets position and size, creating the transform if the shape has none and overwriting its values
// otherwise. A null shape or one without spPr is ignored, which Grid::place relies on. Fractions
// of an EMU are cut off.
void qx_PPTXML_export::setPowerPoint_ShapeRect(XMLElement* shape, pptx_rect rect) {
    XMLElement* spPr = shape ? shape->firstElementForName("p:spPr") : nullptr;
    if (!spPr)
        return;
    auto child = [](XMLElement* parent, const char* name, bool first) {
        XMLElement* found = parent->firstElementForName(name);
        if (!found) {
            found = parseElement("<" + std::string(name) + namespaceDeclarations() + "/>");
            // The transform leads the shape properties.
            if (first)
                parent->insertChildAtIndex(found, 0);
            else
                parent->addChild(found);
            // Looked up again so that the values are set on the element that is now in the tree.
            found = parent->firstElementForName(name);
        }
        return found;
    };
    XMLElement* xfrm = child(spPr, "a:xfrm", true);
    // The offset is put first and the extent is appended, because the schema wants a:off before
    // a:ext.
    XMLElement* off = child(xfrm, "a:off", true);
    XMLElement* ext = child(xfrm, "a:ext", false);
    cvt::setAttribute(off, number(rect.x).c_str(), "x");
    cvt::setAttribute(off, number(rect.y).c_str(), "y");
    cvt::setAttribute(ext, number(rect.cx).c_str(), "cx");
    cvt::setAttribute(ext, number(rect.cy).c_str(), "cy");
}

// The shape must not have a parent yet, as the tree takes it in as it is. It is appended at the
// end and so is drawn above the earlier shapes. In a slide without a shape tree nothing is added.
void qx_PPTXML_export::powerPoint_addShape(XMLDocument* slide, XMLElement* shape) {
    CL_PARAMETER_ASSERT(slide && shape && !shape->parent(), "part && shape && !shape->parent()");
    if (auto* tree = static_cast<XMLElement*>(last(slide, "//p:cSld/p:spTree")))
        tree->addChild(shape);
}
