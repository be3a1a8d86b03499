/*
 * Connects Word packages to the converter: it registers the type names with a factory, finds the
 * template resources and starts the import and export jobs. Both canConvert methods call
 * setupResources, which raises when there is no Word folder. Import hands the packager itself to
 * the job; export first installs a copy of the template's tree as the packager's own file wrapper
 * and then runs its job on that. setGlossaryProperty works on the same file wrapper and changes
 * the glossary and main parts together.
 */
#include "converter/office/QXWordXMLPackager.h"

#include "converter/CVTUtilities.h"
#include "converter/MMDocument.h"
#include "converter/QXConverter.h"
#include "converter/office/OfficeXMLSupport.h"
#include "converter/office/qx_wordxml_export.h"
#include "converter/office/qx_wordxml_import.h"
#include "core/CLArray.h"
#include "core/CLData.h"
#include "core/CLException.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLMutableString.h"
#include "core/CLString.h"
#include "core/CLZipFileWrapper.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"
#include "core/cl_exception.h"

// A const at namespace scope has internal linkage by default; this declaration makes the
// registration visible to other source files.
extern const QXPackagerRegistration QXWordXMLPackagerRegistration;
const QXPackagerRegistration QXWordXMLPackagerRegistration({"application/msword-docx", "DOCX", "DOTX", "DOTM"},
                                                           &QXWordXMLPackager::alloc);

namespace {

// Copies every entry of a package tree into a folder wrapper.
void copyEntries(CLFileWrapper* source, CLFileWrapper* target) {
    CLMutableDictionary* entries = source->fileWrappers();
    CLArray* names = entries ? entries->allKeys() : nullptr;
    for (size_t i = 0; names && i < names->count(); ++i) {
        auto* name = static_cast<CLString*>(names->objectAtIndex(i));
        auto* entry = static_cast<CLFileWrapper*>(entries->objectForKey(name));
        if (entry->isDirectory()) {
            CLFileWrapper* folder = CLFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr)->autorelease();
            folder->setPreferredFilename(name);
            target->addFileWrapper(folder);
            // The folder is filled after it has joined the target, which relies on the target
            // holding this same object. Entries that are neither folders nor have contents are
            // left out.
            copyEntries(entry, folder);
        } else if (CLData* contents = entry->regularFileContents()) {
            target->addRegularFileWithContentsPreferredFilename(contents, name);
        }
    }
}

} // namespace

QXPackager* QXWordXMLPackager::alloc() {
    return new QXWordXMLPackager();
}

QXWordXMLPackager* QXWordXMLPackager::autorelease() {
    return static_cast<QXWordXMLPackager*>(QXOfficeXMLPackager::autorelease());
}

void QXWordXMLPackager::setupResources() {
    if (templatesFileWrapper())
        return;
    CLZipFileWrapper* resources = _converter ? _converter->resources() : nullptr;
    // The first folder present wins, in this order, whatever the format of the file at hand. A
    // null converter ends in the exception below, just like missing folders.
    for (const char* name : {"docx", "dotx", "dotm"}) {
        CLFileWrapper* folder = resources ? resources->lookupFileWrapperAtPath(name) : nullptr;
        if (folder) {
            setTemplatesFileWrapper(folder);
            return;
        }
    }
    CLException::raiseFormat(QXConverterException, "Resources folder path is required to export to %s format",
                             cvt::text(fileFormat()));
}

bool QXWordXMLPackager::canConvertToDocument() {
    // Missing resources show up as the exception raised here, not as a false result.
    setupResources();
    return true;
}

void QXWordXMLPackager::convertToDocument(MMDocument* document) {
    CL_PARAMETER_ASSERT(document, "doc");
    CL_PARAMETER_ASSERT(_converter, "_converter");
    qx_wordxml_import job(_converter, document, this);
    job.perform();
}

bool QXWordXMLPackager::canConvertFromDocumentUsingTemplate(QXPackager* templatePackager) {
    // The cast of a null pointer is null, so a missing template raises just like one of another
    // packager type; subclasses of this packager are accepted.
    if (!dynamic_cast<QXWordXMLPackager*>(templatePackager))
        CLException::raiseFormat(QXConverterException, "Template is required to export to %s format",
                                 cvt::text(fileFormat()));
    setupResources();
    return true;
}

void QXWordXMLPackager::convertFromDocumentUsingTemplate(MMDocument* document, QXPackager* templatePackager) {
    CL_PARAMETER_ASSERT(document, "document");
    CL_PARAMETER_ASSERT(templatePackager && templatePackager->fileWrapper(), "tmpl");
    CL_PARAMETER_ASSERT(_converter, "_converter");
    CLFileWrapper* source = templatePackager->fileWrapper();
    // A deep copy through the archive bytes, so that writing the output leaves the template untouched.
    auto* copy = static_cast<CLZipFileWrapper*>(
        CLZipFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr)->autorelease());
    CL_PARAMETER_ASSERT(copy, "file");
    copyEntries(source, copy);
    copy->setPreferredFilename(cvt::text(source->preferredFilename()));
    // Has to come before the job, which receives this packager and would otherwise find the
    // previous file wrapper instead of the copy.
    setFileWrapper(copy);
    qx_wordxml_export job(_converter, document, this);
    job.perform();
}

void QXWordXMLPackager::setGlossaryProperty(cl_string placeholder, cl_string value) {
    if (cvt::isEmpty(value) || cvt::isEmpty(placeholder))
        return;
    XMLDocument* glossary = nullptr;
    // A glossary that cannot be loaded is treated like a missing one: the method returns without
    // changing anything. The main part is loaded after this block, so an exception from there
    // reaches the caller.
    try {
        if (!fileWrapper() || !fileWrapper()->lookupFileWrapperAtPath("word/glossary/document.xml"))
            return;
        glossary = documentAtPathOfficeType("/word/glossary/document.xml", "glossaryDocument", true, nullptr);
    } catch (const cl_exception&) {
        return;
    }
    if (!glossary || !glossary->rootElement())
        return;
    XMLDocument* main = documentAtPath("/word/document.xml");
    // Matched in code: neither the placeholder nor an entry name is put into an XPath text.
    CLArray* texts = cvt::descendantsNamed(glossary->rootElement(), "w:t");
    for (size_t i = 0; i < texts->count(); ++i) {
        auto* t = static_cast<XMLElement*>(texts->objectAtIndex(i));
        // The whole text of a single "w:t" has to equal the placeholder; one split over several
        // runs does not match.
        if (office::textOf(t) != cvt::text(placeholder))
            continue;
        std::string entry;
        // Climbs to the nearest enclosing "w:docPartBody" and takes the paragraph style found
        // there as the entry's key; with several styled paragraphs the last one counts. If that
        // style is "TitleEntry", the controls whose "w:docPart" value is "TitleEntry" are updated
        // below.
        for (XMLNode* node = t->parent(); node; node = node->parent()) {
            if (office::named(node, "w:docPartBody")) {
                for (XMLElement* p : office::children(static_cast<XMLElement*>(node)))
                    if (XMLElement* style = office::path(p, {"w:pPr", "w:pStyle"}))
                        if (office::hasAttribute(style, "w:val"))
                            entry = office::attribute(style, "w:val");
                break;
            }
        }
        t->setStringValue(cvt::text(value));
        // Without a key or a main part, only the glossary text is changed.
        if (entry.empty() || !main || !main->rootElement())
            continue;
        CLArray* controls = cvt::descendantsNamed(main->rootElement(), "w:sdt");
        for (size_t j = 0; j < controls->count(); ++j) {
            auto* sdt = static_cast<XMLElement*>(controls->objectAtIndex(j));
            XMLElement* part = office::path(sdt, {"w:sdtPr", "w:placeholder", "w:docPart"});
            if (!part || office::attribute(part, "w:val") != entry)
                continue;
            // Finds the last "w:t" in runs that are direct children of the content's own
            // paragraphs. Only that element gets the value; a control with no such text stays as
            // it is.
            XMLElement* last = nullptr;
            if (XMLElement* content = office::child(sdt, "w:sdtContent"))
                for (XMLElement* p : office::children(content))
                    if (office::named(p, "w:p"))
                        for (XMLElement* r : office::children(p))
                            if (office::named(r, "w:r"))
                                for (XMLElement* candidate : office::children(r))
                                    if (office::named(candidate, "w:t"))
                                        last = candidate;
            if (last)
                last->setStringValue(cvt::text(value));
        }
    }
}
