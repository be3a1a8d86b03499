/*
 * Keeps the registry of packagers by format name and implements the base packager, which parses
 * XML parts of a package on demand. Factories are registered at program start, and
 * packagerWithFormatConverter later picks one by name. A part is parsed once and then served from
 * _xmlDocuments, so callers share and edit one document per path. commitAllDocuments serialises
 * those documents into the file wrapper, and only writeToFile puts the wrapper on disk, so commit
 * has to come first. The conversion methods are left to subclasses.
 */
#include "converter/QXPackager.h"

#include "converter/CVTUtilities.h"
#include "converter/QXConverter.h"
#include "core/CLArray.h"
#include "core/CLAssertionHandler.h"
#include "core/CLData.h"
#include "core/CLError.h"
#include "core/CLException.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLMutableString.h"
#include "core/CLPropertyListSerialization.h"
#include "core/CLZipFileWrapper.h"
#include "core/XMLDocument.h"

#include <cstring>
#include <set>

namespace {

// Filled by static initialisation only, read afterwards without a lock.
std::set<pakreg_t>* packagers = nullptr;

// Covers control characters, space, DEL and the bytes of non-ASCII UTF-8, besides the listed
// punctuation. The range test comes first, so a zero byte never reaches strchr, which would match
// it against the list's terminator.
bool isForbidden(unsigned char byte) {
    return byte < 33 || byte > 126 || std::strchr("\"#%;<>[\\]^`{|}", byte);
}

} // namespace

QXPackagerRegistration::QXPackagerRegistration(std::initializer_list<const char*> names, QXPackagerFactory factory) {
    for (const char* name : names)
        QXPackager::registerFormatFactoryFunc(name, factory);
}

QXPackager* QXPackager::alloc() {
    return new QXPackager();
}

// The set is created by the first registration because the order of static initialisers across
// source files is not fixed; the pointer itself is null before any of them runs.
void QXPackager::registerFormatFactoryFunc(cl_string format, QXPackagerFactory factory) {
    CL_PARAMETER_ASSERT(!cvt::isEmpty(format), "format");
    CL_PARAMETER_ASSERT(factory, "func");
    if (!packagers)
        packagers = new std::set<pakreg_t>();
    pakreg_t entry{cvt::text(format), factory};
    // Entries compare by name alone, so a second factory for the same format is refused instead of
    // being silently ignored by the insert.
    if (packagers->count(entry))
        CLException::raiseFormat(QXConverterException, "packager has already been registered for format %s",
                                 entry.name.c_str());
    packagers->insert(entry);
}

// Returns an autoreleased packager that the caller retains to keep. An unknown format raises
// QXConverterException.
QXPackager* QXPackager::packagerWithFormatConverter(cl_string format, QXConverter* converter) {
    CL_PARAMETER_ASSERT(packagers, "packagers");
    CL_PARAMETER_ASSERT(!cvt::isEmpty(format), "format");
    CL_PARAMETER_ASSERT(converter, "converter");
    // The null factory in the search key is harmless, since ordering looks only at the name.
    auto found = packagers->find(pakreg_t{cvt::text(format), nullptr});
    if (found == packagers->end())
        CLException::raiseFormat(QXConverterException, "packager has not been registered for format %s",
                                 cvt::text(format));
    CL_PARAMETER_ASSERT(found->factory, "func");
    QXPackager* packager = found->factory();
    CL_PARAMETER_ASSERT(packager, "packager");
    return packager->initWithFormatConverter(format, converter)->autorelease();
}

QXPackager* QXPackager::packagerWithFormatConverterPath(cl_string format, QXConverter* converter, cl_string path) {
    QXPackager* packager = packagerWithFormatConverter(format, converter);
    // An empty path gives a packager without a file wrapper; one has to be set before parts can be
    // opened.
    if (!cvt::isEmpty(path))
        packager->readFromFile(path);
    return packager;
}

CLMutableArray* QXPackager::availableFormats() {
    CL_PARAMETER_ASSERT(packagers, "packagers");
    CLMutableArray* names = CLMutableArray::arrayWithCapacity(packagers->size());
    for (const pakreg_t& entry : *packagers)
        names->addObject(CLString::stringWithUTF8String(entry.name.c_str()));
    return names;
}

bool QXPackager::hasForbiddenSymbols(cl_string text) {
    for (const char* p = cvt::text(text); *p; ++p) {
        if (isForbidden(static_cast<unsigned char>(*p)))
            return true;
    }
    return false;
}

CLMutableString* QXPackager::validate_uri(cl_string value) {
    std::string text = cvt::text(value);
    std::string result;
    bool made = false;
    const bool isFile = text.starts_with("file:");
    // "file:" without the two slashes gets them: five characters are cut and the longer prefix is
    // put in front.
    if (isFile && !text.starts_with("file://")) {
        result = "file://" + text.substr(5);
        made = true;
    } else if (!isFile && (text.starts_with("/") || text.find(":\\") == 1 || text.find(":/") == 1)) {
        result = "file://" + text;
        made = true;
    } else {
        result = text;
    }
    // Windows separators become "/" before escaping, so a Windows path stays a usable path.
    for (char& c : result) {
        if (c == '\\')
            c = '/';
    }
    // Only an address built here is escaped. One that arrived complete may already hold escapes,
    // and as "%" is itself forbidden, "%20" would turn into "%2520".
    if (made && hasForbiddenSymbols(result)) {
        static const char hex[] = "0123456789ABCDEF";
        std::string escaped;
        for (unsigned char c : result) {
            if (isForbidden(c)) {
                escaped += '%';
                // The high and low half of the byte each pick a hex digit, so a space, 0x20,
                // becomes "%20".
                escaped += hex[c >> 4];
                escaped += hex[c & 15];
            } else {
                escaped += static_cast<char>(c);
            }
        }
        result = escaped;
    }
    // Quotes are dropped from addresses that were not escaped; in escaped ones they are already
    // "%22".
    std::string cleaned;
    for (char c : result) {
        if (c != '"')
            cleaned += c;
    }
    return CLMutableString::stringWithUTF8String(cleaned.c_str());
}

QXPackager* QXPackager::init() {
    CLObject::init();
    return this;
}

void QXPackager::dealloc() {
    CLRelease(_format);
    CLRelease(_fileWrapper);
    CLRelease(_xmlDocuments);
    CLObject::dealloc();
}

QXPackager* QXPackager::retain() {
    CLObject::retain();
    return this;
}

QXPackager* QXPackager::autorelease() {
    CLObject::autorelease();
    return this;
}

// The converter is kept as a plain pointer that dealloc does not release, so it has to outlive the
// packager. The format is copied and stays null when empty.
QXPackager* QXPackager::initWithFormatConverter(cl_string format, QXConverter* converter) {
    CL_INIT_PARAMETER_ASSERT(converter, "converter");
    init();
    _converter = converter;
    if (!cvt::isEmpty(format))
        _format = format.clString()->copy();
    return this;
}

CLString* QXPackager::fileFormat() {
    return _format;
}

CLFileWrapper* QXPackager::fileWrapper() {
    return _fileWrapper;
}

void QXPackager::setFileWrapper(CLFileWrapper* wrapper) {
    CLAssign(_fileWrapper, wrapper);
}

// Replaces the file wrapper with the zip package at the path. The call goes through the virtual
// setFileWrapper, so a subclass can react to the new package.
void QXPackager::readFromFile(cl_string path) {
    CLZipFileWrapper* file = CLZipFileWrapper::alloc()->initWithPath(path);
    CL_PARAMETER_ASSERT(file, "file");
    file->setPreferredFilename(path.clString()->lastPathComponent());
    try {
        // The local reference is given up on both ways out, so a setter that throws does not leak
        // the wrapper.
        setFileWrapper(file);
    } catch (...) {
        file->release();
        throw;
    }
    file->release();
}

bool QXPackager::writeToFile(cl_string path) {
    CL_PARAMETER_ASSERT(_fileWrapper, "_fileWrapper");
    // Always through a temporary file renamed over the target: the input may be the same file, and
    // members not yet read still come from it.
    return _fileWrapper->writeToFileAtomicallyUpdateFilenames(path, true, true);
}

XMLDocument* QXPackager::documentAtPath(cl_string path) {
    return documentAtPathDefaultContents(path, nullptr);
}

XMLDocument* QXPackager::documentAtPathTemplateFile(cl_string path, CLFileWrapper* templateFile) {
    return documentAtPathDefaultContents(path, templateFile ? templateFile->regularFileContents() : nullptr);
}

// Returns the parsed part, owned by the cache. Without default contents a missing part gives null;
// with them the part is added to the package. Contents already in the package win over the
// defaults, and a cached document is returned without looking at them.
XMLDocument* QXPackager::documentAtPathDefaultContents(cl_string path, CLData* defaultContents) {
    CL_PARAMETER_ASSERT(!cvt::isEmpty(path), "filepath");
    CL_PARAMETER_ASSERT(_fileWrapper, "_fileWrapper");
    // The path's text is the key, so use one spelling for a part throughout.
    CLString* key = CLString::stringWithUTF8String(cvt::text(path));
    if (_xmlDocuments) {
        if (auto* cached = dynamic_cast<XMLDocument*>(_xmlDocuments->objectForKey(key)))
            return cached;
    } else {
        _xmlDocuments = CLMutableDictionary::alloc()->init();
    }
    CLFileWrapper* file;
    if (defaultContents) {
        file = _fileWrapper->addFileWrapperAtPath(path);
        CL_PARAMETER_ASSERT(file, "file");
    } else {
        file = _fileWrapper->lookupFileWrapperAtPath(path);
        if (!file)
            return nullptr;
    }
    CLData* data = file->regularFileContents();
    // An empty file counts as having no contents. If there are no defaults either, a blank
    // document is made, which commit skips until something fills it.
    if (!data || data->length() == 0)
        data = defaultContents;
    CLError* error = nullptr;
    XMLDocument* document = data && data->length() > 0 ? XMLDocument::alloc()->initWithDataOptionsError(data, 0, &error)
                                                       : XMLDocument::alloc()->init();
    if (!document)
        cvt::raiseXMLPartFailure(QXConverterException, _fileWrapper, path, error);
    // Defaults are not checked, because the warnings concern what was read from the package.
    if (data != defaultContents)
        checkReadPart(document, path);
    _xmlDocuments->setObjectForKey(document, key);
    // The cache now holds the document, so the reference from alloc is given up.
    document->release();
    return document;
}

// Both findings become warnings and reading goes on; without a converter there is nowhere to
// report them.
void QXPackager::checkReadPart(XMLDocument* document, cl_string path) {
    if (!_converter)
        return;
    if (document->declaresEntities())
        _converter->addWarning("The part '%s' declares XML entities, which were not read.", cvt::text(path));
    if (const uint64_t replaced = document->replacedCharacters())
        _converter->addWarning("The part '%s' holds %llu characters that XML does not allow; each was replaced by a "
                               "space.",
                               cvt::text(path), static_cast<unsigned long long>(replaced));
}

// Searches the cache by object identity, not by content. Null means the document is not in this
// packager's cache; asking before a part was opened fails the assertion.
CLString* QXPackager::pathForDocument(XMLDocument* document) {
    CL_PARAMETER_ASSERT(_xmlDocuments, "_xmlDocuments");
    CLArray* keys = _xmlDocuments->allKeys();
    for (size_t i = 0; i < keys->count(); ++i) {
        CLObject* key = keys->objectAtIndex(i);
        if (_xmlDocuments->objectForKey(key) == document)
            return static_cast<CLString*>(key);
    }
    return nullptr;
}

// Serialises each cached document that has content, changed or not, into its file in the wrapper.
// Nothing reaches the disk here, and the cache is kept, so documents can be edited and committed
// again.
void QXPackager::commitAllDocuments() {
    if (!_xmlDocuments || !_fileWrapper)
        return;
    CLArray* keys = _xmlDocuments->allKeys();
    for (size_t i = 0; i < keys->count(); ++i) {
        auto* path = static_cast<CLString*>(keys->objectAtIndex(i));
        auto* document = dynamic_cast<XMLDocument*>(_xmlDocuments->objectForKey(path));
        // The file was present when the part was opened, so the assertion below catches one
        // removed from the wrapper since.
        CLFileWrapper* file = _fileWrapper->lookupFileWrapperAtPath(path);
        CL_PARAMETER_ASSERT(document && file, "doc && file");
        // An empty part that nothing filled stays as it is.
        if (!document->_xmlPtr())
            continue;
        CLData* data = document->XMLData();
        CL_PARAMETER_ASSERT(data, "data");
        file->setRegularFileContents(data);
    }
}

// The property list maps a reference type to its list of extensions, so this searches the lists
// and returns the key. Case is ignored. A missing converter, resource or match ends in "file".
CLString* QXPackager::referenceTypeForFileExtension(cl_string extension) {
    CLString* wanted = CLString::stringWithUTF8String(cvt::text(extension))->lowercaseString();
    CLFileWrapper* resources = _converter ? _converter->resources() : nullptr;
    CLFileWrapper* types = resources ? resources->lookupFilename("RefFileTypes.plist") : nullptr;
    CLData* data = types ? types->regularFileContents() : nullptr;
    auto* dictionary =
        data ? dynamic_cast<CLDictionary*>(
                   CLPropertyListSerialization::propertyListFromDataMutabilityOptionFormatErrorDescription(
                       data, 0, nullptr, nullptr))
             : nullptr;
    if (dictionary) {
        CLArray* keys = dictionary->allKeys();
        for (size_t i = 0; i < keys->count(); ++i) {
            auto* key = dynamic_cast<CLString*>(keys->objectAtIndex(i));
            auto* list = key ? dynamic_cast<CLArray*>(dictionary->objectForKey(key)) : nullptr;
            for (size_t j = 0; list && j < list->count(); ++j) {
                auto* item = dynamic_cast<CLString*>(list->objectAtIndex(j));
                if (item && item->lowercaseString()->isEqualToString(wanted))
                    return key;
            }
        }
    }
    return CLString::stringWithCString("file");
}

// Subclasses that can read their format override this together with convertToDocument, whose base
// version only fails an assertion.
bool QXPackager::canConvertToDocument() {
    return false;
}

void QXPackager::convertToDocument(MMDocument*) {
    CL_ASSERTION_FAILURE("Subclass responsibility");
}

// The same pairing for writing: a subclass that returns true must also override
// convertFromDocumentUsingTemplate.
bool QXPackager::canConvertFromDocumentUsingTemplate(QXPackager*) {
    return false;
}

void QXPackager::convertFromDocumentUsingTemplate(MMDocument*, QXPackager*) {
    CL_ASSERTION_FAILURE("Subclass responsibility");
}
