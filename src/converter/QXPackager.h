#pragma once

#include "core/CLObject.h"
#include "core/cl_string.h"

#include <string>

class CLData;
class CLFileWrapper;
class CLMutableArray;
class CLMutableDictionary;
class CLMutableString;
class MMDocument;
class QXConverter;
class QXPackager;
class XMLDocument;

using QXPackagerFactory = QXPackager* (*)();

// A format name and the factory of its packager; ordered by the names' bytes.
struct pakreg_t {
    std::string name;
    QXPackagerFactory factory = nullptr;
    bool operator<(const pakreg_t& other) const { return name < other.name; }
};

// The converter's object for one file format: its package as a file-wrapper tree, the XML parts of
// that package parsed on demand and written back, and the conversion to and from the working document.
class QXPackager : public CLObject {
public:
    static QXPackager* alloc();
    static void registerFormatFactoryFunc(cl_string format, QXPackagerFactory factory);
    static QXPackager* packagerWithFormatConverter(cl_string format, QXConverter* converter);
    static QXPackager* packagerWithFormatConverterPath(cl_string format, QXConverter* converter, cl_string path);
    static CLMutableArray* availableFormats();
    static bool hasForbiddenSymbols(cl_string text);
    static CLMutableString* validate_uri(cl_string text);

    QXPackager* init() override;
    void dealloc() override;
    QXPackager* retain() override;
    QXPackager* autorelease() override;

    virtual QXPackager* initWithFormatConverter(cl_string format, QXConverter* converter);
    virtual CLString* fileFormat();
    virtual CLFileWrapper* fileWrapper();
    virtual XMLDocument* documentAtPath(cl_string path);
    virtual XMLDocument* documentAtPathDefaultContents(cl_string path, CLData* defaultContents);
    virtual XMLDocument* documentAtPathTemplateFile(cl_string path, CLFileWrapper* templateFile);
    virtual CLString* pathForDocument(XMLDocument* document);
    virtual void commitAllDocuments();
    virtual CLString* referenceTypeForFileExtension(cl_string extension);
    virtual void readFromFile(cl_string path);
    virtual bool writeToFile(cl_string path);
    virtual void setFileWrapper(CLFileWrapper* wrapper);
    virtual bool canConvertToDocument();
    virtual void convertToDocument(MMDocument* document);
    virtual bool canConvertFromDocumentUsingTemplate(QXPackager* templatePackager);
    virtual void convertFromDocumentUsingTemplate(MMDocument* document, QXPackager* templatePackager);

    QXConverter* converter() { return _converter; }

protected:
    QXPackager() = default;

    // A part just read that declares entities (left unexpanded, so their references read as nothing) or whose
    // characters XML does not allow were replaced: each is a warning of the job. A packager whose parts are never
    // written so refuses such a part instead.
    virtual void checkReadPart(XMLDocument* document, cl_string path);

    QXConverter* _converter = nullptr;
    CLString* _format = nullptr;
    CLFileWrapper* _fileWrapper = nullptr;
    CLMutableDictionary* _xmlDocuments = nullptr;
};

// Registers the format names of a packager class at program start.
struct QXPackagerRegistration {
    QXPackagerRegistration(std::initializer_list<const char*> names, QXPackagerFactory factory);
};
