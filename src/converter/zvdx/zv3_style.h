#pragma once

#include "converter/zvdx/zv3_node.h"

// A handle on a package style group with the branch frame's typed values ("%d", 0 when absent).
class zv3_style : public zv3_node {
public:
    zv3_style(XMLElement* element = nullptr) : zv3_node(element) {}

    int branchFrameType() const;
    void setBranchFrameType(int type) const;
    int branchFrameConerHeight() const;
    void setBranchFrameConerHeight(int height) const;
    int branchFrameConerWidth() const;
    void setBranchFrameConerWidth(int width) const;

private:
    int _int(const char* name) const;
    void _setInt(const char* name, int value) const;
};
