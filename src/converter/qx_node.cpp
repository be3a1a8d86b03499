/*
 * Reads and writes the attributes and child text of one XML element through a borrowed pointer.
 * The instance methods reach the element through obj(), which raises on an empty handle, while the
 * static helpers use the element they are given without that check. Numbers are kept as attribute
 * text, formatted on writing and parsed again on reading.
 */
#include "converter/qx_node.h"

#include "converter/CVTUtilities.h"
#include "core/CLException.h"
#include "core/CLString.h"
#include "core/XMLElement.h"

#include <cstdio>

XMLElement* qx_node::obj() const {
    CL_PARAMETER_ASSERT(_instance, "_instance");
    return _instance;
}

CLString* qx_node::uid() const {
    return obj()->stringValueForAttributeName("uid");
}

void qx_node::setUid(cl_string uid) const {
    cvt::setAttribute(obj(), cvt::text(uid), "uid");
}

CLString* qx_node::attributeValue(cl_string name) const {
    return obj()->stringValueForAttributeName(name);
}

// Resolves the handle first, so an empty one is reported before a bad argument. An empty name or a
// null value then raises, unlike setUid, which passes its argument through cvt::text.
void qx_node::setValueForAttribute(cl_string value, cl_string name) const {
    XMLElement* element = obj();
    CL_PARAMETER_ASSERT(!cvt::isEmpty(name) && !value.isNull(), "name && value");
    cvt::setAttribute(element, value, name);
}

// A missing attribute reads as 0, so callers who must tell it from a stored "0" need
// attributeValue.
int qx_node::intForAttribute(cl_string name) const {
    CLString* value = attributeValue(name);
    return value ? value->intValue() : 0;
}

void qx_node::setIntForAttribute(int value, cl_string name) const {
    // The longest int, "-2147483648", takes 11 characters and the terminator, so 16 bytes are
    // enough.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    cvt::setAttribute(obj(), text, name);
}

float qx_node::floatForAttribute(cl_string name) const {
    CLString* value = attributeValue(name);
    return value ? value->floatValue() : 0.0f;
}

// Six decimals are written: 0.5 becomes "0.500000", and a magnitude below half a millionth is
// stored as zero.
void qx_node::setFloatForAttribute(double value, cl_string name) const {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    cvt::setAttribute(obj(), text, name);
}

CLString* qx_node::childText(XMLElement* element, const char* name) {
    XMLElement* child = element->firstElementForName(name);
    return child ? child->stringValue() : nullptr;
}

XMLElement* qx_node::newElement(const char* name) {
    return XMLNode::elementWithName(name);
}

XMLElement* qx_node::setChildText(XMLElement* element, const char* name, cl_string text) {
    XMLElement* child = element->firstElementForName(name);
    if (!child) {
        child = newElement(name);
        element->addChild(child);
    }
    child->setStringValue(cvt::text(text));
    return child;
}

void qx_node::preserveSpace(XMLElement* element) {
    if (!element->attributeForName("xml:space"))
        cvt::setAttribute(element, "preserve", "xml:space");
}
