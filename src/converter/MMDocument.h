/*
 * Declares the document class that gives typed access to the XML parts of a native package: date
 * system, branches, floating items, bibliography, styles, project data and root attributes.
 * Outside code obtains an object from alloc(), sets it up through initWithFormatConverter, works
 * through the query and edit methods, and calls commitAllDocuments to write the parts back. Style
 * documents and the settings dictionary are held as raw pointers in the object, which start out
 * null.
 */
#pragma once

#include "converter/QXPackager.h"
#include "core/CLStringConst.h"

// Forward declarations are enough because these types appear below only as pointers. A source file
// that calls into one of them has to include its header itself.
class CLArray;
class CLCalendar;
class CLData;
class CLFileWrapper;
class CLMutableArray;
class CLMutableDictionary;
class XMLDocument;
class XMLElement;

// The extern keyword matters: a const at namespace scope otherwise has internal linkage, and each
// source file would then need a definition of its own.
extern const CLStringConst CLMMDocumentException;

// The converter's working native document: every query and edit works directly on the XML elements of
// the package's parts, parsed on first use and written back by commitAllDocuments.
class MMDocument : public QXPackager {
public:
    static MMDocument* alloc();

    void dealloc() override;
    // Narrows the return type so that a chained alloc, init and autorelease still yields an
    // MMDocument pointer without a cast.
    MMDocument* autorelease() override;
    MMDocument* initWithFormatConverter(cl_string format, QXConverter* converter) override;
    void commitAllDocuments() override;

    // Date system.
    virtual CLString* timescale();
    virtual void setTimescale(cl_string type);
    virtual void setCalendar(CLCalendar* calendar);
    virtual CLCalendar* calendar();

    // Branches and floating items.
    virtual CLArray* rootBranches();
    virtual XMLElement* branchForId(cl_string uid);
    virtual XMLElement* addRootBranchWithTitle(cl_string title);
    virtual XMLElement* addTextNoteTitleFileWrapper(cl_string title, CLFileWrapper* file, bool isHTML);
    virtual void removeAllRootBranches();

    // Bibliography and legend parts.
    virtual XMLDocument* bibliographySources();
    virtual XMLDocument* bibliographyCitations();
    virtual CLData* bibliographySourcesData();
    virtual CLData* bibliographyCitationsData();
    // The result reports whether the part was set, so callers should test it before relying on the
    // new data.
    virtual bool setBibliographySourcesData(CLData* data);
    virtual bool setBibliographyCitationsData(CLData* data);
    virtual CLData* legendData();
    virtual bool setLegendData(CLData* data);

    virtual XMLElement* addFloatingComment(cl_string text);
    virtual XMLElement* addFloatingPictureWithTitleFile(cl_string title, CLFileWrapper* image);
    virtual CLFileWrapper* lookupFile(cl_string uri);

    // Styles.
    virtual XMLElement* styleForBranch(XMLElement* branch);
    virtual XMLElement* styleForId(cl_string uid);
    virtual XMLDocument* styleDocumentForLayoutCreatesIfNeeded(cl_string slot, bool create);
    virtual XMLElement* styleForBranchCreatesIfNeeded(XMLElement* branch, cl_string slot, bool create);
    virtual XMLElement* styleNodeForLevelAndLayoutCreatesIfNeeded(cl_string level, cl_string slot, bool create);
    // The four lookups by uid differ in whether they take a layout slot and a create flag. Each is
    // virtual by itself, so overriding one does not by itself change the others.
    virtual XMLElement* styleNodeForUIDAndLayoutCreatesIfNeeded(cl_string uid, cl_string slot, bool create);
    virtual XMLElement* styleNodeForUIDAndLayout(cl_string uid, cl_string slot);
    virtual XMLElement* styleNodeForUID(cl_string uid);
    virtual XMLElement* styleNodeForUIDCreatesIfNeeded(cl_string uid, bool create);

    virtual CLArray* floatingComments();
    virtual CLArray* floatingPictures();
    virtual XMLElement* addIconItemPictureWithTitleFile(cl_string uid, cl_string title, CLFileWrapper* image);
    virtual CLArray* iconItems();
    virtual XMLElement* iconItemWithId(cl_string uid);
    virtual CLMutableDictionary* uiSettings(bool create);

    // Project data.
    virtual CLArray* taskResources();
    virtual XMLElement* taskResource(cl_string uid, bool create);
    virtual XMLElement* project(cl_string uid, bool create);

    virtual int numbering();
    virtual void setNumbering(int numbering);
    virtual int numberingStartLevel();
    virtual void setNumberingStartLevel(int level);

    // Document properties: attributes of the root of "contents.xml", "" when missing.
    CLString* documentTitle();
    CLString* documentSubject();
    CLString* documentAuthor();
    CLString* documentManager();
    CLString* documentCompany();
    CLString* documentCategory();
    CLString* documentKeywords();
    CLString* documentComments();
    CLString* documentUID();
    void setDocumentTitle(cl_string value);
    void setDocumentSubject(cl_string value);
    void setDocumentAuthor(cl_string value);
    void setDocumentManager(cl_string value);
    void setDocumentCompany(cl_string value);
    void setDocumentCategory(cl_string value);
    void setDocumentKeywords(cl_string value);
    void setDocumentComments(cl_string value);
    void setDocumentUID(cl_string value);
    CLString* documentDate();
    CLString* documentBaseStyle(cl_string slot);
    void setDocumentBaseStyle(cl_string value, cl_string slot);
    void preloadStyles();

    // The root element of "contents.xml"; raises "doc" when the package has none.
    XMLElement* contentsRoot();

protected:
    // A native document's part never declares entities: one that does is refused, as the application refuses it.
    void checkReadPart(XMLDocument* document, cl_string path) override;

private:
    // Private, so code outside the class cannot construct an object directly. Construction only
    // applies the null initialisers below; the remaining setup belongs to the init method.
    MMDocument() = default;
    CLString* _rootAttribute(const char* name);
    void _setRootAttribute(const char* name, cl_string value);
    // Returns a reference to a stored pointer, so assigning to the result replaces the pointer in
    // place. A reference cannot be null, so even an unmatched name needs some pointer variable to
    // refer to.
    XMLDocument*& _slot(cl_string name);
    XMLElement* _documentStyle(bool create);
    int _documentStyleInt(const char* name, int fallback);
    XMLDocument* _parsedPart(const char* name);
    bool _setPart(const char* name, CLData* data, const char* failure);
    XMLElement* _packPicture(const char* element, cl_string title, CLFileWrapper* image);

    // Sets the length of _styles, so valid indexes run from 0 to 9.
    static constexpr int SlotCount = 10;
    // The empty braces set all ten entries to null. Being raw pointers, they are not released by
    // the destructor on its own.
    XMLDocument* _styles[SlotCount] = {};
    XMLDocument* _noSlot = nullptr;
    CLMutableDictionary* _uiSettings = nullptr;
};
