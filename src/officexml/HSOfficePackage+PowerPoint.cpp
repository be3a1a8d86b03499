/*
 * Adds slides and slide layouts to a presentation package and finds its main part. Each add method
 * numbers the new part above the highest of its kind, creates it, links it by relationships and
 * lists it in the XML of its owner, the presentation or the master. The relationship has to exist
 * before the list entry, because the entry quotes its id. Storing the owner's edited XML is the
 * last step. A slide also gets a notes slide, which in turn needs a notes master in the package.
 */
#include "officexml/HSOfficePackage.h"

#include "officexml/OfficePackageConstants.h"
#include "officexml/OfficeXPath.h"
#include "officexml/QXExportXMLTemplateManager.h"
#include "platform/foundation/Exception.h"

#include <algorithm>
#include <cstdlib>

using platform::Data;
using platform::XMLDocument;
using platform::XMLElement;
using platform::assertionFailure;
using namespace officexml;

namespace {

// Starts from 0, so a package without such parts yields 0 and the caller's + 1 makes the first
// number 1. Numbers 1 and 4 yield 4: gaps are not refilled, which keeps the new name clear of the
// existing ones.
int64_t highestNumber(const HSOfficePackage& package, const char* contentType, const std::string& prefix) {
    int64_t highest = 0;
    for (const auto& part : package.partsForContentType(contentType))
        highest = std::max(highest, part->numberAfterPrefix(prefix));
    return highest;
}

// An empty file counts as a failure too, since a part made from it would hold no XML. The failure
// is reported with the template's name.
Data bundledPart(const std::string& name) {
    Data data;
    std::string path = officeXMLResourcePath(name);
    if (path.empty() || !Data::readFile(path, data) || data.empty())
        assertionFailure("failed to load PPTX_Transform/" + name);
    return data;
}

} // namespace

std::shared_ptr<HSOfficePackagePart> HSOfficePackage::powerPoint_presentationPart() const {
    auto parts = partsForContentType(kContentType_Openxmlformats_Presentationml_PresentationMain);
    return parts.empty() ? nullptr : parts.back();
}

std::shared_ptr<HSOfficePackagePart>
HSOfficePackage::powerPoint_addSlideWithXMLDocumentLayoutPart(const XMLDocument& slideDocument,
                                                             HSOfficePackagePart& layout) {
    // The same number names the slide and its notes slide, so slide3.xml is paired with
    // notesSlide3.xml.
    const int64_t number = highestNumber(*this, kContentType_Openxmlformats_Presentationml_Slide, "slide") + 1;
    const std::string slideFile = "slide" + std::to_string(number) + ".xml";
    auto slide = createPartWithPathContentTypePartData("/ppt/slides/" + slideFile,
                                                       kContentType_Openxmlformats_Presentationml_Slide,
                                                       slideDocument.XMLData());
    auto presentation = partForPath("/ppt/presentation.xml");
    if (!slide || !presentation)
        return nullptr;
    auto slideRelationship = presentation->createRelationshipForTargetTargetModeRelationshipType(
        "slides/" + slideFile, HSOfficePackageRelationship::Internal, kRelationshipType_PPT_Slide);
    XMLDocument xml = presentation->XMLPartDocument();
    XMLElement root = xml ? xml.rootElement() : XMLElement();
    if (!root)
        return nullptr;
    // Tells a query that could not run from one that found nothing. Finding nothing is normal for
    // a presentation without slides, and the list is then created.
    bool failed = false;
    auto lists = nodes(root, "p:sldIdLst", &failed);
    if (failed)
        return nullptr;
    XMLElement list = lists.empty() ? XMLElement() : lists.back().asElement();
    if (!list) {
        list = XMLElement("p:sldIdLst");
        // Index 1 places the list after the first child, normally the slide master list. The min
        // covers a root without children, where 1 would lie past the end.
        root.insertChild(list, std::min<size_t>(1, root.childCount()));
    }
    // Starting at 255 keeps new ids at 256 or above, the lowest value the schema allows for a
    // slide. Entries 256 and 260 give 261, and an empty list gives 256.
    int64_t highest = 255;
    bool any = false;
    for (const XMLElement& entry : list.childElements()) {
        any = true;
        if (auto id = entry.attributeValue("id"))
            highest = std::max<int64_t>(highest, std::atoll(id->c_str()));
    }
    XMLElement entry("p:sldId");
    entry.setAttribute("id", std::to_string(any ? highest + 1 : 256));
    entry.setAttribute("r:id", slideRelationship->relationshipID(), kNamespaceR);
    list.addChild(entry);

    slide->createRelationshipForTargetTargetModeRelationshipType(
        "../slideLayouts/" + layout.fileName(), HSOfficePackageRelationship::Internal, kRelationshipType_PPT_SlideLayout);

    // A presentation has at most one notes master, so it is created for the first slide that finds
    // none and reused afterwards.
    if (partsForContentType(kContentType_Openxmlformats_Presentationml_NotesMaster).empty()) {
        auto master = createPartWithPathContentTypePartData("/ppt/notesMasters/notesMaster1.xml",
                                                            kContentType_Openxmlformats_Presentationml_NotesMaster,
                                                            bundledPart("notesMaster1.xml"));
        master->createRelationshipForTargetTargetModeRelationshipType(
            "../theme/theme1.xml", HSOfficePackageRelationship::Internal, kRelationshipType_PPT_Theme);
        auto masterRelationship = presentation->createRelationshipForTargetTargetModeRelationshipType(
            "notesMasters/notesMaster1.xml", HSOfficePackageRelationship::Internal, kRelationshipType_PPT_NotesMaster);
        XMLElement masterList("p:notesMasterIdLst");
        XMLElement masterId("p:notesMasterId");
        masterId.setAttribute("r:id", masterRelationship->relationshipID(), kNamespaceR);
        masterList.addChild(masterId);
        // Index 1 again, which pushes a slide list inserted there earlier to index 2. That gives
        // the order the schema wants: slide masters, notes masters, slides.
        root.insertChild(masterList, std::min<size_t>(1, root.childCount()));
    }
    const std::string notesFile = "notesSlide" + std::to_string(number) + ".xml";
    auto notes = createPartWithPathContentTypePartData("/ppt/notesSlides/" + notesFile,
                                                       kContentType_Openxmlformats_Presentationml_NotesSlide,
                                                       bundledPart("notesSlide1.xml"));
    // The notes slide refers to its master and its slide, and the slide refers back to the notes,
    // so either one can be reached from the other.
    notes->createRelationshipForTargetTargetModeRelationshipType(
        "../notesMasters/notesMaster1.xml", HSOfficePackageRelationship::Internal, kRelationshipType_PPT_NotesMaster);
    notes->createRelationshipForTargetTargetModeRelationshipType("../slides/" + slideFile,
                                                                 HSOfficePackageRelationship::Internal,
                                                                 kRelationshipType_PPT_Slide);
    slide->createRelationshipForTargetTargetModeRelationshipType(
        "../notesSlides/" + notesFile, HSOfficePackageRelationship::Internal, kRelationshipType_PPT_NotesSlide);
    // Stored once, after both lists are complete, so the slide entry and a new notes master entry
    // go in together.
    presentation->setXMLPartDocument(xml);
    return slide;
}

std::shared_ptr<HSOfficePackagePart>
HSOfficePackage::powerPoint_addLayoutWithXMLDocumentToMasterSlide(const XMLDocument& layoutDocument,
                                                                 HSOfficePackagePart& master) {
    const int64_t number = highestNumber(*this, kContentType_Openxmlformats_Presentationml_SlideLayout, "slideLayout") + 1;
    const std::string layoutFile = "slideLayout" + std::to_string(number) + ".xml";
    auto layout = createPartWithPathContentTypePartData("/ppt/slideLayouts/" + layoutFile,
                                                        kContentType_Openxmlformats_Presentationml_SlideLayout,
                                                        layoutDocument.XMLData());
    if (!layout)
        return nullptr;
    // Master and layout refer to each other. Only the master's relationship id is needed below,
    // for the list entry.
    auto relationship = master.createRelationshipForTargetTargetModeRelationshipType(
        "../slideLayouts/" + layoutFile, HSOfficePackageRelationship::Internal, kRelationshipType_PPT_SlideLayout);
    layout->createRelationshipForTargetTargetModeRelationshipType(
        "../slideMasters/" + master.fileName(), HSOfficePackageRelationship::Internal, kRelationshipType_PPT_SlideMaster);
    XMLDocument xml = master.XMLPartDocument();
    XMLElement root = xml ? xml.rootElement() : XMLElement();
    if (!root)
        return nullptr;
    bool failed = false;
    auto lists = nodes(xml, "/p:sldMaster/p:sldLayoutIdLst", &failed);
    if (failed)
        return nullptr;
    XMLElement list = lists.empty() ? XMLElement() : lists.back().asElement();
    // Layout ids lie above 2147483648, beyond int32_t, hence the 64-bit arithmetic. A master
    // without a list starts at 2147483649; entries 2147483649 and 2147483655 give 2147483656.
    int64_t id = 2147483649LL;
    if (list) {
        int64_t highest = 2147483648LL;
        for (const XMLElement& entry : list.childElements()) {
            auto value = entry.attributeValue("id");
            // An entry without an id counts as the floor value, so it cannot influence the
            // maximum.
            highest = std::max<int64_t>(highest, value ? std::atoll(value->c_str()) : 2147483648LL);
        }
        id = highest + 1;
    } else {
        // After the shape tree's slide data and colour map, where the schema wants the list.
        list = XMLElement("p:sldLayoutIdLst");
        // Appending is the fallback when none of the later siblings is present. With children
        // p:cSld, p:clrMap and p:txStyles, the loop stops at p:txStyles and the list goes in just
        // before it.
        size_t index = root.childCount();
        for (const XMLElement& child : root.childElements())
            if (child.name() == "p:timing" || child.name() == "p:hf" || child.name() == "p:txStyles" ||
                child.name() == "p:transition" || child.name() == "p:extLst") {
                index = child.index();
                // The first match has to end the search; a later one would put the list behind an
                // element it must precede.
                break;
            }
        root.insertChild(list, index);
    }
    XMLElement entry("p:sldLayoutId");
    entry.setAttribute("id", std::to_string(id));
    entry.setAttribute("r:id", relationship->relationshipID(), kNamespaceR);
    list.addChild(entry);
    master.setXMLPartDocument(xml);
    return layout;
}
