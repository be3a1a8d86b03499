/*
 * Runs the PowerPoint import and export jobs and gives them the operations that grow a
 * presentation package. Before a conversion, setupResources gathers the part templates; an export
 * then starts from a copy of the template's package, set as this packager's file wrapper. Each
 * added slide or layout is stored as a new numbered part, linked by relationships in both
 * directions where needed, and entered in an id list through the relationship id. The new number
 * comes from the registered parts, so it must be worked out before the part is added.
 */
#include "converter/office/QXPPTXMLPackager.h"

#include "converter/CVTUtilities.h"
#include "converter/MMDocument.h"
#include "converter/QXConverter.h"
#include "converter/office/QXPPTXMLSupport.h"
#include "converter/office/qx_PPTXML_export.h"
#include "converter/office/qx_PPTXML_import.h"
#include "core/CLArray.h"
#include "core/CLAssertionHandler.h"
#include "core/CLData.h"
#include "core/CLException.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLString.h"
#include "core/CLZipFileWrapper.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

#include <cstdlib>
#include <string>

// Referenced by the job so that the linker keeps this registration.
extern const QXPackagerRegistration QXPPTXMLPackagerRegistration;
// The extern declaration above gives this const object external linkage; without it the name would
// be local to this file. All four format names lead to the same alloc.
const QXPackagerRegistration QXPPTXMLPackagerRegistration({"application/mspowerpoint-pptx", "PPTX", "POTX", "PPSX"},
                                                          &QXPPTXMLPackager::alloc);

using namespace pptx;

namespace {

CLData* packagerBytesOf(XMLDocument* document) {
    return document ? document->XMLData() : nullptr;
}

// The fragment is parsed on its own, so it must carry the namespace declarations that bind its
// prefixes. An empty id leaves the attribute out, as the notes master entry needs. Only rId is
// escaped, because the ids passed here are decimal numbers or empty.
XMLElement* listEntry(const char* name, const std::string& id, cl_string rId) {
    const std::string idAttribute = id.empty() ? "" : " id=\"" + id + "\"";
    return parseElement("<" + std::string(name) + namespaceDeclarations() + idAttribute + " r:id=\"" +
                        escaped(cvt::text(rId)) + "\"/>");
}

// Reads every folder of a template kept on disk now, so that writing the copy never loads part of it.
void loadFolders(CLFileWrapper* folder) {
    // A null wrapper or a plain file ends the recursion.
    if (!folder || !folder->isDirectory())
        return;
    CLMutableArray* children = folder->fileWrappers()->allValues();
    for (size_t i = 0; i < children->count(); ++i)
        loadFolders(static_cast<CLFileWrapper*>(children->objectAtIndex(i)));
}

XMLElement* newList(const char* name) {
    return parseElement("<" + std::string(name) + namespaceDeclarations() + "/>");
}

} // namespace

QXPackager* QXPPTXMLPackager::alloc() {
    return new QXPPTXMLPackager();
}

// Narrows the return type so that calls can be chained on this class without a cast.
QXPPTXMLPackager* QXPPTXMLPackager::autorelease() {
    CLObject::autorelease();
    return this;
}

void QXPPTXMLPackager::setFileWrapper(CLFileWrapper* wrapper) {
    QXOfficeXMLPackager::setFileWrapper(wrapper);
}

bool QXPPTXMLPackager::setupResources() {
    // Templates that are already set are kept, so calling this again from either canConvert method
    // does no further work.
    if (!templatesFileWrapper()) {
        CLZipFileWrapper* resources = _converter ? _converter->resources() : nullptr;
        CLFileWrapper* own = resources ? resources->lookupFileWrapperAtPath("office/pptx") : nullptr;
        // The older lookup order matters only as a fallback: "pptx" is tried when "office/pptx" is
        // absent.
        if (!own && resources)
            own = resources->lookupFileWrapperAtPath("pptx");
        if (own && own->isDirectory()) {
            // The presentation's own part templates, with the shared Office ones beside them.
            auto* templates = static_cast<CLZipFileWrapper*>(
                CLZipFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr)->autorelease());
            for (CLFileWrapper* folder : {resources->lookupFileWrapperAtPath("office/parts"), own}) {
                if (!folder || !folder->isDirectory())
                    continue;
                CLMutableArray* keys = folder->fileWrappers()->allKeys();
                for (size_t i = 0; i < keys->count(); ++i) {
                    auto* file =
                        static_cast<CLFileWrapper*>(folder->fileWrappers()->objectForKey(keys->objectAtIndex(i)));
                    // Only files directly inside the two folders are taken, each under its key as
                    // the file name; subfolders are passed over.
                    if (file->isRegularFile())
                        templates->addRegularFileWithContentsPreferredFilename(
                            file->regularFileContents(), static_cast<CLString*>(keys->objectAtIndex(i)));
                }
            }
            setTemplatesFileWrapper(templates);
        }
    }
    // Missing templates are reported by an exception, so callers do not see false from this
    // method.
    if (!templatesFileWrapper())
        CLException::raiseFormat(QXConverterException, "Resources folder path is required to export to %s format",
                                 cvt::text(fileFormat()));
    return true;
}

bool QXPPTXMLPackager::canConvertToDocument() {
    return setupResources();
}

void QXPPTXMLPackager::convertToDocument(MMDocument* document) {
    CL_PARAMETER_ASSERT(document, "doc");
    CL_PARAMETER_ASSERT(_converter, "_converter");
    qx_PPTXML_import job(_converter, document, this);
    job.perform();
}

bool QXPPTXMLPackager::canConvertFromDocumentUsingTemplate(QXPackager* templatePackager) {
    // The cast also gives null for a null pointer, so a missing template and one of another format
    // are refused alike.
    if (!dynamic_cast<QXPPTXMLPackager*>(templatePackager))
        CLException::raiseFormat(QXConverterException, "Template is required to export to %s format",
                                 cvt::text(fileFormat()));
    return setupResources();
}

void QXPPTXMLPackager::convertFromDocumentUsingTemplate(MMDocument* document, QXPackager* templatePackager) {
    CL_PARAMETER_ASSERT(document, "document");
    CL_PARAMETER_ASSERT(templatePackager && templatePackager->fileWrapper(), "tmpl");
    CL_PARAMETER_ASSERT(_converter, "_converter");
    // Must run before the copy is made, because the new package is built from the template's own
    // child wrappers.
    loadFolders(templatePackager->fileWrapper());
    CLFileWrapper* package =
        CLZipFileWrapper::alloc()->initDirectoryWithFileWrappers(templatePackager->fileWrapper()->fileWrappers());
    CL_PARAMETER_ASSERT(package, "file");
    // Has to come before the release below, which gives up the reference obtained from alloc.
    setFileWrapper(package);
    package->release();
    // The job works on this packager, so the package must already be in place when it starts.
    qx_PPTXML_export job(_converter, document, this);
    job.perform();
}

int QXPPTXMLPackager::_maxPartNumber(const char* contentType, const char* prefix) {
    int highest = 0;
    CLArray* paths = pathsAtContentType(contentType);
    const std::string wanted = prefix;
    for (size_t i = 0; i < paths->count(); ++i) {
        auto* path = dynamic_cast<CLString*>(paths->objectAtIndex(i));
        if (!path)
            continue;
        std::string name = str(path->lastPathComponent()->stringByDeletingPathExtension());
        // What follows the prefix must be digits only. For "slide", the name "slide12" gives 12,
        // while "slideLayout3" and a bare "slide" are skipped.
        if (!name.starts_with(wanted) || name.size() == wanted.size() ||
            name.find_first_not_of("0123456789", wanted.size()) != std::string::npos)
            continue;
        highest = std::max(highest, std::atoi(name.c_str() + wanted.size()));
    }
    // Zero when no name matches, so the first new part gets number 1. Gaps are not filled: with 1
    // and 5 present the next number is 6.
    return highest;
}

int QXPPTXMLPackager::getMaxLayoutNumber() {
    return _maxPartNumber(QXcvtContentType_Openxmlformats_Presentationml_SlideLayout, "slideLayout");
}

// Tries the layouts in number order and returns the first one marked TitleOnly. The result is null
// when none matches or when a lookup throws, so callers must be ready for null.
XMLDocument* QXPPTXMLPackager::getSlideLayoutByType(cl_string) {
    try {
        for (int n = 1; n <= getMaxLayoutNumber(); ++n) {
            XMLDocument* layout =
                documentAtPathOfficeType(CLString::stringWithFormat("/ppt/slideLayouts/slideLayout%d.xml", n),
                                         QXcvtContentType_Presentationml_SlideLayout, true, nullptr);
            if (last(layout, "//p:sldLayout[@type='TitleOnly']"))
                return layout;
        }
    } catch (const std::exception&) {
    }
    return nullptr;
}

CLData* QXPPTXMLPackager::_resource(const char* name) {
    return resource(_converter, name);
}

// Stores a copy of the layout as a new part, links it with the master both ways and enters it in
// the master's layout list. The returned document is the new part, not the layout passed in.
XMLDocument* QXPPTXMLPackager::powerPoint_addLayoutToMasterSlide(XMLDocument* layout, XMLDocument* master,
                                                                 CLString** path) {
    if (!layout || !master)
        return nullptr;
    // Taken before the part is registered; with layouts up to 11 the new one is
    // "slideLayout12.xml".
    const std::string name = "slideLayout" + std::to_string(getMaxLayoutNumber() + 1) + ".xml";
    const std::string partPath = "/ppt/slideLayouts/" + name;
    XMLDocument* part = documentAtPathOfficeType(
        partPath.c_str(), QXcvtContentType_Openxmlformats_Presentationml_SlideLayout, true, packagerBytesOf(layout));
    // Set before the list is queried, so the path is filled in even when that query fails and null
    // is returned.
    if (path)
        *path = clstr(partPath);
    CLString* masterPath = pathForDocument(master);
    // The master must already be a part of this package, since its file name is needed for the
    // link back from the layout.
    CL_PARAMETER_ASSERT(masterPath, "path");
    // This id is what the list entry refers to. The target is relative to the master's folder,
    // hence the "../".
    CLString* rId =
        addRelationshipDocumentTargetMode("slideLayout", master, ("../slideLayouts/" + name).c_str(), "Internal");
    addRelationshipDocumentTargetMode("slideMaster", part,
                                      ("../slideMasters/" + str(masterPath->lastPathComponent())).c_str(), "Internal");
    // The flag separates a failed query, which ends the method, from a list that is merely absent,
    // which is created below.
    bool failed = false;
    XMLElement* list = static_cast<XMLElement*>(last(master, "/p:sldMaster/p:sldLayoutIdLst", &failed));
    if (failed)
        return nullptr;
    unsigned long long id = 2147483649ULL;
    if (list) {
        // Acts as a floor: an empty list yields 2147483649, the same id as a new list. If the
        // highest entry is 2147483660, the new one gets 2147483661. An entry without an id counts
        // as 0 and changes nothing.
        unsigned long long highest = 2147483648ULL;
        CLArray* entries = list->children();
        for (size_t i = 0; i < entries->count(); ++i) {
            auto* entry = dynamic_cast<XMLElement*>(entries->objectAtIndex(i));
            CLString* value = entry ? entry->stringValueForAttributeName("id") : nullptr;
            highest = std::max(highest, value ? std::strtoull(value->UTF8String(), nullptr, 10) : 0ULL);
        }
        id = highest + 1;
    } else {
        list = newList("p:sldLayoutIdLst");
        // After the shape data and colour map, where the schema wants it.
        XMLElement* root = master->rootElement();
        XMLElement* after = root->firstElementForName("p:clrMap");
        long index = after ? cvt::elementIndex(root, after) : -1;
        // Without a colour map the index stays -1 and the list goes to the end of the root.
        if (index >= 0)
            root->insertChildAtIndex(list, static_cast<uint64_t>(index + 1));
        else
            root->addChild(list);
        // Fetched again so that the entry is added to the list as it now stands in the master.
        list = static_cast<XMLElement*>(last(master, "/p:sldMaster/p:sldLayoutIdLst"));
    }
    list->addChild(listEntry("p:sldLayoutId", std::to_string(id), rId));
    return part;
}

XMLDocument* QXPPTXMLPackager::powerPoint_addSlideToLayout(XMLDocument* slide, XMLDocument*, cl_string layoutPath) {
    // Only the file name of the layout path is used, because _addSlide builds the relative target
    // itself.
    return _addSlide(slide, CLString::stringWithUTF8String(cvt::text(layoutPath))->lastPathComponent(), true);
}

XMLDocument* QXPPTXMLPackager::powerPoint_addSlideWithXMLDocument(XMLDocument* slide, XMLDocument* layout) {
    CLString* layoutPath = layout ? pathForDocument(layout) : nullptr;
    // The layout must belong to this package; otherwise there is no path to link the slide to.
    CL_PARAMETER_ASSERT(layoutPath, "layout");
    return _addSlide(slide, layoutPath->lastPathComponent(), false);
}

// Adds the slide part, enters it in the presentation's slide list, links it to its layout and
// gives it a notes slide. A notes master is created on the way when the package has none.
XMLDocument* QXPPTXMLPackager::_addSlide(XMLDocument* slide, cl_string layoutFileName, bool queryList) {
    CL_PARAMETER_ASSERT(slide, "slide");
    // The same number names the slide and its notes: after slide3.xml come slide4.xml and
    // notesSlide4.xml.
    const int k = _maxPartNumber(QXcvtContentType_Openxmlformats_Presentationml_Slide, "slide") + 1;
    const std::string number = std::to_string(k);
    const std::string path = "/ppt/slides/slide" + number + ".xml";
    XMLDocument* part = documentAtPathOfficeType(path.c_str(), QXcvtContentType_Openxmlformats_Presentationml_Slide,
                                                 true, packagerBytesOf(slide));
    XMLDocument* presentation = documentAtPath("/ppt/presentation.xml");
    CL_PARAMETER_ASSERT(presentation && presentation->rootElement(), "presentation");
    CLString* rId = addRelationshipDocumentTargetMode("slide", presentation, ("slides/slide" + number + ".xml").c_str(),
                                                      "Internal");
    XMLElement* root = presentation->rootElement();
    XMLElement* list = nullptr;
    // The two ways of finding the list differ on failure: the query can report an error and end
    // the method with null, while the direct child lookup only finds the list or not.
    if (queryList) {
        bool failed = false;
        list = static_cast<XMLElement*>(last(root, "p:sldIdLst", &failed));
        if (failed)
            return nullptr;
    } else {
        list = root->firstElementForName("p:sldIdLst");
    }
    if (!list) {
        // After the master and notes-master lists, as the schema orders them.
        uint64_t index = 0;
        CLArray* children = root->children();
        for (size_t i = 0; i < children->count(); ++i) {
            CLString* name = static_cast<XMLNode*>(children->objectAtIndex(i))->name();
            // The later match wins. With the master list at 0 and the notes master list at 1, the
            // slide list goes in at 2; with neither present it goes in first.
            if (name && (name->isEqualToString("p:sldMasterIdLst") || name->isEqualToString("p:notesMasterIdLst")))
                index = i + 1;
        }
        root->insertChildAtIndex(newList("p:sldIdLst"), index);
        list = root->firstElementForName("p:sldIdLst");
    }
    // The floor makes 256 the first id handed out; with 256 and 257 in use the next is 258.
    long highest = 255;
    CLArray* entries = list->children();
    for (size_t i = 0; i < entries->count(); ++i) {
        auto* entry = dynamic_cast<XMLElement*>(entries->objectAtIndex(i));
        CLString* value = entry ? entry->stringValueForAttributeName("id") : nullptr;
        if (value)
            highest = std::max(highest, std::atol(value->UTF8String()));
    }
    list->addChild(listEntry("p:sldId", std::to_string(highest + 1), rId));
    addRelationshipDocumentTargetMode(
        "slideLayout", part, ("../slideLayouts/" + std::string(cvt::text(layoutFileName))).c_str(), "Internal");

    // Must happen before the notes slide is linked, as that link names notesMaster1.xml.
    if (pathsAtContentType(QXcvtContentType_Openxmlformats_Presentationml_NotesMaster)->count() == 0)
        _addNotesMaster(presentation);

    CLData* notesData = _resource(QXcvtPowerPointNotesSlideFileName);
    if (!notesData)
        CL_ASSERTION_FAILURE("failed to load notesSlide1.xml");
    XMLDocument* notes =
        documentAtPathOfficeType(("/ppt/notesSlides/notesSlide" + number + ".xml").c_str(),
                                 QXcvtContentType_Openxmlformats_Presentationml_NotesSlide, true, notesData);
    addRelationshipDocumentTargetMode("notesMaster", notes, "../notesMasters/notesMaster1.xml", "Internal");
    // Slide and notes refer to each other, so both relationships are needed.
    addRelationshipDocumentTargetMode("slide", notes, ("../slides/slide" + number + ".xml").c_str(), "Internal");
    addRelationshipDocumentTargetMode("notesSlide", part, ("../notesSlides/notesSlide" + number + ".xml").c_str(),
                                      "Internal");
    return part;
}

// Creates the notes master with a theme and enters it in the presentation. _addSlide calls this
// only when no notes master part is registered.
void QXPPTXMLPackager::_addNotesMaster(XMLDocument* presentation) {
    CLData* masterData = _resource(QXcvtPowerPointNotesMasterFileName);
    if (!masterData)
        CL_ASSERTION_FAILURE("failed to load notesMaster1.xml");
    XMLDocument* master =
        documentAtPathOfficeType("/ppt/notesMasters/notesMaster1.xml",
                                 QXcvtContentType_Openxmlformats_Presentationml_NotesMaster, true, masterData);
    std::string themeName;
    CLData* themeData = nullptr;
    if (XMLDocument* theme1 = documentAtPath("/ppt/theme/theme1.xml")) {
        // Takes the first free name from theme2.xml on, so with theme1.xml and theme2.xml present
        // the copy of the first theme becomes theme3.xml.
        for (int n = 2; n <= 99 && themeName.empty(); ++n) {
            const std::string name = "theme" + std::to_string(n) + ".xml";
            if (!fileWrapper()->lookupFileWrapperAtPath(("/ppt/theme/" + name).c_str()))
                themeName = name;
        }
        themeData = packagerBytesOf(theme1);
    } else {
        // Without a first theme, the default one from the resources is stored under that name.
        themeName = "theme1.xml";
        themeData = _resource(QXcvtPowerPointTemplateThemeFileName);
        if (!themeData)
            CL_ASSERTION_FAILURE("failed to load theme1.xml");
    }
    // With all 99 theme names taken, the notes master shares the first theme.
    if (themeName.empty())
        themeName = "theme1.xml";
    else
        documentAtPathOfficeType(("/ppt/theme/" + themeName).c_str(), "theme", true, themeData);
    // Added once the name is settled, so it also holds when the first theme is shared.
    addRelationshipDocumentTargetMode("theme", master, ("../theme/" + themeName).c_str(), "Internal");

    CLString* rId =
        addRelationshipDocumentTargetMode("notesMaster", presentation, "notesMasters/notesMaster1.xml", "Internal");
    XMLElement* list = newList("p:notesMasterIdLst");
    // This entry carries just the relationship id, so the id argument is empty.
    list->addChild(listEntry("p:notesMasterId", "", rId));
    XMLElement* root = presentation->rootElement();
    // Right after the slide master list, where the schema wants it.
    XMLElement* masters = root->firstElementForName("p:sldMasterIdLst");
    long index = masters ? cvt::elementIndex(root, masters) : -1;
    // _addSlide may already have created the slide list. Inserting after the slide masters pushes
    // it down: with masters at 0 and slides at 1, the notes list takes 1 and slides move to 2.
    // Without a master list it goes in first.
    root->insertChildAtIndex(list, static_cast<uint64_t>(index >= 0 ? index + 1 : 0));
}
