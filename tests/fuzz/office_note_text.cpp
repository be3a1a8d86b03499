// Note text from Office files: Word RTF (picture groups, citation fields, hexadecimal data) and the text
// bodies of a presentation wrapped in WordprocessingML. Nothing may escape as an exception.
#include "FuzzSupport.h"
#include "importexport/HSPowerPointUtility.h"
#include "importexport/WordRTFConverter.h"
#include "platform/xml/XMLDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    const platform::Data bytes(data, size);
    if (auto text = attributedStringFromWordRTFData(bytes))
        wordRTFWithDocumentAttributes(*text);
    if (auto document = platform::XMLDocument::withData(bytes, platform::XMLDocumentTidyXML))
        HSPowerPointUtility::textFromWordMLDocument(document);
    return 0;
}
