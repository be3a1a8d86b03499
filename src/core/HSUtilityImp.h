#pragma once

class CLData;
class CLDictionary;
class CLString;

// Plain text of RTF data for the image and RTF utilities.
class HSUtilityImp {
public:
    // The text the RTF reader reads from the data; none when it cannot be read. `attributes` is untouched.
    static CLString* stringFromRTFDataAttributes(CLData* data, CLDictionary** attributes);
};
