#pragma once

#include "core/cl_string.h"

class CLString;
class XMLElement;

// A handle on one element of a native part: owns nothing, copied freely. Every operation raises
// "_instance" on an empty handle.
class qx_node {
public:
    qx_node(XMLElement* element = nullptr) : _instance(element) {}

    XMLElement* obj() const;
    CLString* uid() const;
    void setUid(cl_string uid) const;
    CLString* attributeValue(cl_string name) const;
    void setValueForAttribute(cl_string value, cl_string name) const;
    int intForAttribute(cl_string name) const;
    void setIntForAttribute(int value, cl_string name) const;
    float floatForAttribute(cl_string name) const;
    void setFloatForAttribute(double value, cl_string name) const;

    // The text of the first child element with the name, or null.
    static CLString* childText(XMLElement* element, const char* name);
    // Sets the text of the first child element with the name, appending one when there is none.
    static XMLElement* setChildText(XMLElement* element, const char* name, cl_string text);
    // Adds xml:space="preserve" unless the element has an xml:space attribute.
    static void preserveSpace(XMLElement* element);
    static XMLElement* newElement(const char* name);

protected:
    XMLElement* _instance;
};
