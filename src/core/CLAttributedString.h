#pragma once

#include "core/CLObject.h"
#include "core/CLRange.h"
#include "core/CLStringConst.h"
#include "core/cl_string.h"

class CLData;
class CLDictionary;
class CLFileWrapper;
class CLMutableArray;
class CLMutableDictionary;
class CLMutableString;

extern const CLStringConst CLFontAttributeName;
extern const CLStringConst CLSuperscriptAttributeName;
extern const CLStringConst CLUnderlineStyleAttributeName;
extern const CLStringConst CLForegroundColorAttributeName;
extern const CLStringConst CLBackgroundColorAttributeName;
extern const CLStringConst CLLinkAttributeName;
extern const CLStringConst CLParagraphStyleAttributeName;

// A string with runs of attribute dictionaries, in order of location.
class CLAttributedString : public CLObject {
public:
    static CLAttributedString* alloc();

    CLAttributedString* init() override;
    void dealloc() override;
    bool isEqual(CLObject* object) override;
    CLComparisonResult compare(CLObject* object) override;
    CLAttributedString* copy() override;
    CLAttributedString* retain() override;
    CLAttributedString* autorelease() override;

    virtual CLString* string();
    // A copy of the attributes of the run holding `index`, whose range goes to `range`.
    virtual CLMutableDictionary* attributesAtIndexEffectiveRange(uint64_t index, CLRange* range);
    virtual uint64_t length();
    virtual bool isEqualToAttributedString(CLAttributedString* other);
    virtual CLAttributedString* initWithString(cl_string string);
    virtual CLAttributedString* initWithStringAttributes(cl_string string, CLDictionary* attributes);
    virtual CLAttributedString* initWithAttributedString(CLAttributedString* other);
    // The text the RTF reader makes of the data; may return another object in place of the receiver.
    virtual CLAttributedString* initWithRTFDocumentAttributes(CLData* data, CLDictionary** documentAttributes);
    virtual CLAttributedString* initWithRTFDDocumentAttributes(CLData* data, CLDictionary** documentAttributes);
    virtual CLAttributedString* initWithRTFDFileWrapperDocumentAttributes(CLFileWrapper* wrapper,
                                                                          CLDictionary** documentAttributes);
    virtual CLAttributedString* initWithHTMLDocumentAttributes(CLData* data, CLDictionary** documentAttributes);
    virtual CLDictionary* attributesAtIndexLongestEffectiveRangeInRange(uint64_t index, CLRange* range,
                                                                        CLRange inRange);

    CLMutableArray* _runs() { return _attributes; }

protected:
    CLAttributedString() = default;

    CLMutableString* _string = nullptr;
    CLMutableArray* _attributes = nullptr;
};
