/*
 * Declares the exporter that writes a map into a presentation package, with two small structures
 * for the position and the parts of a shape. The caller constructs it and calls perform, which
 * sets up the private state in order: options, root branch, layouts, slide numbers. The private
 * step methods rely on that state, and they use the public building methods to turn text, images,
 * videos and links into slide XML.
 */
#pragma once

#include "converter/qx_branch.h"
#include "core/cl_string.h"

#include <map>
#include <string>

class CLArray;
class CLAttributedString;
class CLData;
class CLDictionary;
class CLFileWrapper;
class CLMutableArray;
class CLObject;
class CLString;
class MMDocument;
class QXConverter;
class QXPPTXMLPackager;
class XMLDocument;
class XMLElement;
// Declaring the type is enough even though it is passed by value below; code that defines or calls
// that method needs the full definition.
struct CLRange;

// A rectangle in EMU: offset x, y and extent cx, cy.
struct pptx_rect {
    // A float holds whole numbers exactly up to 16,777,216. At 914,400 EMU to the inch that is
    // about 18.3 inches; larger values may be rounded by an EMU or more.
    float x = 0, y = 0, cx = 0, cy = 0;
};

// The input of a placeholder text shape and the parts of the shape built from it.
struct _presentation_sp_ctx {
    // The first five members match the arguments of textShapeWithString.
    CLObject* text = nullptr;
    CLString* name = nullptr;
    CLString* type = nullptr;
    uint32_t index = 0;
    XMLDocument* document = nullptr;
    // From here on the members are elements of one p:sp. In PresentationML, nvSpPr holds cNvPr,
    // cNvSpPr and nvPr, and txBody holds bodyPr and lstStyle ahead of the paragraphs.
    XMLElement* sp = nullptr;
    XMLElement* nvSpPr = nullptr;
    XMLElement* cNvPr = nullptr;
    XMLElement* cNvSpPr = nullptr;
    XMLElement* nvPr = nullptr;
    XMLElement* spPr = nullptr;
    XMLElement* txBody = nullptr;
    XMLElement* bodyPr = nullptr;
    XMLElement* lstStyle = nullptr;
};

// One export of the native document into a copy of a presentation template: a slide per branch from the
// slide style sheet, completed with pictures, media, notes, buttons, links and speaker notes.
class qx_PPTXML_export {
public:
    // The pointers are stored as given, without a retain, so the caller has to keep all three
    // objects alive until perform has returned.
    qx_PPTXML_export(QXConverter* converter, MMDocument* document, QXPPTXMLPackager* packager)
        : _converter(converter), _document(document), _packager(packager) {}

    // Raises the converter exception when the export cannot be made.
    void perform();

    // Text to DrawingML.
    XMLElement* _presentation_sp(_presentation_sp_ctx* ctx);
    bool pptx_textToDrawingML(XMLDocument* slide, CLObject* text, XMLElement* txBody, cl_string type);
    XMLElement* pptx_attributedStringParagraphToDrawingML(XMLDocument* slide, CLAttributedString* text, CLRange range);
    void pptx_DrawingML_ApplyAttributes(XMLDocument* slide, XMLElement* rPr, CLDictionary* attributes);
    XMLElement* textShapeWithString(CLObject* text, cl_string name, cl_string type, uint32_t index,
                                    XMLDocument* document);

    // Shapes.
    CLFileWrapper* locateImage(cl_string uri, int width, int height);
    CLFileWrapper* locateVideoPreview(cl_string uri, int width, int height);
    CLString* addImageToContentFolder(CLData* data, cl_string mimeType, cl_string topFolder);
    // The ids and the preview come back through the pointer arguments. On a null result _slide
    // leaves that video out and goes on with the next.
    CLString* addVideoPart(XMLDocument* slide, cl_string address, CLString** videoId, CLString** pictureId,
                           CLString** mediaId, CLData** previewData);
    XMLElement* powerPoint_createImageShapeWithRelationshipId(XMLDocument* slide, cl_string rId, CLData* data,
                                                              cl_string name, cl_string description);
    XMLElement* powerPoint_createVideoShapeWithRelationshipId(XMLDocument* slide, cl_string videoId,
                                                              cl_string pictureId, CLData* previewData, cl_string name,
                                                              cl_string description, cl_string mediaId, int* shapeId);
    XMLElement* powerPoint_timingAddIfNeed(XMLDocument* slide, bool create);
    void powerPoint_AddVideoTiming(XMLDocument* slide, int shapeId);
    XMLElement* powerPoint_createButtonShape(XMLDocument* slide, cl_string target, cl_string text);
    XMLElement* powerPoint_createHyperlinkTextBox(XMLDocument* slide);
    XMLElement* powerPoint_createHyperlinkParagraphWithTarget(XMLDocument* slide, cl_string text, cl_string address,
                                                              int subtype);
    XMLElement* powerPoint_createInternalHyperlinkParagraphWithTarget(XMLDocument* slide, cl_string partName,
                                                                      cl_string text);
    CLString* hyperlinkWithReferenceNode(XMLElement* reference);
    // Adds to lists that the caller has created. _slide still tests includeInExport on the images
    // and videos it finds there.
    void attachmentsForBranch(qx_branch branch, CLMutableArray* images, CLMutableArray* videos, CLMutableArray* links);
    XMLDocument* powerPoint_SlideLayoutForDocument(XMLDocument* slide);
    XMLElement* powerPoint_SlideLayoutShapeByType(XMLDocument* layout, cl_string type, uint32_t index);
    static pptx_rect powerPoint_ShapeRect(XMLElement* shape);
    static void setPowerPoint_ShapeRect(XMLElement* shape, pptx_rect rect);
    void powerPoint_addShape(XMLDocument* slide, XMLElement* shape);

    // Notes, buttons and links: the 1-based number of the slide written for the branch, or -1.
    int slideNumberWithId(cl_string uid);

private:
    void _readOptions();
    void _previewSlide(XMLDocument* master);
    void _slide(XMLElement* element);
    void _footerGrid(XMLDocument* slide, qx_branch branch, bool media, pptx_rect footer);
    void _linkBox(XMLDocument* slide, qx_branch branch, CLArray* links);
    bool _picture(XMLDocument* slide, CLData* data, cl_string target, cl_string name, cl_string description);
    void _speakerNotes(XMLDocument* slide, cl_string comment);
    pptx_rect _fitted(XMLDocument* slide, CLData* data);
    std::string _snippet(const char* name);
    CLString* _copyToOutputFolder(CLFileWrapper* file, cl_string name);
    std::string _paragraphs(XMLDocument* slide, CLObject* text, const std::string& type, bool* ok);
    std::string _attributedParagraphs(XMLDocument* slide, CLAttributedString* text);
    int option(const char* key) const;

    QXConverter* _converter;
    MMDocument* _document;
    QXPPTXMLPackager* _packager;
    // Filled by _readOptions. _previewSlide sets the preview entry back to 0 when it cannot make
    // the slide.
    std::map<std::string, int> _options;
    CLString* _rootBranchId = nullptr;
    CLString* _outputResources = nullptr;
    // The branch whose tree is exported: the one named by _rootBranchId or else the first
    // top-level branch. It is null until perform has chosen it.
    XMLElement* _rootBranch = nullptr;
    bool _numbered = false;
    // Stays empty unless _numbered is true.
    std::string _numberingDescriptor;
    // _slide uses _layout2 for a slide with pictures or videos and _layout4 for one without. Both
    // must be set before the first slide is written.
    XMLDocument* _layout2 = nullptr;
    XMLDocument* _layout4 = nullptr;
    // The slide part number written for each branch uid.
    std::map<std::string, int> _slideNumbers;
};
