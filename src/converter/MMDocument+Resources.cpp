/*
 * Moves files in and out of the document's package. Notes and pictures are stored under a new
 * bracketed UUID name, and an XML element points at them with "local:" plus that name; lookupFile
 * turns such a reference back into a file. Bibliography, citations and legend travel as raw bytes
 * through partData and _setPart, while _parsedPart gives the first two as checked XML. The UI
 * settings are read into _uiSettings, changed there by callers, and reach the package again when
 * commitAllDocuments runs.
 */
#include "converter/CVTUtilities.h"
#include "converter/MMDocument.h"
#include "converter/QXConverter.h"
#include "converter/qx_reference.h"
#include "core/CLArray.h"
#include "core/CLData.h"
#include "core/CLError.h"
#include "core/CLException.h"
#include "core/CLFileManager.h"
#include "core/CLFileWrapper.h"
#include "core/CLLog.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLPropertyListSerialization.h"
#include "core/CLString.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

// Raised for parts that do not parse or that declare entities.
const CLStringConst CLMMDocumentException{"CLMMDocumentException"};

namespace {

// Resolves symbolic links and ".." through realpath, which needs the path to exist; a failure
// gives an empty string, and callers test for that.
std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

} // namespace

// Renames the given wrapper itself and puts it in the package, where _packPicture works on a copy.
// The returned note has no parent yet, so the caller has to insert it.
XMLElement* MMDocument::addTextNoteTitleFileWrapper(cl_string title, CLFileWrapper* file, bool isHTML) {
    CL_PARAMETER_ASSERT(file, "file");
    CL_PARAMETER_ASSERT(_fileWrapper, "_fileWrapper");
    CLString* uuid = CLString::bracketedUUID();
    // isHTML is tested first, so a directory gets "rtfd" only when the note is not HTML.
    CLString* name = uuid->stringByAppendingPathExtension(isHTML ? "html" : file->isDirectory() ? "rtfd" : "rtf");
    XMLElement* note = XMLNode::elementWithName("note");
    qx_reference handle(note);
    handle.setUid(uuid);
    if (!cvt::isEmpty(title))
        handle.setTitle(title);
    // The target must repeat the stored file name exactly, extension included, because the packed
    // file is later found by that name.
    handle.setTarget(CLString::stringWithFormat("local:%s", cvt::text(name)));
    file->setFilename(name);
    file->setPreferredFilename(name);
    _fileWrapper->addFileWrapper(file);
    return note;
}

// Builds the element for floating pictures and icon items alike and leaves its placing to the
// caller. It gives null, with the package unchanged, when the wrapper has no regular file
// contents.
XMLElement* MMDocument::_packPicture(const char* elementName, cl_string title, CLFileWrapper* image) {
    CL_PARAMETER_ASSERT(image, "img");
    CLData* contents = image->regularFileContents();
    if (!contents)
        return nullptr;
    CLString* uuid = nullptr;
    // The UUID comes back separately because it serves twice: with the extension as file name, and
    // alone as the element's uid.
    CLString* name = cvt::packedName(image, &uuid);
    // A copy takes the new name, so the caller's wrapper keeps its own and can be packed again.
    CLFileWrapper* copy = CLFileWrapper::alloc()->initRegularFileWithContents(contents)->autorelease();
    copy->setPreferredFilename(name);
    copy->setFilename(name);
    XMLElement* element = XMLNode::elementWithName(elementName);
    qx_reference handle(element);
    handle.setUid(uuid);
    handle.setTarget(CLString::stringWithFormat("local:%s", cvt::text(name)));
    // A title from the caller wins; otherwise the image's own metadata title is used, and with
    // neither the element gets no title.
    CLString* text = cvt::isEmpty(title) ? image->metadataString("title") : title.clString();
    if (text)
        handle.setTitle(text);
    _fileWrapper->addFileWrapper(copy);
    return element;
}

XMLElement* MMDocument::addFloatingPictureWithTitleFile(cl_string title, CLFileWrapper* image) {
    XMLElement* root = contentsRoot();
    XMLElement* picture = _packPicture("picture", title, image);
    if (!picture)
        return nullptr;
    // After the last root picture, else the last root branch: floating pictures keep their order.
    CLArray* anchors = root->elementsForName("picture");
    if (!anchors->count())
        anchors = root->elementsForName("branch");
    // With the children timescale, branch, branch and no picture, the last branch has index 2 and
    // the new picture goes in at 3.
    if (anchors->count())
        root->insertChildAtIndex(
            picture,
            static_cast<uint64_t>(cvt::elementIndex(root, static_cast<XMLElement*>(anchors->lastObject())) + 1));
    else
        root->addChild(picture);
    return picture;
}

// Packs the image under a generated uid, then puts the caller's uid in its place. The packed file
// keeps the generated name, so uid and file name differ here.
XMLElement* MMDocument::addIconItemPictureWithTitleFile(cl_string uid, cl_string title, CLFileWrapper* image) {
    XMLElement* root = contentsRoot();
    XMLElement* item = _packPicture("iconitem", title, image);
    if (!item)
        return nullptr;
    // A null uid takes the generated one off again, leaving an item that has no uid to be looked
    // up by.
    if (uid.isNull())
        item->removeAttributeForName("uid");
    else
        cvt::setAttribute(item, uid, "uid");
    root->addChild(item);
    return item;
}

CLArray* MMDocument::iconItems() {
    return contentsRoot()->elementsForName("iconitem");
}

// Searches the whole document, not just the root's children as iconItems does; with duplicate uids
// the first in document order is returned.
XMLElement* MMDocument::iconItemWithId(cl_string uid) {
    CLArray* found = cvt::descendantsNamed(contentsRoot()->rootDocument(), "iconitem", "uid", uid);
    return found->count() ? static_cast<XMLElement*>(found->objectAtIndex(0)) : nullptr;
}

// "local:" names a packed file by its full path. Files on disk are read only from the input
// document's folder and below; a reference anywhere else is refused.
CLFileWrapper* MMDocument::lookupFile(cl_string uri) {
    CL_PARAMETER_ASSERT(!uri.isNull(), "uri");
    std::string text = cvt::text(uri);
    // "local:" is six characters long, so fewer than seven means that no name follows it.
    if (text.starts_with("local:"))
        return text.size() >= 7 ? cvt::packedFile(_fileWrapper, uri) : nullptr;
    std::string path;
    // This form has to be tested before plain "file:", which is a prefix of it. Only here are
    // percent escapes decoded.
    if (text.starts_with("file://"))
        path = cvt::text(CLString::stringWithUTF8String(text.c_str() + 7)
                             ->stringByReplacingPercentEscapesUsingEncoding(CLUTF8StringEncoding));
    else if (text.starts_with("file:"))
        path = text.substr(5);
    else if (text.find(":/") == 1 || text.find(":\\") == 1 || text.starts_with("\\\\"))
        path = text;
    else
        return nullptr;
    // Without a converter or an input path there is no folder to measure against, so no file on
    // disk is read.
    CLString* folder = _converter ? _converter->inputFilePath() : nullptr;
    if (!folder || path.empty())
        return nullptr;
    std::string base = realPath(cvt::text(folder));
    if (base.empty())
        return nullptr;
    // A relative path is taken from the input folder: "file:pics/a.png" with base "/in/docs"
    // becomes "/in/docs/pics/a.png".
    std::string resolved = realPath(path.starts_with("/") ? path : base + "/" + path);
    // The comparison uses resolved paths, so "../x.png" has already become "/in/x.png" and fails
    // against "/in/docs/". The added slash matters too: without it "/in/docs2/a.png" would pass as
    // lying below "/in/docs".
    if (resolved.empty() || !resolved.starts_with(base + "/"))
        return nullptr;
    if (!CLFileManager::defaultManager()->fileExistsAtPath(resolved))
        return nullptr;
    CLFileWrapper* file = CLFileWrapper::alloc()->initWithPath(resolved);
    return file ? file->autorelease() : nullptr;
}

// A missing part gives null, but a part that is present and empty or malformed raises. Each call
// parses the bytes again, so two calls return separate trees.
XMLDocument* MMDocument::_parsedPart(const char* name) {
    CLFileWrapper* file = _fileWrapper ? _fileWrapper->lookupFileWrapperAtPath(name) : nullptr;
    if (!file)
        return nullptr;
    CLData* data = file->regularFileContents();
    CLError* error = nullptr;
    XMLDocument* document =
        data && data->length() ? XMLDocument::alloc()->initWithDataOptionsError(data, 0, &error) : nullptr;
    if (!document)
        cvt::raiseXMLPartFailure(CLMMDocumentException, _fileWrapper, name, error);
    // Handed to the pool before the check, because checkReadPart may raise and the document would
    // otherwise leak.
    document->autorelease();
    checkReadPart(document, name);
    return document;
}

// Refuses a part with entity declarations before the base class's own check sees it.
void MMDocument::checkReadPart(XMLDocument* document, cl_string path) {
    if (document->declaresEntities())
        CLException::raiseFormat(CLMMDocumentException, "The document's part '%s' declares XML entities, which are "
                                                        "not read.",
                                 cvt::text(path));
    QXPackager::checkReadPart(document, path);
}

XMLDocument* MMDocument::bibliographySources() {
    return _parsedPart("bibliographysources.xml");
}

XMLDocument* MMDocument::bibliographyCitations() {
    return _parsedPart("citations.xml");
}

namespace {

// Gives the bytes as stored, without parsing; null stands for a missing package as well as a
// missing part.
CLData* partData(CLFileWrapper* package, const char* name) {
    CLFileWrapper* file = package ? package->lookupFileWrapperAtPath(name) : nullptr;
    return file ? file->regularFileContents() : nullptr;
}

} // namespace

CLData* MMDocument::bibliographySourcesData() {
    return partData(_fileWrapper, "bibliographysources.xml");
}

CLData* MMDocument::bibliographyCitationsData() {
    return partData(_fileWrapper, "citations.xml");
}

CLData* MMDocument::legendData() {
    return partData(_fileWrapper, "legend.xml");
}

// False means either that there was no data or that the part did not get its name; only the second
// is logged. Null data leaves an existing part in place, whereas empty data replaces it.
bool MMDocument::_setPart(const char* name, CLData* data, const char* failure) {
    // A part the source does not have (no bibliography, no legend) is simply not written.
    if (!data)
        return false;
    CL_PARAMETER_ASSERT(_fileWrapper, "_fileWrapper");
    // The old part goes first to free the name, since the package may file a second part of the
    // same name under another key.
    if (CLFileWrapper* existing = _fileWrapper->lookupFilename(name))
        _fileWrapper->removeFileWrapper(existing);
    CLString* key = _fileWrapper->addRegularFileWithContentsPreferredFilename(data, name);
    // Readers look the part up by its fixed name, so being stored under a different key counts as
    // failure.
    if (key && key->isEqualToString(name))
        return true;
    CLLog("%s", failure);
    return false;
}

bool MMDocument::setBibliographySourcesData(CLData* data) {
    return _setPart("bibliographysources.xml", data, "Error: bibliography sources file not created");
}

bool MMDocument::setBibliographyCitationsData(CLData* data) {
    return _setPart("citations.xml", data, "Error: citations file not created");
}

bool MMDocument::setLegendData(CLData* data) {
    return _setPart("legend.xml", data, "Error: legend file not created");
}

// Loads the settings on first use and returns the same dictionary afterwards. This object owns it
// and releases it in dealloc. When the part is missing and create is false nothing is remembered,
// so a later creating call still works.
CLMutableDictionary* MMDocument::uiSettings(bool create) {
    if (_uiSettings)
        return _uiSettings;
    CLFileWrapper* part = _fileWrapper ? _fileWrapper->lookupFileWrapperAtPath("ui-state.plist") : nullptr;
    if (!part && !create)
        return nullptr;
    _uiSettings = CLMutableDictionary::alloc()->init();
    CLData* data = part ? part->regularFileContents() : nullptr;
    // Empty data, or a property list whose top level is not a dictionary, leaves the settings
    // empty instead of failing.
    if (data && data->length()) {
        CLObject* list = CLPropertyListSerialization::propertyListFromDataMutabilityOptionFormatErrorDescription(
            data, 0, nullptr, nullptr);
        // The entries are copied into the mutable dictionary because callers may change what they
        // receive.
        if (auto* dictionary = dynamic_cast<CLDictionary*>(list))
            _uiSettings->addEntriesFromDictionary(dictionary);
    }
    return _uiSettings;
}

void MMDocument::commitAllDocuments() {
    QXPackager::commitAllDocuments();
    // Settings that were not loaded cannot have been changed, so the stored part stays as it is.
    if (!_uiSettings || !_fileWrapper)
        return;
    CLString* error = nullptr;
    CLData* data = CLPropertyListSerialization::dataFromPropertyListFormatErrorDescription(
        _uiSettings, CLPropertyListXMLFormat, &error);
    // A failed serialization keeps the previous part instead of overwriting it.
    if (!data || error)
        return;
    if (CLFileWrapper* part = _fileWrapper->lookupFileWrapperAtPath("ui-state.plist"))
        part->setRegularFileContents(data);
    else
        _fileWrapper->addRegularFileWithContentsPreferredFilename(data, "ui-state.plist");
}
