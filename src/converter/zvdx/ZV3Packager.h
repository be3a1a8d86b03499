#pragma once

#include "converter/QXPackager.h"

class CLArray;
class XMLElement;

// The cross-platform package (".zvdx"): a zip or folder whose main part "PlexmoraData" holds the map,
// with style parts beside it, embedded files under "Resources/" and note streams under "text/".
class ZV3Packager : public QXPackager {
public:
    static QXPackager* alloc();
    // The export template: an empty map and one style part per layout with four level groups.
    static CLFileWrapper* blankPackage();

    void setFileWrapper(CLFileWrapper* wrapper) override;
    bool canConvertToDocument() override;
    void convertToDocument(MMDocument* document) override;
    bool canConvertFromDocumentUsingTemplate(QXPackager* templatePackager) override;
    void convertFromDocumentUsingTemplate(MMDocument* document, QXPackager* templatePackager) override;

    // Style parts: "stylegroup" > "properties.list" (the canvas and per-object "propertygroup"s) and
    // "LevelStyles.list" (the "Level%d" groups). Groups are found by comparing "n" in code.
    virtual XMLDocument* styleDocumentForLayoutCreatesIfNeeded(cl_string layout, bool create);
    virtual XMLElement* styleNodeForLayoutCreatesIfNeeded(cl_string layout, bool create);
    virtual XMLElement* styleNodeForLevelAndLayoutCreatesIfNeeded(cl_string level, cl_string layout, bool create);
    virtual XMLElement* styleNodeForUIDAndLayoutCreatesIfNeeded(cl_string uid, cl_string layout, bool create);
    virtual XMLElement* styleNodeForUIDAndLayout(cl_string uid, cl_string layout);
    // The same lookups in "mindmap.styles".
    virtual XMLElement* styleNodeForUID(cl_string uid);
    virtual XMLElement* styleNodeForUIDCreatesIfNeeded(cl_string uid, bool create);
    // The last top-level part whose name ends with "user.styles", through the part cache so that its
    // changes are committed with the rest.
    virtual XMLDocument* userStyles();
    void preloadStyles();

    virtual XMLElement* addRootBranchWithTitle(cl_string title);
    virtual XMLElement* addRootBranchWithTitleUUID(cl_string title, cl_string uid);
    virtual XMLElement* addIconItemPictureWithTitleFile(cl_string uid, cl_string title, cl_string path, bool embedded);
    virtual CLArray* floatingComments();
    virtual CLArray* floatingPictures();
    virtual XMLDocument* bibliographySources();
    virtual XMLDocument* bibliographyCitations();
    virtual CLData* bibliographySourcesData();
    virtual CLData* bibliographyCitationsData();
    virtual CLData* legendData();
    virtual bool setBibliographySourcesData(CLData* data);
    virtual bool setBibliographyCitationsData(CLData* data);
    virtual bool setLegendData(CLData* data);

    virtual CLString* documentAuthor();
    virtual CLString* documentTitle();
    virtual CLString* documentSubject();
    virtual CLString* documentManager();
    virtual CLString* documentCategory();
    virtual CLString* documentComments();
    virtual CLString* documentKeywords();
    virtual CLString* documentCompany();
    virtual CLString* documentStylePath();
    virtual CLString* documentBaseStyle(cl_string layout);
    virtual void setDocumentAuthor(cl_string value);
    virtual void setDocumentTitle(cl_string value);
    virtual void setDocumentSubject(cl_string value);
    virtual void setDocumentManager(cl_string value);
    virtual void setDocumentCategory(cl_string value);
    virtual void setDocumentComments(cl_string value);
    virtual void setDocumentKeywords(cl_string value);
    virtual void setDocumentCompany(cl_string value);
    virtual void setDocumentBaseStyle(cl_string value, cl_string layout);
    virtual CLString* documentUID();
    virtual void setDocumentUID(cl_string uid);

    // Embeds a regular file under "Resources/": the same bytes under the same name are stored once,
    // other bytes under the first free name "<name><n>.<ext>". Returns the stored wrapper.
    virtual CLFileWrapper* addResource(CLFileWrapper* file);
    virtual CLFileWrapper* resourceForName(cl_string name);
    virtual CLString* timescale();
    virtual void setTimescale(cl_string type);
    // The "projectmanagement" element with the identifier (the first without one), appended and named
    // by "timetype.ref" when missing and `create`.
    virtual XMLElement* project(cl_string oid, bool create);
    // The project when the time scale is "projectmanagement", else null.
    virtual XMLElement* documentCalendar(cl_string oid, bool create);
    virtual CLArray* taskResources();
    // The resource with the identifier in the document's "resources.list"; null without the list.
    virtual XMLElement* taskResource(cl_string oid, bool create);

    // The main part's "document" element; raises "document" without a main part, "doc_el" without it.
    XMLElement* documentElement();

private:
    ZV3Packager() = default;
    CLString* _documentProperty(const char* name);
    void _setDocumentProperty(const char* name, cl_string value);
    CLData* _xmlPart(const char* name);
    bool _setPart(const char* name, CLData* data);
    XMLElement* _docNode(const char* failure);
};
