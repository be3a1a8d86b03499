/*
 * Declares the packager layer shared by Office Open XML formats, which builds on the part cache
 * and file wrapper of QXPackager. A caller sets the file wrapper and the templates, opens or makes
 * parts, links them by relationships, and finally commits.
 */
#pragma once

#include "converter/QXPackager.h"

class CLArray;
class CLDate;
class XMLElement;

// Open Packaging Conventions on top of the packager: parts made from part templates, the content-type
// registry "[Content_Types].xml", relationship parts with their ids, and the document properties.
class QXOfficeXMLPackager : public QXPackager {
public:
    // The constructor is protected, so instances come from here and are then initialised through
    // the inherited init methods.
    static QXOfficeXMLPackager* alloc();
    static CLString* idOfRelationship(XMLElement* relationship);
    static CLString* typeOfRelationship(XMLElement* relationship);
    static CLString* targetOfRelationship(XMLElement* relationship);
    static CLString* targetModeOfRelationship(XMLElement* relationship);

    void dealloc() override;
    QXOfficeXMLPackager* autorelease() override;
    void setFileWrapper(CLFileWrapper* wrapper) override;
    void commitAllDocuments() override;

    virtual void setTemplatesFileWrapper(CLFileWrapper* templates);
    virtual CLFileWrapper* templatesFileWrapper();
    // The returned document belongs to the packager's cache; callers do not release it.
    virtual XMLDocument* documentAtPathOfficeType(cl_string path, cl_string officeType, bool addOverride,
                                                  CLData* defaultContents);
    virtual CLArray* pathsAtContentType(cl_string contentType);
    virtual XMLDocument* relsForDocument(XMLDocument* document);
    // Returns the relationship's id, which the source part uses to refer to the target.
    virtual CLString* addRelationshipDocumentTargetMode(cl_string type, XMLDocument* document, cl_string target,
                                                        cl_string targetMode);
    virtual void addExtensionContentType(cl_string extension, cl_string contentType);
    virtual void setContentTypeForPath(cl_string contentType, cl_string path);
    virtual CLString* contentTypeForPath(cl_string path);
    virtual XMLElement* relationshipForDocumentWithId(XMLDocument* document, cl_string rId);
    // Null means no match, so check before counting.
    virtual CLArray* relationshipForDocumentWithType(XMLDocument* document, cl_string type);
    virtual CLString* formatDate(CLDate* date);
    virtual void setCoreDocumentProperty(cl_string value, cl_string name);
    // False when the property was not present.
    virtual bool removeCoreDocumentProperty(cl_string name);
    virtual void setAppDocumentProperty(cl_string value, cl_string name);
    virtual void setDocumentTitle(cl_string value);
    virtual void setDocumentCreator(cl_string value);
    virtual void setDocumentDateCreated(cl_string value);
    virtual void setDocumentDateModified(cl_string value);
    virtual void setDocumentRevision(cl_string value);
    virtual void setDocumentLastModified(cl_string value);

protected:
    QXOfficeXMLPackager() = default;

private:
    XMLElement* _contentTypes();
    CLArray* _relationshipsOf(XMLDocument* document);
    CLData* _template(cl_string name);

    // Source of part templates, looked up by file name; needed only when a part is made without
    // contents of its own.
    CLFileWrapper* _templates = nullptr;
    // Relationship documents by the path of their source part, with "/" for the package; created
    // on first use.
    CLMutableDictionary* _rels = nullptr;
};
