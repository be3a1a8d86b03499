/*
 * Turns a map into slides inside an open presentation package. perform reads the options, checks
 * the package, cuts the map down to one root branch and runs an XSLT sheet over it, which yields
 * one element per slide. _slide then finishes each element: it numbers the texts, picks a layout,
 * adds the slide to the package and attaches pictures, videos, links and speaker notes. The
 * numbers of the generated slides are recorded before the first of them is written, because a link
 * may point forward. A fatal problem leaves through fail as a converter exception.
 */
#include "converter/office/qx_PPTXML_export.h"

#include "converter/CVTUtilities.h"
#include "converter/MMDocument.h"
#include "converter/QXConverter.h"
#include "converter/office/QXPPTNumbering.h"
#include "converter/office/QXPPTXMLPackager.h"
#include "converter/office/QXPPTXMLSupport.h"
#include "converter/qx_reference.h"
#include "core/CLArray.h"
#include "core/CLData.h"
#include "core/CLException.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLString.h"
#include "core/HSImageUtility.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

#include <cstdlib>
#include <vector>

using namespace pptx;

namespace {

// Each row holds a converter property name and its default as text. _readOptions loads just these
// keys, and option gives 0 for a key it cannot find, so a new option has no effect until it gets a
// row here.
const char* const IntegerOptions[][2] = {
    {"powerpoint-branch-textnotes", "0"},
    {"powerpoint-branch-pictures", "0"},
    {"powerpoint-branch-comments", "0"},
    {"powerpoint-branch-floatingcomments", "0"},
    {"powerpoint-branch-floatingpictures", "0"},
    {"powerpoint-branch-connections", "0"},
    {"powerpoint-attached-text_as_hypelink", "0"},
    {"powerpoint-attached-hypelink", "0"},
    {"powerpoint-attached-flash_as_hypelink", "0"},
    {"powerpoint-attached-video_in_document", "0"},
    {"powerpoint-attached-video_as_hypelink", "0"},
    {"powerpoint-attached-sound_as_hypelink", "0"},
    {"powerpoint-attached-image_as_hypelink", "0"},
    {"powerpoint-attached-image_in_document", "0"},
    {"powerpoint-mindmap_preview", "0"},
    {"powerpoint-empty-slide", "0"},
    {"powerpoint-numbering", "1"},
    {"powerpoint-numbering-bullets", "1"},
};

const char Prologue[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

[[noreturn]] void fail(const char* reason) {
    CLException::raiseFormat(QXConverterException, "%s", reason);
    std::abort(); // not reached: raiseFormat always throws
}

// Gives every branch without an identifier one, so that its slide can name it.
void identifyBranches(XMLNode* contents) {
    CLMutableArray* branches = cvt::descendantsNamed(contents, "branch");
    for (size_t i = 0; i < branches->count(); ++i) {
        qx_branch branch(static_cast<XMLElement*>(branches->objectAtIndex(i)));
        if (cvt::isEmpty(branch.uid()))
            branch.setUid(CLString::bracketedUUID());
    }
}

// A missing resource gives null, which callers have to handle, while one that cannot be parsed
// ends the export with the given message. Passing the length means the data needs no terminating
// zero.
XMLDocument* parseResource(QXConverter* converter, const char* name, const char* failure) {
    CLData* data = resource(converter, name);
    if (!data)
        return nullptr;
    XMLDocument* document = parse(std::string(static_cast<const char*>(data->bytes()), data->length()));
    if (!document)
        fail(failure);
    return document;
}

} // namespace

int qx_PPTXML_export::option(const char* key) const {
    auto found = _options.find(key);
    return found == _options.end() ? 0 : found->second;
}

// Has to run before the first call of option: until then _options is empty and each option reads
// as 0, even the numbering ones whose default is 1.
void qx_PPTXML_export::_readOptions() {
    _rootBranchId = _converter->propertyString("RootBranchToExport");
    for (const auto& entry : IntegerOptions)
        _options[entry[0]] = _converter->propertyInt(entry[0], std::atoi(entry[1]));
    _outputResources = _converter->propertyString(qxcvt::OutputResourcesFilePath);
}

void qx_PPTXML_export::perform() {
    _readOptions();
    cvt::PoolScope pool;

    XMLDocument* presentation = _packager->documentAtPath("/ppt/presentation.xml");
    if (!presentation || !presentation->rootElement() || !_packager->documentAtPath("[Content_Types].xml"))
        fail("Not valid template document");
    // A main part declared with a template content type would make the result a template too, so
    // the plain presentation type replaces it. Another type is left alone.
    CLString* mainType = _packager->contentTypeForPath("/ppt/presentation.xml");
    if (mainType && str(mainType).find("template") != std::string::npos)
        _packager->setContentTypeForPath(QXcvtContentType_Openxmlformats_Presentationml_PresentationMain,
                                         "/ppt/presentation.xml");
    XMLElement* presentationRoot = presentation->rootElement();
    for (const auto& [prefix, uri] : {std::pair{"r", RelationshipsNamespace}, std::pair{"a", DrawingMLNamespace},
                                      std::pair{"p", PresentationMLNamespace}}) {
        if (!presentationRoot->namespaceForPrefix(prefix))
            presentationRoot->addNamespace(XMLNode::namespaceWithNameStringValue(prefix, uri));
    }
    for (const auto& [extension, type] :
         {std::pair{"gif", "image/gif"}, std::pair{"png", "image/png"}, std::pair{"jpeg", "image/jpeg"},
          std::pair{"jpg", "image/jpeg"}, std::pair{"ico", "image/ico"}, std::pair{"tif", "image/tiff"},
          std::pair{"tiff", "image/tiff"}, std::pair{"bmp", "image/bmp"}, std::pair{"emf", "image/emf"},
          std::pair{"wmf", "image/wmf"}})
        _packager->addExtensionContentType(extension, type);

    _document->preloadStyles();
    XMLDocument* contents = _document->documentAtPath("contents.xml");
    if (!contents || !contents->rootElement())
        fail("The map has no contents to export");
    identifyBranches(contents);

    CLData* sheet = resource(_converter, QXcvtPowerPointXSLTFileName);
    CLMutableDictionary* parameters = CLMutableDictionary::dictionaryWithCapacity(2);
    // The inner single quotes make each value an XPath string literal. Without them YES would be
    // read as a path to elements of that name, and the parameter would not hold the text.
    parameters->setObjectForKey(CLString::stringWithCString(option("powerpoint-empty-slide") ? "'YES'" : "'NO'"),
                                CLString::stringWithCString("include_empty_branches"));
    parameters->setObjectForKey(CLString::stringWithCString(option("powerpoint-branch-textnotes") ? "'YES'" : "'NO'"),
                                CLString::stringWithCString("include_textnote_placeholders"));

    // The requested branch may lie below the top level. An empty id, or one that no branch has,
    // leaves _rootBranch null, and the first top-level branch is taken instead.
    if (!cvt::isEmpty(_rootBranchId))
        _rootBranch = _document->branchForId(_rootBranchId);
    CLArray* roots = _document->rootBranches();
    if (!_rootBranch && roots->count())
        _rootBranch = static_cast<XMLElement*>(roots->objectAtIndex(0));
    if (!_rootBranch)
        fail("The map has no branch to export");
    // Limits the transformation to one tree. If the chosen branch lies deeper, its own top-level
    // ancestor goes too: with roots A and B and a chosen B2 under B, both A and B are detached,
    // and B2 is put back below.
    for (size_t i = 0; i < roots->count(); ++i) {
        auto* other = static_cast<XMLElement*>(roots->objectAtIndex(i));
        if (other != _rootBranch)
            other->detach();
    }
    // A branch chosen below the top is exported as the root of its own tree.
    if (_rootBranch->parent() != contents->rootElement()) {
        // The extra reference keeps the branch alive between leaving its old parent and joining
        // the new one, when the tree may hold no reference to it.
        _rootBranch->retain();
        _rootBranch->detach();
        contents->rootElement()->addChild(_rootBranch);
        _rootBranch->release();
    }

    CLError* error = nullptr;
    XMLDocument* slides = sheet ? contents->objectByApplyingXSLTArgumentsError(sheet, parameters, &error) : nullptr;
    if (!slides || !slides->rootElement())
        fail("The slides could not be made from the map");

    _numbered = _document->numbering() > 0 && option("powerpoint-numbering");
    if (_numbered) {
        // With numbering 3 and start level 2 the text is "QX_ZV3NUMBERING_3_2_-1". _slide later
        // writes it into the slide of the root branch.
        _numberingDescriptor = str(CLString::stringWithFormat("%s_%i_%i_%i", "QX_ZV3NUMBERING", _document->numbering(),
                                                              _document->numberingStartLevel(), -1));
    }

    XMLDocument* master = _packager->documentAtPathOfficeType(
        "/ppt/slideMasters/slideMaster1.xml", QXcvtContentType_Presentationml_SlideMaster, true, nullptr);
    _layout2 = _packager->powerPoint_addLayoutToMasterSlide(
        parseResource(_converter, QXcvtPowerPointLayout2FileName, "A slide layout could not be read"), master, nullptr);
    _layout4 = _packager->powerPoint_addLayoutToMasterSlide(
        parseResource(_converter, QXcvtPowerPointLayout4FileName, "A slide layout could not be read"), master, nullptr);

    // The preview adds a slide part of its own, so it must come before the existing slides are
    // listed; otherwise the numbers recorded for the generated slides would not allow for it.
    if (option("powerpoint-mindmap_preview"))
        _previewSlide(master);

    // Slides get the part numbers after the ones the template and the preview already have.
    CLArray* elements = slides->rootElement()->children();
    // Ends as the highest number in use, not the number of parts. With slide1.xml and slide12.xml,
    // atoi reads 1 and 12, stopping at the dot, so the first generated slide is expected to be
    // number 13.
    int next = 0;
    CLArray* existing = _packager->pathsAtContentType(QXcvtContentType_Openxmlformats_Presentationml_Slide);
    for (size_t i = 0; i < existing->count(); ++i) {
        std::string name = str(static_cast<CLString*>(existing->objectAtIndex(i))->lastPathComponent());
        if (name.starts_with("slide"))
            next = std::max(next, std::atoi(name.c_str() + 5));
    }
    // Elements are gathered in the order in which _slide is called on them below. The recorded
    // numbers fit only while both orders agree and _slide adds one part per element.
    std::vector<XMLElement*> slideElements;
    for (size_t i = 0; i < elements->count(); ++i) {
        auto* element = dynamic_cast<XMLElement*>(elements->objectAtIndex(i));
        if (!element)
            continue;
        slideElements.push_back(element);
        std::string name = lastString(element, "p:cSld/@name");
        if (name.size() >= 2 && name.front() == '{' && name.back() == '}')
            name = name.substr(1, name.size() - 2);
        // A slide without a name still uses up a number: with next at 2 and the second of three
        // slides unnamed, the entries are 3 and 5. If a name occurs twice, emplace keeps the first
        // number.
        if (!name.empty())
            _slideNumbers.emplace(name, next + static_cast<int>(slideElements.size()));
    }
    for (XMLElement* element : slideElements)
        _slide(element);

    qx_branch root(_rootBranch);
    _packager->setDocumentCreator(_document->documentAuthor());
    CLString* title = _document->documentTitle();
    _packager->setDocumentTitle(cvt::isEmpty(title) ? root.title() : title);
    _packager->setDocumentRevision("1");
    _packager->setDocumentLastModified(_document->documentAuthor());
    _packager->commitAllDocuments();
}

// Takes the picture set as a converter property, or else asks locateImage for one and stores it in
// that property. Without picture data, the layout or the empty slide, it makes no slide and
// switches the option off, and the export goes on.
void qx_PPTXML_export::_previewSlide(XMLDocument* master) {
    CLFileWrapper* picture = _converter->propertyFile("MindMapImage");
    if (!picture) {
        picture = locateImage("qxcvt://MindMapPreview/", 800, 800);
        if (picture)
            _converter->setPropertyFile("MindMapImage", picture);
    }
    CLData* data = picture ? picture->regularFileContents() : nullptr;
    if (!data || data->length() == 0) {
        _options["powerpoint-mindmap_preview"] = 0;
        return;
    }
    CLString* layoutPath = nullptr;
    XMLDocument* layout5 = _packager->powerPoint_addLayoutToMasterSlide(
        parseResource(_converter, QXcvtPowerPointLayout5FileName, "A slide layout could not be read"), master,
        &layoutPath);
    XMLDocument* empty =
        parseResource(_converter, QXcvtPowerPointPPTEmptySlideTemplateFileName, "The empty slide could not be read");
    if (!empty || !layout5) {
        _options["powerpoint-mindmap_preview"] = 0;
        return;
    }
    XMLDocument* slide = _packager->powerPoint_addSlideToLayout(empty, layout5, layoutPath);
    if (!slide)
        fail("The map preview slide could not be added");
    XMLElement* title = textShapeWithString(lineEndingsToSpaces(str(qx_branch(_rootBranch).title())).empty()
                                                ? clstr("")
                                                : clstr(lineEndingsToSpaces(str(qx_branch(_rootBranch).title()))),
                                            "Map preview title", "title", 1, nullptr);
    XMLElement* image = nullptr;
    if (CLString* part = addImageToContentFolder(data, nullptr, "ppt")) {
        CLString* rId = _packager->addRelationshipDocumentTargetMode(
            "image", slide, relativePath(folderOf(str(layoutPath)), str(part)).c_str(), "Internal");
        image = powerPoint_createImageShapeWithRelationshipId(slide, rId, data, "QX__map__preview", "Map preview");
    }
    if (title)
        powerPoint_addShape(slide, title);
    if (image)
        powerPoint_addShape(slide, image);
}

// Looks for a stored name inside the given text instead of asking for equality, so both "B7" and
// "{B7}" find the slide stored as "B7". A plain key look-up would miss the longer form.
int qx_PPTXML_export::slideNumberWithId(cl_string uid) {
    const std::string text = cvt::text(uid);
    for (const auto& [name, number] : _slideNumbers) {
        if (!name.empty() && text.find(name) != std::string::npos)
            return number;
    }
    return -1;
}

void qx_PPTXML_export::_slide(XMLElement* element) {
    std::string name = lastString(element, "p:cSld/@name");
    // The name "{B7}" gives the uid "B7". A slide whose name leads to no branch is still written,
    // but without numbering, media, links or speaker notes; branchElement guards those steps.
    const std::string uid = name.size() >= 2 ? name.substr(1, name.size() - 2) : std::string();
    XMLElement* branchElement = uid.empty() ? nullptr : _document->branchForId(uid.c_str());
    qx_branch branch(branchElement);

    bool failed = false;
    XMLNode* titleNode = last(element, "p:cSld/p:spTree/p:sp[1]/p:txBody/a:p[1]/a:r/a:t", &failed);
    if (failed)
        fail("A slide title could not be found");
    if (titleNode) {
        std::string title = lineEndingsToSpaces(str(titleNode->stringValue()));
        CLString* numbering = _numbered && branchElement ? branchNumberingString(_document, branch) : nullptr;
        if (!cvt::isEmpty(numbering))
            title = str(numbering) + " " + title;
        titleNode->setStringValue(title.c_str());

        CLArray* bullets =
            nodes(element, "p:cSld/p:spTree/p:sp[p:nvSpPr/p:cNvPr/@name='_QX_BulletList_']/p:txBody/descendant::a:t",
                  &failed);
        if (failed)
            fail("A slide's bullet list could not be found");
        std::vector<XMLElement*> included;
        if (_numbered && branchElement) {
            CLArray* children = branch.subbranches();
            for (size_t i = 0; i < children->count(); ++i) {
                auto* child = static_cast<XMLElement*>(children->objectAtIndex(i));
                if (qx_branch(child).includeInExport())
                    included.push_back(child);
            }
        }
        // Bullets and sub-branches are paired by position, which works only when the counts agree.
        // Of three sub-branches with one excluded from export, two remain, so two bullets can be
        // numbered, while three bullets would get no numbers.
        const bool numberedBullets = _numbered && bullets->count() == included.size();
        for (size_t i = 0; i < bullets->count(); ++i) {
            auto* node = static_cast<XMLNode*>(bullets->objectAtIndex(i));
            std::string text = str(node->stringValue());
            if (numberedBullets && option("powerpoint-numbering-bullets")) {
                // Climbs from the text node to its paragraph and replaces the paragraph's
                // properties, so that no bullet sign stands beside the number. The schema wants
                // a:pPr as the first child of a:p, hence index 0. The climb ends at the text body.
                for (XMLNode* up = node->parent(); up; up = up->parent()) {
                    const std::string upName = str(up->name());
                    if (upName == "a:p") {
                        XMLElement* pPr = parseElement("<a:pPr" + namespaceDeclarations() +
                                                       " marL=\"0\" indent=\"0\"><a:buNone/></a:pPr>");
                        if (XMLElement* existing = static_cast<XMLElement*>(up)->firstElementForName("a:pPr"))
                            existing->detach();
                        static_cast<XMLElement*>(up)->insertChildAtIndex(pPr, 0);
                        break;
                    }
                    if (upName == "p:txBody")
                        break;
                }
            }
            // A second check on the pairing: a bullet that differs from its sub-branch's title
            // gets no number. The comparison comes before line endings become spaces, because a
            // title with a line break would not match afterwards.
            if (numberedBullets && str(qx_branch(included[i]).title()) == text) {
                CLString* numbering = branchNumberingString(_document, qx_branch(included[i]));
                if (!cvt::isEmpty(numbering))
                    text = str(numbering) + " " + text;
            }
            node->setStringValue(lineEndingsToSpaces(text).c_str());
        }
    }

    XMLElement* picture = branchElement ? branch.picture() : nullptr;
    // Only the value 2 puts the branch picture on the slide; 0 and 1 both leave it off here.
    const bool showPicture =
        picture && option("powerpoint-branch-pictures") == 2 && qx_reference(picture).includeInExport();
    CLArray* floating = branchElement ? branch.floatingPictures() : nullptr;
    const bool showFloating = floating && floating->count() && option("powerpoint-branch-floatingpictures");
    CLMutableArray* images = CLMutableArray::arrayWithCapacity(0);
    CLMutableArray* videos = CLMutableArray::arrayWithCapacity(0);
    CLMutableArray* links = CLMutableArray::arrayWithCapacity(0);
    if (branchElement)
        attachmentsForBranch(branch, images, videos, links);
    // Settled from the references, before a file has been looked up. A slide whose only picture
    // later proves missing or empty therefore keeps the media layout.
    const bool media = showPicture || showFloating || images->count() || videos->count();
    XMLDocument* layout = media ? _layout2 : _layout4;
    CL_PARAMETER_ASSERT(layout, "part && name");
    pptx_rect footer = powerPoint_ShapeRect(
        static_cast<XMLElement*>(last(layout, "//p:cSld/p:spTree/p:sp[p:nvSpPr/p:cNvPr/@name = 'Footer']")));

    // Writing the element out and parsing it again gives the slide a document of its own. The
    // search stops at the first '>', so a declaration on a nested element does not count. Position
    // 6 is the length of "<p:sld", so the declarations land inside the start tag.
    std::string xml = xmlText(element);
    // The slide carries the prefixes it uses, whatever its parent declared.
    if (xml.starts_with("<p:sld") && xml.substr(0, xml.find('>')).find("xmlns:p=") == std::string::npos)
        xml.insert(6, namespaceDeclarations());
    XMLDocument* parsed = parse(Prologue + xml);
    if (!parsed)
        fail("A slide could not be read");
    XMLDocument* slide = _packager->powerPoint_addSlideWithXMLDocument(parsed, layout);
    if (!slide)
        fail("A slide could not be added");

    if (_numbered && _rootBranch && uid == str(qx_branch(_rootBranch).uid())) {
        if (auto* group = static_cast<XMLElement*>(last(slide, "//p:cSld/p:spTree/p:nvGrpSpPr/p:cNvPr")))
            cvt::setAttribute(group, _numberingDescriptor.c_str(), "name");
    }
    // slideFooterPlaceholder is a marker, not a PresentationML element, so it has no place in a
    // finished slide. Without a branch there is nothing to fill a grid with, and the marker is
    // just removed.
    if (branchElement && last(slide, "p:cSld/p:spTree/slideFooterPlaceholder"))
        _footerGrid(slide, branch, media, footer);
    else if (XMLNode* marker = last(slide, "p:cSld/p:spTree/slideFooterPlaceholder"))
        marker->detach();
    CLArray* connections = branchElement ? branch.connections() : nullptr;
    if (links->count() || (connections && connections->count() && option("powerpoint-branch-connections")))
        _linkBox(slide, branch, links);

    if (showPicture) {
        qx_reference reference(picture);
        CLFileWrapper* file = locateImage(reference.target(), 0, 0);
        CLData* data = file ? file->regularFileContents() : nullptr;
        // Missing or empty image data is passed over without a message; the warning is for an
        // image that was found but could not be stored.
        if (data && data->length()) {
            CLString* shapeName = CLString::stringWithFormat("_QX_%s_branch_%d_%d", cvt::text(reference.uid()), 64, 64);
            if (!_picture(slide, data, reference.target(), shapeName, reference.title()))
                _converter->addWarning("p: failed to add image to pptx document");
        }
    }
    for (size_t i = 0; showFloating && i < floating->count(); ++i) {
        qx_reference reference(static_cast<XMLElement*>(floating->objectAtIndex(i)));
        if (!reference.includeInExport())
            continue;
        CLFileWrapper* file = locateImage(reference.target(), 0, 0);
        CLData* data = file ? file->regularFileContents() : nullptr;
        if (data && data->length()) {
            _picture(
                slide, data, reference.target(),
                CLString::stringWithFormat("_QX_%s_floating_%d_%d_%d_%d", cvt::text(reference.uid()), 100, 100, 64, 64),
                reference.title());
        }
    }
    for (size_t i = 0; i < images->count(); ++i) {
        qx_reference reference(static_cast<XMLElement*>(images->objectAtIndex(i)));
        if (!reference.includeInExport())
            continue;
        CLFileWrapper* file = _document->lookupFile(reference.target());
        CLData* data = file ? file->regularFileContents() : nullptr;
        if (data && data->length())
            _picture(slide, data, reference.target(), "_QX_Attachment", reference.title());
    }
    for (size_t i = 0; i < videos->count(); ++i) {
        qx_reference reference(static_cast<XMLElement*>(videos->objectAtIndex(i)));
        if (!reference.includeInExport())
            continue;
        CLString *videoId = nullptr, *pictureId = nullptr, *mediaId = nullptr;
        CLData* preview = nullptr;
        if (!addVideoPart(slide, reference.target(), &videoId, &pictureId, &mediaId, &preview))
            continue;
        int shapeId = 0;
        XMLElement* shape = powerPoint_createVideoShapeWithRelationshipId(
            slide, videoId, pictureId, preview, "_QX_Attachment", reference.title(), mediaId, &shapeId);
        if (!shape)
            continue;
        // The timing is tied to the video through shapeId, which is known only once the shape has
        // been made.
        powerPoint_AddVideoTiming(slide, shapeId);
        powerPoint_addShape(slide, shape);
    }
    CLString* comment = branchElement ? branch.comment() : nullptr;
    if (!cvt::isEmpty(comment) && option("powerpoint-branch-comments"))
        _speakerNotes(slide, comment);
}

// Stores the image as a part, relates the slide to it, then places a shape that uses the
// relationship id, each step needing the result of the one before. False means that no part was
// stored, and the slide is then unchanged.
bool qx_PPTXML_export::_picture(XMLDocument* slide, CLData* data, cl_string target, cl_string name,
                                cl_string description) {
    CLString* path = clstr(cvt::text(target));
    HSImageType type = HSImageUtility::typeForExtension(path->pathExtension());
    CLData* stored = data;
    CLString* mimeType = nullptr;
    // A PDF is replaced by a PNG requested from the converter, and the part is stored under the
    // PNG type. Lowering the extension first lets "PDF" take the same path.
    if (str(path->pathExtension()->lowercaseString()) == "pdf") {
        CLFileWrapper* raster = _converter->askMissingImage(target, "image/png", 64, 64);
        stored = raster ? raster->regularFileContents() : nullptr;
        if (!stored || stored->length() == 0)
            return false;
        mimeType = clstr("image/png");
    } else {
        mimeType = HSImageUtility::mimeTypeForType(type);
    }
    CLString* part = addImageToContentFolder(stored, mimeType, "ppt");
    if (!part)
        return false;
    CLString* slidePath = _packager->pathForDocument(slide);
    // A relationship target is given relative to the folder of its source part: from
    // /ppt/slides/slide3.xml to /ppt/media/image1.png it is ../media/image1.png.
    CLString* rId = _packager->addRelationshipDocumentTargetMode(
        "image", slide, relativePath(folderOf(str(slidePath)), str(part)).c_str(), "Internal");
    XMLElement* shape = powerPoint_createImageShapeWithRelationshipId(slide, rId, data, name, description);
    if (shape)
        powerPoint_addShape(slide, shape);
    return true;
}

void qx_PPTXML_export::_speakerNotes(XMLDocument* slide, cl_string comment) {
    // The slide's own notes relationship names its notes page, whatever slides the template had.
    CLArray* relationships = _packager->relationshipForDocumentWithType(slide, "notesSlide");
    CLString* slidePath = _packager->pathForDocument(slide);
    if (!relationships || !slidePath)
        return;
    // A target such as ../notesSlides/notesSlide3.xml is resolved against the slide's folder
    // /ppt/slides and becomes /ppt/notesSlides/notesSlide3.xml.
    CLString* target = QXOfficeXMLPackager::targetOfRelationship(static_cast<XMLElement*>(relationships->lastObject()));
    XMLDocument* notes =
        target ? _packager->documentAtPath(resolvePath(folderOf(str(slidePath)), str(target)).c_str()) : nullptr;
    // Replaces the text of the last run found and adds no run, so a notes page without one stays
    // as it is and the comment is not exported.
    if (XMLNode* run = last(notes, "/p:notes/p:cSld/p:spTree/p:sp/p:txBody/a:p/a:r/a:t"))
        run->setStringValue(cvt::text(comment));
}
