#pragma once

#include "core/CLRange.h"
#include "core/cl_string.h"

class CLAttributedString;
class CLData;
class CLDictionary;
class CLFileWrapper;
class CLString;

// Conversions between the application's RTF file wrappers (a plain RTF file, or an RTF package holding
// "TXT.rtf" and its pictures) and self-contained RTF with embedded pictures; the text of RTF data.
class CLRTFUtility {
public:
    static CLFileWrapper* rtf_QXRTFFileWrapperFromWordRTF(CLData* data);
    // PNG pictures become \pngblip groups, JPEG pictures \jpegblip groups; other pictures are dropped.
    static CLData* rtf_wordRTFFromQXRTFFileWrapper(CLFileWrapper* file);
    static CLRange rtf_rangeOfRTFImageTag(CLString* string);
    static CLString* stringFromRTFData(CLData* data);
    static CLAttributedString* textFromRTFData(CLData* data);
    static CLString* stringFromRTFDataAttributes(CLData* data, CLDictionary** attributes);
};
