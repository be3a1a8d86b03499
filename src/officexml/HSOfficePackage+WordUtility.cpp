/*
 * Finds the main document and comments parts of a Word package. The main part is looked up by
 * content type, the comments part by its fixed path, and the latter is created from a bundled
 * template on first request.
 */
#include "officexml/HSOfficePackage.h"

#include "officexml/OfficePackageConstants.h"
#include "officexml/QXExportXMLTemplateManager.h"

std::shared_ptr<HSOfficePackagePart> HSOfficePackage::wordMainDocumentPart() const {
    auto parts = partsForContentType(kContentType_Openxmlformats_Wordprocessingml_DocumentMain);
    return parts.empty() ? nullptr : parts.back();
}

std::shared_ptr<HSOfficePackagePart> HSOfficePackage::wordCommentsPart() {
    if (auto part = partForPath("/word/comments.xml"))
        return part;
    return _addCommentsPart();
}

std::shared_ptr<HSOfficePackagePart> HSOfficePackage::_addCommentsPart() {
    platform::Data data;
    std::string path = officeXMLResourcePath("DefaultComments.xml");
    // Without a readable template nothing has been added to the package yet, so null leaves it
    // unchanged.
    if (path.empty() || !platform::Data::readFile(path, data))
        return nullptr;
    auto part = createPartWithPathContentTypePartData("/word/comments.xml",
                                                      kContentType_Openxmlformats_Wordprocessingml_Comments, data);
    // The relationship is what ties the comments to the document. A package without
    // /word/document.xml still gets the part.
    if (auto document = wordDocumentPart())
        document->createRelationshipForPartTargetModeRelationshipType(*part, HSOfficePackageRelationship::Internal,
                                                                      kRelationshipType_Comments);
    return part;
}
