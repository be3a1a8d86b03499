#pragma once

#include "officexml/HSOfficePackageRelationship.h"
#include "platform/foundation/Data.h"
#include "platform/graphics/Image.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class HSOfficePackage;

// One part of an HSOfficePackage: its name, content type, bytes (loaded from the archive on first use or
// set), its relationships and a cache of its bytes parsed as XML.
class HSOfficePackagePart {
public:
    // A part whose data loads from the archive on first use; not dirty.
    HSOfficePackagePart(HSOfficePackage* package, std::string partPath, std::string contentType);
    // A part with the data; dirty.
    HSOfficePackagePart(HSOfficePackage* package, std::string partPath, std::string contentType, platform::Data data);

    HSOfficePackage* package() const { return m_package; }
    const std::string& partPath() const { return m_partPath; }
    const std::string& contentType() const { return m_contentType; }
    bool isDirty() const { return m_dataIsDirty; }

    // The bytes; none when the archive has no entry of this name (or it is damaged or too large).
    const std::optional<platform::Data>& data();
    void setData(const platform::Data& data);
    void setDataWithContentType(const platform::Data& data, const std::string& contentType);
    // The bytes parsed as XML, cached until the data is next set; a null document (logged) when they do not parse.
    platform::XMLDocument XMLPartDocument();
    // Stores the document's serialised bytes as the data.
    void setXMLPartDocument(const platform::XMLDocument& document);

    const HSOfficePackageRelationship::List& relationships();
    std::shared_ptr<HSOfficePackageRelationship> relationshipForID(const std::string& relationshipID);
    HSOfficePackageRelationship::List relationshipsForType(const std::string& type);
    // The target is stored as given (used for external targets).
    std::shared_ptr<HSOfficePackageRelationship>
    createRelationshipForTargetTargetModeRelationshipType(const std::string& target, int32_t targetMode,
                                                          const std::string& type);
    // The target is the other part's name relative to this part's folder.
    std::shared_ptr<HSOfficePackageRelationship>
    createRelationshipForPartTargetModeRelationshipType(const HSOfficePackagePart& part, int32_t targetMode,
                                                        const std::string& type);
    void deleteRelationshipWithID(const std::string& relationshipID);
    // The part name a relationship's target names, resolved against this part's folder.
    std::string partNameForTarget(const std::string& target) const;
    // The part an internal relationship of this part points to, or null.
    std::shared_ptr<HSOfficePackagePart> partForRelationshipID(const std::string& relationshipID);

    // The folder of the part name ("/word" for "/word/document.xml", "/" for a part at the root).
    std::string folderPath() const;
    // The name of the part that holds this part's relationships.
    std::string relationshipsPartName() const;

    // The three steps of saving the part.
    void updateZipArchive_ContentType();
    void updateZipArchive_Relationships();
    void updateZipArchive_Data();

    // ---- Media parts (HSOfficePackagePart+OfficeUtility.cpp) ----
    struct AddedPart {
        std::shared_ptr<HSOfficePackagePart> part;
        std::shared_ptr<HSOfficePackageRelationship> relationship;
        std::shared_ptr<HSOfficePackageRelationship> previewRelationship;
    };
    // PNG part /F/media/imageN.png with an image relationship from this part.
    AddedPart addImagePartWithImageRep(const platform::Image& image, const std::string& contentFolder);
    // The same for PNG bytes.
    AddedPart addImagePartWithPNGData(const platform::Data& pngData, const std::string& contentFolder);
    // A PNG preview of the video as a part, with an image relationship (the preview relationship) and an
    // external video relationship to the file URL of the path.
    AddedPart addVideoPartWithFilePath(const std::string& path, const std::string& contentFolder);
    // /F/noteN.rtf with an alternative-format chunk relationship from this part.
    AddedPart addRTFPartWithRTFData(const platform::Data& rtfData, const std::string& contentFolder);

    // ---- Presentation structure (HSOfficePackagePart+PowerPoint.cpp) ----
    // Sent to the presentation part: its slides in presentation order (missing targets left out).
    std::vector<std::shared_ptr<HSOfficePackagePart>> powerPoint_Slides();
    // Sent to a slide: its layout part, or null.
    std::shared_ptr<HSOfficePackagePart> powerPoint_SlideLayout();
    platform::XMLElement powerPoint_SlideShapeById(const std::string& identifier);
    platform::XMLElement powerPoint_SlideShapeByName(const std::string& name);
    // Appends the shape to the slide's shape tree and stores the XML; nothing without a shape tree.
    void powerPoint_addShape(const platform::XMLElement& shape);
    platform::XMLElement powerPoint_SlideLayoutShapeById(const std::string& identifier);
    platform::XMLElement powerPoint_SlideLayoutShapeByTypeIndex(const std::string& type, uint32_t index);
    std::optional<std::vector<platform::XMLElement>> powerPoint_SlideLayoutShapesByType(const std::string& type);
    platform::XMLElement powerPoint_SlideLayoutShapeByName(const std::string& name);
    // The number in the part's file name after the prefix ("slide", "slideLayout"); 0 when there is none.
    int64_t numberAfterPrefix(const std::string& prefix) const;
    std::string fileName() const { return m_partPath.substr(m_partPath.rfind('/') + 1); }

    // ---- Slide readers (HSOfficePackagePart+PowerPointImport.cpp) ----
    std::optional<std::string> powerPoint_slideName();
    std::optional<std::string> powerPoint_slideTitle();
    // The shapes named "_QX_BulletList_" (which sets QXExported), else shapes that look like bullet lists.
    std::vector<platform::XMLElement> powerPoint_bulletShapes();
    platform::XMLElement powerPoint_branchImage();
    std::vector<platform::XMLElement> powerPoint_floatingImages();
    std::vector<platform::XMLElement> powerPoint_floatingComments();
    std::vector<platform::XMLElement> powerPoint_connectionShapes();
    std::vector<platform::XMLElement> powerPoint_attachments();
    std::vector<platform::XMLElement> powerPoint_buttons();
    std::vector<platform::XMLElement> powerPoint_mediaAttachments();
    std::vector<platform::XMLElement> powerPoint_wildMediaAttachments();
    std::vector<platform::XMLElement> powerPoint_wildAttachments();
    std::optional<std::string> powerPoint_pathForRelationId(const std::string& relationshipID);
    std::optional<platform::Data> powerPoint_dataForRelationId(const std::string& relationshipID);
    std::optional<platform::Data> powerPoint_imageDataForRelationId(const std::string& relationshipID) {
        return powerPoint_dataForRelationId(relationshipID);
    }

    // ---- Slide shape snippets (HSOfficePackagePart+PowerPointShapes.cpp) ----
    platform::XMLElement powerPoint_createImageShape(const std::string& relationshipID, HSOfficePackagePart& imagePart,
                                                     const std::string& name, const std::string& description);
    platform::XMLElement powerPoint_createImageShapeInRect(const std::string& relationshipID,
                                                           HSOfficePackagePart& imagePart, const std::string& name,
                                                           const std::string& description, const platform::Rect& rect,
                                                           float dpi);
    platform::XMLElement powerPoint_createVideoShape(const std::string& videoRelationshipID,
                                                     const std::string& previewRelationshipID,
                                                     HSOfficePackagePart& previewPart, const std::string& name,
                                                     const std::string& description,
                                                     const std::string& mediaRelationshipID, uint32_t* pictureId);
    platform::XMLElement powerPoint_createButtonShapeWithTargetButtonText(const std::string& target,
                                                                          const std::string& text);
    platform::XMLElement powerPoint_createHyperlinkTextBox();
    platform::XMLElement powerPoint_createHyperlinkParagraph(const std::string& target, const std::string& text,
                                                             int32_t hyperlinkType);
    platform::XMLElement powerPoint_createInternalHyperlinkParagraph(const std::string& slideFileName,
                                                                     const std::string& text);
    platform::XMLElement powerPoint_timingAddIfNeed(bool create);
    void powerPoint_AddVideoTiming(int32_t shapeId);

    // ---- Word comments (WordElements.cpp), sent to the comments part: appends a comment, answers its id ----
    int addCommentWithText(const std::string& text);

private:
    void _loadData();
    HSOfficePackageRelationship::List& _relationships();
    void _loadPartRelationships();

    std::optional<platform::Data> m_partData;
    bool m_dataLoaded = false;
    platform::XMLDocument m_partXML;
    bool m_partXMLParsed = false;
    std::string m_contentType;
    std::string m_partPath;
    HSOfficePackage* m_package; // not owned
    std::optional<HSOfficePackageRelationship::List> m_relationshipsArray;
    bool m_dataIsDirty = false;
};
