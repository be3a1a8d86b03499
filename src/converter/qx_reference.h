#pragma once

#include "converter/qx_node.h"

// A handle on an element that points somewhere: note, picture, comment, reference, connection, icon
// item or task-resource assignment.
class qx_reference : public qx_node {
public:
    qx_reference(XMLElement* element = nullptr) : qx_node(element) {}

    CLString* title() const;
    void setTitle(cl_string title) const;
    CLString* target() const;
    void setTarget(cl_string target) const;
    CLString* type() const;
    void setType(cl_string type) const;
    bool includeInExport() const;
    void setIncludeInExport(bool include) const;
    bool isButton() const;
    void setIsButton(bool button) const;
    // 1 file, 2 web, 3 mail, 4 packed, 5 media catalog, 6 branch, 0 anything else.
    int location() const;
    // Position of the type in ";folder;file;web;mail;text;picture;video;sound;flash".
    int subtype() const;
    XMLElement* relatedLink() const;
    void connectToBranch(XMLElement* branch) const;
};
