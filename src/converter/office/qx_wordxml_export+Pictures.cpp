/*
 * Puts images into the Word package and builds the runs that show them. addPicture() is the shared
 * path: it gets the file from the converter's property cache or from locateImage(), works out a
 * size, stores the bytes under word/media, registers type and relationship, and returns a run that
 * the caller has to insert. A null result means that no media part was added. The counters
 * _nextMediaNumber and _nextDrawingId advance with every stored picture and keep names and ids
 * distinct.
 */
#include "converter/CVTUtilities.h"
#include "converter/MMDocument.h"
#include "converter/QXConverter.h"
#include "converter/office/OfficeXMLSupport.h"
#include "converter/office/QXWordXMLPackager.h"
#include "converter/office/WordprocessingML.h"
#include "converter/office/qx_wordxml_export.h"
#include "converter/qx_branch.h"
#include "converter/qx_reference.h"
#include "core/CLArray.h"
#include "core/CLData.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLMutableString.h"
#include "core/CLString.h"
#include "core/CLZipFileWrapper.h"
#include "core/HSImageUtility.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::string emu(double value) {
    // Rounds to a whole number and writes it without an exponent or decimals, as the extent
    // attributes need an integer.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0lf", value);
    return buffer;
}

// True when the package's content types have a default for the extension.
bool hasDefault(QXWordXMLPackager* packager, const std::string& extension) {
    XMLDocument* types = packager->documentAtPath("/[Content_Types].xml");
    // Extensions are compared without regard to case, so a default for PNG also serves png.
    // Override entries do not count, since they apply to single parts.
    for (XMLElement* entry : office::children(types ? types->rootElement() : nullptr))
        if (office::named(entry, "Default") &&
            office::lowercase(office::attribute(entry, "Extension")) == office::lowercase(extension))
            return true;
    return false;
}

} // namespace

// Sources in order of preference: a file in the document, the converter's answer for a missing
// image, then, for the preview address only, the preview stored in the package.
CLFileWrapper* qx_wordxml_export::locateImage(cl_string uri, int width, int height) {
    if (CLFileWrapper* file = _document->lookupFile(uri))
        return file;
    if (CLFileWrapper* file = _converter->askMissingImage(uri, "image/png", width, height))
        return file;
    if (cvt::startsWith(uri, "qxcvt://MindMapPreview/")) {
        CLFileWrapper* package = _document->fileWrapper();
        if (CLFileWrapper* preview = package ? package->lookupFileWrapperAtPath("preview") : nullptr) {
            // The stored name has no extension, and addPicture() falls back to the file name when
            // the metadata holds no mime type.
            preview->setFilename("preview.jpg");
            return preview;
        }
        return package ? package->lookupFileWrapperAtPath("preview.png") : nullptr;
    }
    return nullptr;
}

XMLElement* qx_wordxml_export::addPicture(cl_string key, cl_string title, cl_string uri, int width, int height,
                                          int extentWidth, int extentHeight) {
    if (cvt::isEmpty(key) && cvt::isEmpty(uri))
        return nullptr;
    // The key identifies the picture across calls; without one the uri takes its place. A later
    // call with the same key skips the search but still writes its own media file.
    std::string cacheKey = cvt::isEmpty(key) ? cvt::text(uri) : cvt::text(key);
    CLFileWrapper* file = _converter->propertyFile(cacheKey);
    if (!file) {
        file = locateImage(uri, width, height);
        if (!file)
            return nullptr;
        _converter->setPropertyFile(cacheKey, file);
    }
    CLData* data = file->regularFileContents();
    if (!data)
        return nullptr;
    // The subtype of the mime type serves as the extension, so image/png gives png. The file name
    // is asked only if that is empty.
    std::string ext = office::lastComponent(office::str(file->metadataString("mimetype")));
    if (ext.empty())
        ext = office::extension(office::str(file->filename() ? file->filename() : file->preferredFilename()));
    double w = file->metadataInt("image.width", width);
    double h = file->metadataInt("image.height", height);
    // The requested box doubles as the default for absent metadata, so equality here usually means
    // that the real size is unknown and has to be read from the image data.
    if (w == width && h == height) {
        unsigned long pixelsWide = 0, pixelsHigh = 0;
        CLString* mime = HSImageUtility::mimeTypeAndImageInfo(data, &pixelsWide, &pixelsHigh, nullptr, nullptr);
        if (mime && pixelsWide && pixelsHigh) {
            // The picture keeps its aspect ratio and fits the requested box.
            float scale = std::min(static_cast<float>(width) / pixelsWide, static_cast<float>(height) / pixelsHigh);
            // An image of 400 by 200 pixels in a 100 by 100 box has the scale min(0.25, 0.5) =
            // 0.25 and becomes 100 by 50. Rounding up keeps a very thin image at least one pixel
            // high.
            w = std::ceil(static_cast<float>(pixelsWide) * scale);
            h = std::ceil(static_cast<float>(pixelsHigh) * scale);
            std::string recognised = office::lastComponent(office::str(mime));
            // The type found in the data overrides the declared one, so that the part's extension
            // matches its content.
            if (!recognised.empty() && recognised != ext)
                ext = recognised;
        }
    }
    if (ext.empty())
        ext = "bin";
    char name[64];
    std::snprintf(name, sizeof name, "pic%05d.%s", _nextMediaNumber, office::safeFileName(ext, "bin").c_str());
    // Used again below as the id of the picture properties; wp:docPr takes its id from the
    // separate drawing counter.
    int mediaNumber = _nextMediaNumber++;
    CLFileWrapper* media = _packager->fileWrapper()->lookupFileWrapperAtPath("word/media");
    if (!media)
        media = _packager->fileWrapper()->addDirectoryWrapperAtPath("word/media");
    media->addRegularFileWithContentsPreferredFilename(data, name);
    // Comes after the data has been handed to the media folder, as the last use of the source file
    // here.
    if (auto* zipped = dynamic_cast<CLZipFileWrapper*>(file))
        zipped->resetCachedContents();
    // Every media part has a content type.
    if (!hasDefault(_packager, ext)) {
        CLString* type = HSImageUtility::mimeTypeForType(HSImageUtility::typeForExtension(ext));
        _packager->addExtensionContentType(
            ext, type && type->length() ? type : CLString::stringWithUTF8String("application/octet-stream"));
    }
    std::string drawingId = std::to_string(_nextDrawingId++);
    std::string cx, cy;
    // The extents select one of three modes. No width means 9525 EMU per pixel, so 100 by 50
    // pixels give 952500 by 476250. Width and height both positive are taken as they are.
    // Otherwise the width is fixed, the height follows the aspect ratio, and a negative height is
    // an upper limit.
    if (extentWidth <= 0) {
        cx = emu(static_cast<float>(w) * 9525.0f);
        cy = emu(static_cast<float>(h) * 9525.0f);
    } else if (extentHeight > 0) {
        cx = std::to_string(extentWidth);
        cy = std::to_string(extentHeight);
    } else {
        long height0 = static_cast<long>(static_cast<float>(h) / static_cast<float>(w) * extentWidth);
        long limit = -static_cast<long>(extentHeight);
        // With width 6120000 and height -7200000, an 800 by 800 image gives 6120000 by 6120000. A
        // 400 by 800 image would be 12240000 high, so the height is cut to 7200000 and the width
        // becomes 3600000. A height of 0 sets no limit.
        if (extentHeight < 0 && height0 > limit) {
            cy = std::to_string(limit);
            cx = std::to_string(static_cast<long>(static_cast<float>(w) / static_cast<float>(h) * limit));
        } else {
            cx = std::to_string(extentWidth);
            cy = std::to_string(height0);
        }
    }
    // The target is relative to the folder of the main part, so it lacks the word/ that the media
    // path above has.
    CLString* rid =
        _packager->addRelationshipDocumentTargetMode("image", _main, std::string("media/") + name, "Internal");
    std::string text = cvt::text(title);
    XMLElement* pic =
        elems("pic:pic",
              {elems("pic:nvPicPr",
                     {elem("pic:cNvPr", "id", std::to_string(mediaNumber), "name", name, "descr", text, "title", text),
                      elems("pic:cNvPicPr", {elem("a:picLocks", "noChangeAspect", "1", "noChangeArrowheads", "1")})}),
               elems("pic:blipFill", {elem("a:blip", "r:embed", rid, "cstate", "print"), elem("a:srcRect"),
                                      elems("a:stretch", {elem("a:fillRect")})}),
               elems("pic:spPr", "bwMode", "auto",
                     {elems("a:xfrm", {elem("a:off", "x", "0", "y", "0"), elem("a:ext", "cx", cx, "cy", cy)}),
                      elems("a:prstGeom", "prst", "rect", {elem("a:avLst")}), elem("a:noFill"),
                      elems("a:ln", {elem("a:noFill")})})});
    XMLElement* inlined = elem("wp:inline", "distT", "0", "distB", "0", "distL", "0");
    cvt::setAttribute(inlined, "0", "distR");
    elems(inlined, {elem("wp:extent", "cx", cx, "cy", cy),
                    elem("wp:docPr", "id", drawingId, "name", name, "descr", text, "title", text),
                    elems("wp:cNvGraphicFramePr", {elem("a:graphicFrameLocks", "noChangeAspect", "1")}),
                    elems("a:graphic", {elems("a:graphicData", "uri",
                                              "http://schemas.openxmlformats.org/drawingml/2006/picture", {pic})})});
    XMLElement* run = w_r(nullptr, {elem("w:noProof"), elem("w:lang", "w:val", "en-US")});
    run->addChild(elems("w:drawing", {inlined}));
    return run;
}

void qx_wordxml_export::addMindMapImage() {
    XMLElement* run =
        addPicture("MindMapImage", "MindMap Preview", "qxcvt://MindMapPreview/", 800, 800, 6120000, -7200000);
    if (!run)
        return;
    QXOfficeBookmark bookmark("_ZV3XX");
    bookmark += std::stoi(bookmarkId(bookmark));
    // Bookmark start and end are inserted as siblings around the paragraph and not inside it, so
    // their order relative to the middle insert matters.
    insert(bookmarkStart(bookmark));
    insert(elems(w_p(), {run}));
    insert(bookmarkEnd(bookmark));
}

void qx_wordxml_export::exportBranchImage(XMLElement* element) {
    XMLElement* picture = qx_branch(element).picture();
    if (!picture)
        return;
    qx_reference item(picture);
    // The uid is both the cache key and the handle for the citations, so a picture without one is
    // left out.
    if (!item.includeInExport() || office::str(item.uid()).empty())
        return;
    guarded("w: could not export picture of branch '%s'", office::str(qx_branch(element).title()), [&]() {
        XMLElement* run = addPicture(item.uid(), item.title(), item.target(), 100, 100, 0, 0);
        if (!run)
            return;
        QXOfficeBookmark bookmark("_ZV3BP");
        bookmark += 100;
        bookmark += 100;
        bookmark += std::stoi(bookmarkId(bookmark));
        insert(elems(w_p(), {bookmarkStart(bookmark), run, bookmarkEnd(bookmark)}));
        addCitation(item.uid());
    });
}

void qx_wordxml_export::exportBranchIcons(XMLElement* element, XMLElement* paragraph) {
    CLArray* icons = qx_branch(element).icons();
    if (!icons || icons->count() == 0)
        return;
    // Separates the icons from the text already in the paragraph. It is added once, before the
    // first icon.
    paragraph->addChild(w_r(" "));
    for (size_t i = 0; i < icons->count(); ++i) {
        std::string icon = office::str(static_cast<CLString*>(icons->objectAtIndex(i)));
        std::string key, uri;
        if (XMLElement* item = _document->iconItemWithId(icon)) {
            if (!office::hasAttribute(item, "title") || !office::hasAttribute(item, "target"))
                continue;
            key = office::attribute(item, "title");
            uri = office::attribute(item, "target");
        } else {
            key = uri = "qxcvt://BranchIcons/" + icon;
        }
        XMLElement* run = nullptr;
        guarded("w: could not export icon of branch '%s'", office::str(qx_branch(element).title()),
                [&]() { run = addPicture(key, icon, uri, 16, 16, 0, 0); });
        if (!run)
            continue;
        QXOfficeBookmark bookmark("_ZV3BI");
        bookmark += icon;
        bookmark += std::stoi(bookmarkId(bookmark));
        // Appends to the caller's paragraph in place of calling insert(), so the icons stay on the
        // same line as the text before them.
        elems(paragraph, {bookmarkStart(bookmark), run, bookmarkEnd(bookmark)});
    }
}
