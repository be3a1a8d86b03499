#pragma once

#include "core/CLAttributedString.h"

// An attributed string whose runs are set between beginEditing and endEditing.
class CLMutableAttributedString : public CLAttributedString {
public:
    static CLMutableAttributedString* alloc();
    static void _correctAttributes();

    CLMutableAttributedString* init() override;
    void dealloc() override;
    CLMutableAttributedString* copy() override;
    CLMutableAttributedString* retain() override;
    CLMutableAttributedString* autorelease() override;
    CLMutableAttributedString* initWithString(cl_string string) override;
    CLMutableAttributedString* initWithAttributedString(CLAttributedString* other) override;

    virtual void replaceCharactersInRangeWithString(CLRange range, cl_string string);
    // Gives the range these attributes: runs it covers go, runs it cuts are shortened or split.
    virtual void setAttributesRange(CLDictionary* attributes, CLRange range);
    virtual void beginEditing();
    virtual void endEditing();
    virtual void _optimizeAttributes() {}

private:
    CLMutableAttributedString() = default;

    bool _editing = false;
};
