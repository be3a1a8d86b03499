/*
 * Declares the packager that turns PowerPoint packages into documents and back, with the names it
 * shares with the import and export jobs. The constants cover resource files, content types,
 * relationship parts and the marks to be replaced in XML snippets. A conversion first asks the
 * matching canConvert method, which prepares the part templates, and then calls the convert
 * method, which creates a job working on this packager. Slides and layouts are added through the
 * powerPoint_ methods, which share private helpers for numbering and linking parts.
 */
#pragma once

#include "converter/QXOfficeXMLPackager.h"

class MMDocument;

// Names of the PowerPoint converter's resources, content types and snippet placeholders.
namespace pptx {
inline constexpr const char kCvtImagePrefix[] = "image";
inline constexpr const char kCvtDocumentMediaFolderPath[] = "media";
inline constexpr const char QXcvtWord2HTMLXSLTFileName[] = "word_to_html.xsl";
inline constexpr const char QXcvtPowerPointXSLTFileName[] = "qx_to_powerpointxml.xsl";
inline constexpr const char QXcvtPowerPointLayout2FileName[] = "QXPPTLayout2.xml";
inline constexpr const char QXcvtPowerPointLayout4FileName[] = "QXPPTLayout4.xml";
inline constexpr const char QXcvtPowerPointLayout5FileName[] = "QXPPTLayout5.xml";
// This resource and the next are required when a slide is added: a missing notes slide, or a
// missing notes master when one has to be created, is an assertion failure.
inline constexpr const char QXcvtPowerPointNotesMasterFileName[] = "notesMaster1.xml";
inline constexpr const char QXcvtPowerPointNotesSlideFileName[] = "notesSlide1.xml";
inline constexpr const char QXcvtPowerPointPPTEmptySlideTemplateFileName[] = "PPTEmptySlideTemplate.xml";
// Used for the notes master only when the package has no theme1.xml; it is then stored under that
// name, not this one.
inline constexpr const char QXcvtPowerPointTemplateThemeFileName[] = "DefaultTheme.xml";
// Short forms of the content types. Each one is contained in the matching full name further down;
// getSlideLayoutByType looks parts up with the short form.
inline constexpr const char QXcvtContentType_Presentationml_PresentationMain[] = "presentationml.presentation.main";
inline constexpr const char QXcvtContentType_Presentationml_Slide[] = "presentationml.slide";
inline constexpr const char QXcvtContentType_Presentationml_SlideLayout[] = "presentationml.slideLayout";
inline constexpr const char QXcvtContentType_Presentationml_SlideMaster[] = "presentationml.slideMaster";
inline constexpr const char QXcvtContentType_Presentationml_NotesMaster[] = "presentationml.notesMaster";
inline constexpr const char QXcvtContentType_Presentationml_NotesSlide[] = "presentationml.notesSlide";
// Full content types, as they are given to new parts and used to list the registered ones when the
// next number is worked out.
inline constexpr const char QXcvtContentType_Openxmlformats_Presentationml_PresentationMain[] =
    "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml";
inline constexpr const char QXcvtContentType_Openxmlformats_Presentationml_Slide[] =
    "application/vnd.openxmlformats-officedocument.presentationml.slide+xml";
inline constexpr const char QXcvtContentType_Openxmlformats_Presentationml_SlideLayout[] =
    "application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml";
inline constexpr const char QXcvtContentType_Openxmlformats_Presentationml_SlideMaster[] =
    "application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml";
inline constexpr const char QXcvtContentType_Openxmlformats_Presentationml_NotesMaster[] =
    "application/vnd.openxmlformats-officedocument.presentationml.notesMaster+xml";
inline constexpr const char QXcvtContentType_Openxmlformats_Presentationml_NotesSlide[] =
    "application/vnd.openxmlformats-officedocument.presentationml.notesSlide+xml";
// The main parts of a template and of a slide show, read like a presentation.
inline constexpr const char ContentType_Template[] =
    "application/vnd.openxmlformats-officedocument.presentationml.template.main+xml";
inline constexpr const char ContentType_SlideShow[] =
    "application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml";
inline constexpr const char QXcvtPartRelationshipsFileExtension[] = "rels";
// By the packaging convention the relationships of "/ppt/slides/slide1.xml" are kept in
// "/ppt/slides/_rels/slide1.xml.rels".
inline constexpr const char QXcvtPartRelationshipsFolder[] = "_rels";
// A complete relationships part with no entries, so it is valid XML before the first relationship
// is added.
inline constexpr const char QXcvtRelationshipsDocumentTemlate[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>";
// Unlike the other marks this is a printf format: it needs a number filled in before it can be
// searched for. With 3 it reads "__VIDEO__SEQ__ID3__".
inline constexpr const char kCvtPowerPointVideoTimingItem__VIDEO__SEQ__ID__[] = "__VIDEO__SEQ__ID%d__";
inline constexpr const char kCvtPowerPointVideoTimingItem__VIDEO__SPID__[] = "__VIDEO__SPID__";
inline constexpr const char kCvtButtonShapeTemplate__BUTTON__ID__[] = "__BUTTON__ID__";
inline constexpr const char kCvtButtonShapeTemplate__BUTTON__TEXT__[] = "__BUTTON__TEXT__";
inline constexpr const char kCvtButtonShapeTemplate__BUTTON__LINK__ID__[] = "__BUTTON__LINK__ID__";
inline constexpr const char kCvtPictureShapeTemplate__PICTURE__ID__[] = "__PICTURE__ID__";
inline constexpr const char kCvtPictureShapeTemplate__PICTURE__NAME__[] = "__PICTURE__NAME__";
inline constexpr const char kCvtPictureShapeTemplate__PICTURE__DESCRIPTION__[] = "__PICTURE__DESCRIPTION__";
inline constexpr const char kCvtPictureShapeTemplate__PICTURE__TITLE__[] = "__PICTURE__TITLE__";
inline constexpr const char kCvtPictureShapeTemplate__IMAGE__PART__RELATIONSHIP__ID__[] =
    "__IMAGE__PART__RELATIONSHIP__ID__";
inline constexpr const char kCvtPictureShapeTemplate__X__OFF__[] = "__X__OFF__";
inline constexpr const char kCvtPictureShapeTemplate__Y__OFF__[] = "__Y__OFF__";
inline constexpr const char kCvtPictureShapeTemplate__CX__EXT__[] = "__CX__EXT__";
inline constexpr const char kCvtPictureShapeTemplate__CY__EXT__[] = "__CY__EXT__";
inline constexpr const char kCvtVideoShapeTemplate__VIDEO__URI__GUID__[] = "__VIDEO__URI__GUID__";
// The closing underscores keep this mark from matching inside "__VIDEO__ID2__", so the two can be
// replaced in either order.
inline constexpr const char kCvtVideoShapeTemplate__VIDEO__ID__[] = "__VIDEO__ID__";
inline constexpr const char kCvtVideoShapeTemplate__VIDEO__ID2__[] = "__VIDEO__ID2__";
inline constexpr const char kCvtTextShapeTemplate__TEXT__SHAPE__ID__[] = "__TEXT__SHAPE__ID__";
inline constexpr const char kCvtTextShapeTemplate__TEXT__SHAPE__NAME__[] = "__TEXT__SHAPE__NAME__";
inline constexpr const char kCvtTextShapeTemplate__TEXT__SHAPE__CONTENT__[] = "__TEXT__SHAPE__CONTENT__";
// The text ends in "NAME__", unlike the constant's name. It is therefore not the start of the
// INDEX mark below, and replacing one leaves the other whole.
inline constexpr const char kCvtTextShapeTemplate__TEXT__SHAPE__TYPE__[] = "__TEXT__SHAPE__TYPE__NAME__";
inline constexpr const char kCvtTextShapeTemplate__TEXT__SHAPE__TYPE__INDEX__[] = "__TEXT__SHAPE__TYPE__INDEX__";
} // namespace pptx

// The packager of PowerPoint presentations (PPTX, POTX, PPSX): starts the import and export jobs and adds
// slides, slide layouts, the notes master and notes slides with their relationships, ids and content
// types. Shape and button ids are counted per packager, so each conversion numbers its own shapes.
class QXPPTXMLPackager : public QXOfficeXMLPackager {
public:
    // Returns the base type because the format registration takes this function as its factory.
    static QXPackager* alloc();

    QXPPTXMLPackager* autorelease() override;
    void setFileWrapper(CLFileWrapper* wrapper) override;
    // Prepares the templates as a side effect and raises an exception when they cannot be found.
    bool canConvertToDocument() override;
    void convertToDocument(MMDocument* document) override;
    bool canConvertFromDocumentUsingTemplate(QXPackager* templatePackager) override;
    // Replaces this packager's file wrapper with a package built from the template, so the
    // template must have a file wrapper of its own.
    void convertFromDocumentUsingTemplate(MMDocument* document, QXPackager* templatePackager) override;

    virtual int getMaxLayoutNumber();
    virtual XMLDocument* getSlideLayoutByType(cl_string type);
    virtual bool setupResources();
    // The path argument may be null; otherwise it receives the path of the new layout part.
    virtual XMLDocument* powerPoint_addLayoutToMasterSlide(XMLDocument* layout, XMLDocument* master, CLString** path);
    virtual XMLDocument* powerPoint_addSlideToLayout(XMLDocument* slide, XMLDocument* unused, cl_string layoutPath);
    // The layout must already be a part of this package, while the slide is copied into a new
    // part. Later edits belong on the returned document.
    virtual XMLDocument* powerPoint_addSlideWithXMLDocument(XMLDocument* slide, XMLDocument* layout);

    // The next drawing shape id of this package (101 first) and the next button number (51 first).
    int nextShapeId() { return ++_shapeIndex; }
    // Increments first, so the field holds the last number handed out.
    int nextButtonId() { return ++_lastButtonId; }

private:
    // Private, so that outside code creates packagers through alloc.
    QXPPTXMLPackager() = default;
    // With queryList set, a failed search for the slide list returns null; otherwise the list is
    // looked up as a direct child of the root.
    XMLDocument* _addSlide(XMLDocument* slide, cl_string layoutFileName, bool queryList);
    void _addNotesMaster(XMLDocument* presentation);
    CLData* _resource(const char* name);
    // The highest N among registered parts of the content type named prefix + N + ".xml".
    int _maxPartNumber(const char* contentType, const char* prefix);

    // The last shape id handed out, not the next one; values up to 100 are never returned by
    // nextShapeId.
    int _shapeIndex = 100;
    int _lastButtonId = 50;
};
