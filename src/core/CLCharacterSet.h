#pragma once

#include "core/CLObject.h"
#include "core/CLRange.h"

class CLData;
class CLString;

// The character-set interface; no operation is provided.
class CLCharacterSet : public CLObject {
public:
    static CLCharacterSet* controlCharacterSet();
    static CLCharacterSet* whitespaceCharacterSet();
    static CLCharacterSet* whitespaceAndNewlineCharacterSet();
    static CLCharacterSet* decimalDigitCharacterSet();
    static CLCharacterSet* letterCharacterSet();
    static CLCharacterSet* lowercaseLetterCharacterSet();
    static CLCharacterSet* uppercaseLetterCharacterSet();
    static CLCharacterSet* nonBaseCharacterSet();
    static CLCharacterSet* alphanumericCharacterSet();
    static CLCharacterSet* decomposableCharacterSet();
    static CLCharacterSet* illegalCharacterSet();
    static CLCharacterSet* punctuationCharacterSet();
    static CLCharacterSet* capitalizedLetterCharacterSet();
    static CLCharacterSet* symbolCharacterSet();
    static CLCharacterSet* newlineCharacterSet();
    static CLCharacterSet* characterSetWithRange(CLRange range);
    static CLCharacterSet* characterSetWithCharactersInString(CLString* string);
    static CLCharacterSet* characterSetWithBitmapRepresentation(CLData* data);
    static CLCharacterSet* characterSetWithContentsOfFile(CLString* path);

    CLCharacterSet* init() override;
    void dealloc() override;
    bool isEqual(CLObject* object) override;
    CLComparisonResult compare(CLObject* object) override;
    CLCharacterSet* retain() override;
    CLCharacterSet* autorelease() override;

protected:
    CLCharacterSet() = default;
};
