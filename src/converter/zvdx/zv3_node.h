#pragma once

#include "core/cl_string.h"

class CLFileWrapper;
class CLMutableArray;
class CLString;
class QXConverter;
class XMLElement;

// A handle on one element of a cross-platform package part: owns nothing, copied freely. Every
// operation on an empty handle raises "_instance".
class zv3_node {
public:
    zv3_node(XMLElement* element = nullptr) : _instance(element) {}

    XMLElement* obj() const;
    // The "OId", made and stored first when the element has none.
    CLString* uid() const;
    void setUid(cl_string uid) const;
    // The last element that the child path ("a/b", names only) reaches, or null.
    XMLElement* subnode(const char* path) const;
    CLString* attributeValue(cl_string name) const;
    void setValueForAttribute(cl_string value, cl_string name) const;
    int intForAttribute(cl_string name) const;
    double floatForAttribute(cl_string name) const;
    void setIntForAttribute(int value, cl_string name) const;
    void setFloatForAttribute(double value, cl_string name) const;

    // Properties: "p" children (n, t, v) of the first "properties.list". Reading takes the first "p"
    // of the name; writing replaces every "p" of the name by one new "p" at the end, so what is
    // written is what is read back.
    CLString* propertyValue(cl_string name, cl_string defaultValue = nullptr, XMLElement* element = nullptr) const;
    CLString* propertyType(cl_string name) const;
    void setPropertyValue(cl_string name, cl_string value, cl_string type = nullptr,
                          XMLElement* element = nullptr) const;
    void removeProperty(cl_string name, XMLElement* element = nullptr) const;

    // The file of the element's file handle (the element itself or its "filehandle" child). With
    // `embedded`, an embedded handle gives its package path and sets the flag. Files on disk are
    // read only inside `base` (the folder of the package); otherwise the job's host is asked.
    CLString* filePath(cl_string base, bool* embedded = nullptr, QXConverter* job = nullptr) const;
    CLFileWrapper* fileWrapper(cl_string base, QXConverter* job) const;
    // The handle's linked path as written, standardised, without any check on disk; null when embedded.
    CLString* linkedPath() const;

    bool includeInExport() const;
    void setIncludeInExport(bool include) const;
    bool isButton() const;
    void setIsButton(bool button) const;

    // The first child element with the name, or null; `container` appends one when missing.
    static XMLElement* firstChild(XMLElement* element, const char* name);
    static XMLElement* container(XMLElement* element, const char* name);
    // The first child element with the name whose "OId" equals `oid`, compared in code.
    static XMLElement* childWithOId(XMLElement* element, const char* name, cl_string oid);
    // Every element that the child path reaches, in document order.
    static CLMutableArray* elementsAtPath(XMLElement* element, const char* path);
    static XMLElement* newElement(const char* name);

protected:
    XMLElement* _instance;
};

// A new object identifier: a random UUID in braces, upper-case hex digits.
CLString* newOId();
// Every "/" turned into "\" and every double quote removed.
CLString* backslashedPath(cl_string path);
// A file handle element for a path: embedded files are named "Resources\<name>".
XMLElement* fileHandleElementWithPathEmbed(cl_string path, cl_string relativePath, bool embedded);
// A native identifier in the package's braced form: 32 hex digits (dashes ignored) are regrouped
// 8-4-4-4-12 in braces; text already in braces and anything else stay as they are.
CLString* UUID2GUID(cl_string uid);
// A path from the package ("\" and "//" as "/") made absolute against `base`; null when it leaves
// `base` or `base` is empty.
CLString* pathInsideFolder(cl_string path, cl_string base);
