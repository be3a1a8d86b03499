/*
 * Turns an open native mind-map document into an output package: perform() empties the template of
 * its sample branches, fills in document-level data, then walks the branch tree and finally
 * commits everything. exportBranchContentToBranch does the work for one branch and calls itself
 * for the children, handing pictures, icons, notes, connections and attachments to the helper for
 * each kind. Those helpers read from the shared _document, write through the shared _packager, and
 * put binary content either in the package or, for pictures, in an output folder when one can be
 * used. Styles are matched by branch or item identifier, so identifiers have to be carried over
 * consistently. _basePath must be set before a helper runs, because relative paths are computed
 * against it.
 */
#include "converter/zvdx/zv3_export.h"

#include "converter/CVTUtilities.h"
#include "converter/MMDocument.h"
#include "converter/QXConverter.h"
#include "converter/qx_branch.h"
#include "converter/qx_reference.h"
#include "converter/qx_style.h"
#include "converter/zvdx/ZV3Layouts.h"
#include "converter/zvdx/ZV3NoteText.h"
#include "converter/zvdx/ZV3Packager.h"
#include "converter/zvdx/ZV3Support.h"
#include "converter/zvdx/zv3_branch.h"
#include "core/CLData.h"
#include "core/CLException.h"
#include "core/CLFileManager.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLString.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

#include <cstdio>
#include <string>

using namespace zv3support;

namespace {

// The title a native element holds, or null: labels that are missing stay missing.
CLString* storedTitle(XMLElement* element) {
    // The child element wins over the attribute of the same name, so an element that carries both
    // yields the child's text.
    if (CLString* text = qx_node::childText(element, "title"))
        return text;
    return element->stringValueForAttributeName("title");
}

// Maps a native picture position code to the package's code: 4 becomes "1", 8 becomes "16" and 12
// becomes "32". A null position or another value, such as 5, gives "0".
CLString* qxpos2zvpos(CLString* position) {
    const int value = position ? position->intValue() : 0;
    const unsigned result = value == 4 ? 1 : value == 8 ? 16 : value == 12 ? 32 : 0;
    return CLString::stringWithFormat("%u", result);
}

} // namespace

void zv3_export::perform() {
    _packager->preloadStyles();
    _document->preloadStyles();
    _main = _packager->documentAtPath("PlexmoraData");
    CL_PARAMETER_ASSERT(_main, "document");
    // Picture and attachment helpers derive relative paths from this location, so it has to be
    // resolved before branches or floating items are exported.
    _basePath = absolutePath(_converter->outputFilePath());
    CL_PARAMETER_ASSERT(_basePath, "basepath");
    // May stay null. _placeFile tests for that and then embeds pictures in the package instead of
    // writing them to a folder.
    _outputResources = absolutePath(_converter->propertyString(qxcvt::OutputResourcesFilePath));

    XMLElement* documentElement = _packager->documentElement();
    // The template's own branches are removed first so that the result holds just the exported
    // ones. The loop walks by index while detaching, so it relies on the array being separate from
    // the live child list.
    CLArray* templateBranches = zv3_node::elementsAtPath(documentElement, "docnode/subbranches.list/branch");
    for (size_t i = 0; i < templateBranches->count(); ++i)
        static_cast<XMLElement*>(templateBranches->objectAtIndex(i))->detach();
    // Each export carries its own document's identifier, so two exports never share one.
    CLString* uid = _document->documentUID();
    // An existing identifier is converted with UUID2GUID, and a new one is made only when the
    // document has none.
    _packager->setDocumentUID(cvt::isEmpty(uid) ? newOId() : UUID2GUID(uid));
    setDocumentCalendar(_document->calendar());

    CLArray* roots = _document->rootBranches();
    CL_PARAMETER_ASSERT(roots, "branches");
    // A document without root branches aborts the export here by exception, before content is
    // copied and well before commitAllDocuments() runs.
    if (roots->count() == 0)
        CLException::raiseFormat(QXConverterException, "Could not find any root branch in document");

    CLFileWrapper* native = _document->fileWrapper();
    // The preview may be stored with or without an extension; the name without one is tried first.
    CLFileWrapper* preview = native->lookupFilename("preview");
    if (!preview)
        preview = native->lookupFilename("preview.png");
    if (CLFileWrapper* copy = copyOf(preview, "preview.png")) {
        CLFileWrapper* package = _packager->fileWrapper();
        // An entry already present under this name is taken out before the copy is added, so the
        // package does not keep the template's preview beside the new one.
        if (CLFileWrapper* old = package->lookupFilename("preview.png"))
            package->removeFileWrapper(old);
        package->addFileWrapper(copy);
    }

    _packager->setDocumentAuthor(_document->documentAuthor());
    _packager->setDocumentCategory(_document->documentCategory());
    _packager->setDocumentComments(_document->documentComments());
    _packager->setDocumentCompany(_document->documentCompany());
    _packager->setDocumentKeywords(_document->documentKeywords());
    _packager->setDocumentManager(_document->documentManager());
    _packager->setDocumentSubject(_document->documentSubject());
    _packager->setDocumentTitle(_document->documentTitle());
    exportStyles();

    XMLElement* docNode = zv3_node::firstChild(documentElement, "docnode");
    CLArray* pictures = _document->floatingPictures();
    CLArray* comments = _document->floatingComments();
    // The document node is required only when there are floating items to hang on it. Without them
    // a missing node is tolerated, since documentNode is then not used.
    if (pictures->count() || comments->count())
        CL_PARAMETER_ASSERT(docNode, "doc_node");
    zv3_branch documentNode(docNode);
    if (pictures->count())
        exportFloatingPictures(pictures, documentNode);
    if (comments->count())
        exportFloatingComments(comments, documentNode);

    for (size_t i = 0; i < roots->count(); ++i) {
        qx_branch source(static_cast<XMLElement*>(roots->objectAtIndex(i)));
        CLString* branchUid = source.uid();
        // A root without an identifier gets a fresh one so that the package branch can still be
        // created. source.uid() itself is not changed, so style lookups by identifier are skipped
        // for such a root.
        if (!branchUid)
            branchUid = CLString::bracketedUUID();
        CLString* title = storedTitle(source.obj());
        // An untitled branch is created with an empty string, not with null.
        zv3_branch target(
            _packager->addRootBranchWithTitleUUID(title ? title : CLString::string(), UUID2GUID(branchUid)));
        exportBranchContentToBranch(source, target);
    }

    exportTaskResources();
    exportProject();
    // __MACOSX is the folder that macOS archiving adds for its metadata; it has no place in the
    // result.
    if (CLFileWrapper* mac = _packager->fileWrapper()->lookupFilename("__MACOSX"))
        _packager->fileWrapper()->removeFileWrapper(mac);
    exportBaseStyle();
    exportUserSettings();
    exportBibliography();
    exportLegend();
    // Has to stay last, after the steps above have made their changes to the package's documents.
    _packager->commitAllDocuments();
}

// Copies one branch's content, then its subbranches depth first, then its own styles. The target
// branch must already exist, because its identifier keys the style nodes written here.
void zv3_export::exportBranchContentToBranch(qx_branch& source, zv3_branch& target) {
    // Only exclusion is written; an included branch is left at the target's default. The other
    // export helpers follow the same pattern.
    if (!source.includeInExport())
        target.setIncludeInExport(false);
    if (CLString* comment = source.comment())
        target.setComment(comment);
    CLArray* comments = source.floatingComments();
    if (comments->count())
        exportFloatingComments(comments, target);
    CLArray* pictures = source.floatingPictures();
    if (pictures->count())
        exportFloatingPictures(pictures, target);
    if (XMLElement* picture = source.picture()) {
        XMLElement* made = exportBranchPicture(picture, target);
        // The picture's size lives in the style of the picture element, not in that of the branch,
        // so the lookup uses picture here and source.obj() in the loop below.
        XMLElement* sharedElement = _document->styleForBranchCreatesIfNeeded(picture, "shared.styles", false);
        qx_style shared(sharedElement);
        CLString* size = sharedElement ? shared.stringValueForStyleAttributeName("picture.size") : nullptr;
        int width = 0, height = 0;
        // Both numbers must parse as integers in braces. "{120, 80}" gives width 120 and height
        // 80, while "{120.5, 80}" stops after the first number, makes sscanf return 1 and leaves
        // the size unset.
        if (made && size && std::sscanf(cvt::text(size), "{%d, %d}", &width, &height) == 2) {
            zv3_node style(
                _packager->styleNodeForUIDAndLayoutCreatesIfNeeded(zv3_node(made).uid(), "common.styles", true));
            style.setPropertyValue("branchpicture.width", CLString::stringWithFormat("%d", width));
            style.setPropertyValue("branchpicture.height", CLString::stringWithFormat("%d", height));
        }
        // Each sheet that defines a position writes the same property on the same common.styles
        // node, in list order, so document.styles is written last. This runs even if the picture
        // itself could not be placed, because it depends only on the branch having one.
        for (const char* sheet : {"mindmap.styles", "leftright.styles", "rightleft.style", "topdown.styles",
                                  "outline.styles", "document.styles"}) {
            XMLElement* styleElement = _document->styleForBranchCreatesIfNeeded(source.obj(), sheet, false);
            qx_style style(styleElement);
            CLString* position = styleElement ? style.picturePosition() : nullptr;
            if (!position)
                continue;
            zv3_node into(_packager->styleNodeForUIDAndLayoutCreatesIfNeeded(target.uid(), "common.styles", true));
            into.setPropertyValue("branch.layout.picture.pos", qxpos2zvpos(position));
        }
    }
    CLArray* icons = source.icons();
    if (icons->count())
        exportIcons(icons, target);
    CLArray* notes = source.textNotes();
    if (notes->count())
        exportTextNotes(notes, target);
    CLArray* connections = source.connections();
    if (connections->count())
        exportConnections(connections, target);
    CLArray* attachments = source.attachments();
    if (attachments->count())
        exportAttachments(attachments, target);
    exportTask(source, target);
    exportBranchDates(source, target);

    CLArray* children = source.subbranches();
    for (size_t i = 0; i < children->count(); ++i) {
        qx_branch child(static_cast<XMLElement*>(children->objectAtIndex(i)));
        CLString* title = storedTitle(child.obj());
        // The child's identifier goes through the same UUID2GUID conversion that exportConnections
        // applies to its targets; the two must stay in step or connections would point at
        // identifiers that no branch has.
        zv3_branch made(target.addBranchWithTitleUUID(title ? title : CLString::string(), UUID2GUID(child.uid())));
        exportBranchContentToBranch(child, made);
    }

    // The collapsed flag moves from the native document sheet to the package's user.styles, and
    // its value changes from "1" to "-1". Other values write nothing.
    XMLElement* documentElement = _document->styleForBranchCreatesIfNeeded(source.obj(), "document.styles", false);
    qx_style document(documentElement);
    CLString* collapsed = documentElement ? document.stringValueForStyleAttributeName("branch.collapsed") : nullptr;
    if (collapsed && collapsed->isEqualToString("1")) {
        zv3_node user(_packager->styleNodeForUIDAndLayoutCreatesIfNeeded(target.uid(), "user.styles", true));
        user.setPropertyValue("branch.collapsed", "-1");
    }
    // The remaining styles are found by identifier, so a branch without one ends here. The
    // subbranch loop has to stay above this return, or the children of such a branch would be
    // lost.
    CLString* uid = source.uid();
    if (!uid)
        return;
    // Native and Package are parallel tables: the same row names a layout's sheet on both sides,
    // so an entry added to one needs its partner at the same index in the other. Layouts without a
    // native style are skipped, and no package style node is created for them.
    for (size_t row = 0; row < zv3layouts::Count; ++row) {
        XMLElement* styleElement =
            _document->styleNodeForUIDAndLayoutCreatesIfNeeded(uid, zv3layouts::Native[row], false);
        qx_style style(styleElement);
        if (!styleElement)
            continue;
        zv3_node into(_packager->styleNodeForUIDAndLayoutCreatesIfNeeded(target.uid(), zv3layouts::Package[row], true));
        exportStyleToStyle(style, into);
    }
    // Layout-independent styles go to common.styles, once for the branch and once for its text
    // element, which has an identifier and a style node of its own.
    XMLElement* sharedElement = _document->styleNodeForUIDAndLayoutCreatesIfNeeded(uid, "shared.styles", false);
    qx_style shared(sharedElement);
    if (sharedElement) {
        zv3_node into(_packager->styleNodeForUIDAndLayoutCreatesIfNeeded(target.uid(), "common.styles", true));
        exportStyleToStyle(shared, into);
        if (XMLElement* text = target.branchText()) {
            zv3_node title(
                _packager->styleNodeForUIDAndLayoutCreatesIfNeeded(zv3_node(text).uid(), "common.styles", true));
            exportStyleToStyle(shared, title);
        }
    }
}

// Stores a picture file in the output folder if possible, otherwise in the package, and reports
// where it went. The three output values are set only when the result is true. False means there
// was no file, no contents, or the package did not accept it.
bool zv3_export::_placeFile(CLFileWrapper* file, CLString** path, CLString** relativePath, bool* embedded) {
    if (!file || !file->regularFileContents())
        return false;
    CLString* name = file->filename() ? file->filename() : file->preferredFilename();
    if (!name)
        name = cl_string("picture").clString();
    bool directory = false;
    const bool exists =
        _outputResources && CLFileManager::defaultManager()->fileExistsAtPathIsDirectory(_outputResources, &directory);
    // The folder is used when it exists or can still be created. If a plain file occupies that
    // path, or the write below fails, control falls through to embedding.
    if (_outputResources && (!exists || directory)) {
        if (!exists)
            CLFileManager::defaultManager()->createDirectoryAtPathAttributes(_outputResources, nullptr);
        // Only the last path component is kept, so "images/a/star.png" is written as "star.png"
        // directly in the output folder.
        CLString* full = _outputResources->stringByAppendingPathComponent(name->lastPathComponent());
        CLFileWrapper* copy = copyOf(file, name->lastPathComponent());
        if (copy && copy->writeToFileAtomicallyUpdateFilenames(full, true, true)) {
            *path = full;
            *relativePath = full->relativePathWithLocation(_basePath);
            *embedded = false;
            return true;
        }
    }
    // The path handed back is taken from the stored wrapper and not from the requested name, so
    // the caller refers to the entry under the name the packager reports.
    CLFileWrapper* stored = _packager->addResource(copyOf(file, name->lastPathComponent()));
    if (!stored)
        return false;
    *path = stored->filename();
    *relativePath = (*path)->relativePathWithLocation(_basePath);
    *embedded = true;
    return true;
}

// Looks for an image in order of preference: the document itself, then the converter's hook for
// missing images, then the document preview for preview addresses. Null means not found, which
// _placeFile turns into false. Width and height are merely passed on to the hook; the callers here
// give 0 for both.
CLFileWrapper* zv3_export::locateImage(cl_string address, int width, int height) {
    if (cvt::isEmpty(address))
        return nullptr;
    if (CLFileWrapper* file = _document->lookupFile(address))
        return file;
    if (CLFileWrapper* file = _converter->askMissingImage(address, "image/png", width, height))
        return file;
    if (cvt::startsWith(address, "qxcvt://MindMapPreview/")) {
        CLFileWrapper* native = _document->fileWrapper();
        if (CLFileWrapper* preview = native->lookupFilename("preview"))
            return copyOf(preview, "preview.jpg");
        return native->lookupFilename("preview.png");
    }
    return nullptr;
}

XMLElement* zv3_export::exportBranchPicture(XMLElement* picture, zv3_branch& target) {
    qx_reference reference(picture);
    CLString* title = storedTitle(picture);
    CLString *path = nullptr, *relative = nullptr;
    bool embedded = false;
    // Without a usable file or relative path no element is created, and null tells the caller not
    // to write a size.
    if (!_placeFile(locateImage(reference.target(), 0, 0), &path, &relative, &embedded) || !relative)
        return nullptr;
    XMLElement* made = target.addBranchPicture(title ? title : CLString::string(), path, relative, embedded);
    if (!reference.includeInExport())
        zv3_node(made).setIncludeInExport(false);
    return made;
}

// Floating items keep no native position: each gets the same offset from its branch.
void zv3_export::_placeFloating(zv3_node& item) {
    // The element's own name forms the property prefix, which lets one helper serve both floating
    // comments and floating pictures.
    const std::string name = cvt::text(item.obj()->name());
    zv3_node style(_packager->styleNodeForUIDAndLayoutCreatesIfNeeded(item.uid(), _layout, true));
    style.setPropertyValue(name + ".parentoffsetx", "100");
    style.setPropertyValue(name + ".parentoffsety", "-40");
}

void zv3_export::exportFloatingComments(CLArray* comments, zv3_branch& target) {
    for (size_t i = 0; i < comments->count(); ++i) {
        qx_reference comment(static_cast<XMLElement*>(comments->objectAtIndex(i)));
        zv3_node made(target.addFloatingComment(comment.title()));
        if (!comment.includeInExport())
            made.setIncludeInExport(false);
        _placeFloating(made);
    }
}

void zv3_export::exportFloatingPictures(CLArray* pictures, zv3_branch& target) {
    for (size_t i = 0; i < pictures->count(); ++i) {
        qx_reference picture(static_cast<XMLElement*>(pictures->objectAtIndex(i)));
        CLString *path = nullptr, *relative = nullptr;
        bool embedded = false;
        // A picture that can't be found or stored is left out, and the loop goes on with the next
        // one.
        if (!_placeFile(locateImage(picture.target(), 0, 0), &path, &relative, &embedded) || !relative)
            continue;
        CLString* title = storedTitle(picture.obj());
        zv3_node made(target.addFloatingPicture(title ? title : CLString::string(), path, relative, embedded));
        if (!picture.includeInExport())
            made.setIncludeInExport(false);
        _placeFloating(made);
    }
}

// Collects the icon names into one list separated by semicolons and embeds the pictures of those
// the document defines itself. A name with no item or no file still enters the list, so it is kept
// on the branch without a registered picture.
void zv3_export::exportIcons(CLArray* names, zv3_branch& target) {
    std::string list;
    for (size_t i = 0; i < names->count(); ++i) {
        auto* name = dynamic_cast<CLString*>(names->objectAtIndex(i));
        if (!name)
            continue;
        XMLElement* item = _document->iconItemWithId(name);
        CLString* location = item ? item->stringValueForAttributeName("target") : nullptr;
        if (location) {
            CLString* label = storedTitle(item);
            if (!label)
                label = name;
            // "local:" is six characters long, so "local:icons/star.png" is stored as "star.png".
            // The lookup below still needs the full location.
            CLString* stored =
                cvt::startsWith(location, "local:") ? location->substringFromIndex(6)->lastPathComponent() : location;
            CLFileWrapper* file = _document->lookupFile(location);
            CLFileWrapper* embedded = file ? _packager->addResource(copyOf(file, stored)) : nullptr;
            if (embedded && embedded->filename())
                _packager->addIconItemPictureWithTitleFile(name, label, embedded->filename(), true);
        }
        // The separator goes in front of each name but the first: "a" and "b" become "a;b", with
        // no trailing semicolon.
        list += (list.empty() ? "" : ";") + std::string(cvt::text(name));
    }
    if (!list.empty())
        target.addIcon(list);
}

void zv3_export::exportConnections(CLArray* connections, zv3_branch& target) {
    for (size_t i = 0; i < connections->count(); ++i) {
        auto* element = static_cast<XMLElement*>(connections->objectAtIndex(i));
        qx_reference connection(element);
        CLString* to = element->stringValueForAttributeName("target");
        if (!to)
            continue;
        // Strips the seven characters of "branch:" so that the bare identifier can be converted
        // the way branch identifiers are.
        if (to->hasPrefix("branch:"))
            to = to->substringFromIndex(7);
        zv3_node made(target.addConnection(UUID2GUID(to), storedTitle(element)));
        if (!connection.includeInExport())
            made.setIncludeInExport(false);
        // The connection's own identifier is carried over unconverted, unlike branch identifiers,
        // and the package style is stored under that same raw value. Changing one without the
        // other would separate the connection from its style. A connection without an identifier
        // is still exported, but without style.
        CLString* uid = connection.uid();
        if (!uid)
            continue;
        made.setUid(uid);
        XMLElement* styleElement = _document->styleNodeForUIDAndLayoutCreatesIfNeeded(uid, "document.styles", false);
        qx_style style(styleElement);
        if (styleElement) {
            zv3_node into(_packager->styleNodeForUIDAndLayoutCreatesIfNeeded(uid, "common.styles", true));
            exportStyleToStyle(style, into);
        }
    }
}

void zv3_export::exportAttachments(CLArray* attachments, zv3_branch& target) {
    for (size_t i = 0; i < attachments->count(); ++i) {
        qx_reference attachment(static_cast<XMLElement*>(attachments->objectAtIndex(i)));
        CLString* title = storedTitle(attachment.obj());
        std::string address;
        // Double quotes are dropped from the address before the prefix tests, since a leading
        // quote would keep them from matching.
        for (const char* c = cvt::text(attachment.target()); *c; ++c) {
            if (*c != '"')
                address += *c;
        }
        const std::string type = cvt::text(attachment.type());
        const bool excluded = !attachment.includeInExport();
        // Web and mail targets become hyperlinks, recognised by the address prefix or, failing
        // that, by the stored type. The rest are handled as files below.
        if (address.starts_with("mailto") || address.starts_with("http://") || address.starts_with("https://") ||
            address.starts_with("ftp://") || type == "web" || type == "mail") {
            zv3_node link(target.addHyperlink(title ? cl_string(title) : cl_string(address), address));
            if (excluded)
                link.setIncludeInExport(false);
            if (attachment.isButton())
                link.setIsButton(true);
            continue;
        }
        if (address.starts_with("file://"))
            address = address.substr(7);
        else if (address.starts_with("file:"))
            address = address.substr(5);
        CLString *path = nullptr, *relative = nullptr;
        bool embedded = false;
        // Only "local:" addresses refer to files inside the native document, and just those are
        // embedded.
        CLFileWrapper* file = address.starts_with("local:") ? _document->lookupFile(address) : nullptr;
        if (file) {
            CLString* name = file->filename() ? file->filename() : cl_string(address.substr(6)).clString();
            CLFileWrapper* stored = _packager->addResource(copyOf(file, name->lastPathComponent()));
            path = stored ? stored->filename() : nullptr;
            embedded = path != nullptr;
        }
        // Reached for external files and for local ones that were not found or stored. The address
        // itself then serves as the path of a link that is not embedded.
        if (!path) {
            path = CLString::stringWithUTF8String(address.c_str());
            embedded = false;
        }
        relative = path->relativePathWithLocation(_basePath);
        zv3_node made(target.addAttachment(title, path, relative, embedded));
        if (excluded)
            made.setIncludeInExport(false);
    }
}

// Exports each locally stored note as one text stream in the package, preferring RTF and using
// HTML only if no RTF contents are found. Notes whose target does not start with "local:" are
// skipped.
void zv3_export::exportTextNotes(CLArray* notes, zv3_branch& target) {
    CLFileWrapper* native = _document->fileWrapper();
    CLFileWrapper* package = _packager->fileWrapper();
    for (size_t i = 0; i < notes->count(); ++i) {
        qx_reference note(static_cast<XMLElement*>(notes->objectAtIndex(i)));
        CLString* title = storedTitle(note.obj());
        CLString* location = note.target();
        if (!location->hasPrefix("local:"))
            continue;
        CLString* name = location->substringFromIndex(6);
        const std::string extension = cvt::text(name->pathExtension()->lowercaseString());
        CLFileWrapper* rtf = nullptr;
        CLFileWrapper* html = nullptr;
        if (extension == "html") {
            html = native->lookupFileWrapperAtPath(name);
        } else {
            rtf = native->lookupFileWrapperAtPath(name);
            // The HTML fallback sits beside the note: "n.rtf" leads to "n.html", while another
            // extension is kept, so "n.rtfd" leads to "n.rtfd.html".
            html = native->lookupFileWrapperAtPath(
                extension == "rtf" ? name->stringByDeletingPathExtension()->stringByAppendingPathExtension("html")
                                   : name->stringByAppendingPathExtension("html"));
        }
        CLFileWrapper* pictures = nullptr;
        // An RTFD note is a folder holding TXT.rtf and its pictures. The folder is remembered for
        // the pictures while rtf moves on to the inner file; if that is missing or not a regular
        // file, the HTML version is tried.
        if (rtf && rtf->isDirectory()) {
            pictures = rtf;
            rtf = rtf->lookupFilename("TXT.rtf");
            if (rtf && !rtf->isRegularFile())
                rtf = nullptr;
        }
        // Creates the note element under a unique stream name and attaches it to the branch. The
        // format must contain exactly one %s, for the identifier.
        auto makeNote = [&](const char* format) {
            CLString* stream = CLString::stringWithFormat(format, cvt::text(CLString::bracketedUUID()));
            XMLElement* element = zv3_node::newElement("branchtextnote");
            cvt::setAttribute(element, stream, "rtfstream");
            zv3_node made(element);
            if (!note.includeInExport())
                made.setIncludeInExport(false);
            if (title)
                made.setPropertyValue("branchtextnote.text", title);
            zv3_node::container(target.obj(), "branchresources.list")->addChild(element);
            return element;
        };
        // Derives the package path from the element's stream attribute, so the file and the
        // reference to it can't drift apart.
        auto entryFor = [&](XMLElement* element) {
            CLString* stream = element->stringValueForAttributeName("rtfstream");
            return package->addFileWrapperAtPath(stream->stringByStandardizingPath());
        };
        if (rtf && rtf->regularFileContents()) {
            XMLElement* element = makeNote("text\\%s.rtf");
            CLFileWrapper* entry = entryFor(element);
            // The text is edited in memory while pictures are linked, and goes into the package
            // entry only after the loop.
            std::string text = bytesOf(rtf->regularFileContents());
            CLDictionary* files = pictures ? pictures->fileWrappers() : nullptr;
            CLArray* keys = files ? files->allKeys() : nullptr;
            bool linked = false;
            // For a plain RTF note keys is null and the loop does not run. For an RTFD folder,
            // each regular file except TXT.rtf is added as a resource, listed under the note's
            // linked files, and has its reference in the text rewritten to the stored path.
            for (size_t k = 0; keys && k < keys->count(); ++k) {
                auto* key = static_cast<CLString*>(keys->objectAtIndex(k));
                if (key->isEqualToString("TXT.rtf"))
                    continue;
                auto* file = static_cast<CLFileWrapper*>(files->objectForKey(key));
                CLFileWrapper* stored = file->isRegularFile() ? _packager->addResource(copyOf(file, key)) : nullptr;
                if (!stored)
                    continue;
                linked = true;
                CLString* path = stored->filename();
                XMLElement* list = zv3_node::container(element, "LinkedFiles.list");
                list->addChild(fileHandleElementWithPathEmbed(path, path->relativePathWithLocation(_basePath), true));
                zv3note::attachmentToField(text, cvt::text(key), cvt::text(path));
            }
            // The RTFD header is removed only if no picture was linked; otherwise the text stays
            // as attachmentToField left it.
            if (!linked)
                text = zv3note::withoutRTFDHeader(text);
            entry->setRegularFileContents(CLData::dataWithBytesLength(text.data(), text.size()));
        } else if (html && html->regularFileContents()) {
            XMLElement* element = makeNote("text\\%s.html");
            entryFor(element)->setRegularFileContents(CLData::dataWithData(html->regularFileContents()));
        }
    }
}

void zv3_export::exportBibliography() {
    _packager->setBibliographySourcesData(_document->bibliographySourcesData());
    _packager->setBibliographyCitationsData(_document->bibliographyCitationsData());
}

void zv3_export::exportLegend() {
    _packager->setLegendData(_document->legendData());
}
