#pragma once

#include "converter/qx_node.h"

struct qx_point {
    double x = 0;
    double y = 0;
};

// A handle on a style element: its properties are `a` children with the name `n`, value `v` and an
// optional type `t` ("c" for colours stored as fractions).
class qx_style : public qx_node {
public:
    qx_style(XMLElement* element = nullptr) : qx_node(element) {}

    CLString* stringValueForStyleAttributeName(cl_string name) const;
    void setStringValueForStyleAttributeName(cl_string value, cl_string name, cl_string type) const;
    CLString* colorValueForStyleAttributeName(cl_string name, CLString** type) const;
    CLString* hexColorValueForStyleAttributeName(cl_string name) const;
    void setColorValueForStyleAttributeName(cl_string value, cl_string name, cl_string type) const;
    CLString* picturePosition() const;
    void setPicturePosition(cl_string value) const;
    qx_point floatingTargetOffset() const { return {}; }
    void setFloatingTargetOffset(qx_point) const {}
    double floatingFrameWidth() const { return 1.0; }

private:
    XMLElement* _property(cl_string name) const;
};
