#include "core/CLRTFUtility.h"

#include "core/CLAttributedString.h"
#include "core/CLException.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableData.h"
#include "core/CLMutableString.h"
#include "core/HSUtilityImp.h"
#include "core/RTFReader.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* kTagStart = "{{\\NeXTGraphic ";
// A closing brace, U+00AC and a closing brace; in Windows-1252 bytes for the package's text.
const char* kTagEnd = "}\xC2\xAC}";
const std::string kTagEndBytes = "}\xAC}";

// Windows-1252 bytes as a string, one byte at a time: a byte the code page leaves undefined stands for
// the character of the same number, so that one odd byte does not lose the whole text.
CLString* _stringFromWindows1252Bytes(const std::string& bytes) {
    std::string text;
    for (unsigned char byte : bytes) {
        CLData* decoded =
            byte < 0x80 ? nullptr : CLString::_convertBytesLengthEncodingToEncoding(&byte, 1, "CP1252", "UTF-8");
        if (decoded && decoded->length() > 0) {
            text.append(static_cast<const char*>(decoded->bytes()), decoded->length());
        } else if (byte < 0x80) {
            text += static_cast<char>(byte);
        } else {
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return CLString::stringWithUTF8StringLength(text.data(), text.size());
}

struct Picture {
    CLString* name = nullptr;
    int width = 0;
    int height = 0;
};

Picture _parseTag(CLString* tag) {
    Picture picture;
    CLMutableArray* pieces = tag->componentsSeparatedByString("\\");
    for (size_t i = 0; i < pieces->count(); ++i) {
        auto* piece = static_cast<CLString*>(pieces->objectAtIndex(i));
        CLRange found = piece->rangeOfString("NeXTGraphic ");
        if (found.length > 0) {
            CLString* name = piece->substringFromIndex(found.end());
            if (name->hasSuffix(" "))
                name = name->substringToIndex(name->length() - 1);
            picture.name = name;
        } else if ((found = piece->rangeOfString("width")).length > 0) {
            picture.width = piece->substringFromIndex(found.end())->intValue() / 20;
        } else if ((found = piece->rangeOfString("height")).length > 0) {
            CLString* rest = piece->substringFromIndex(found.end());
            CLRange brace = rest->rangeOfString("}");
            if (brace.length > 0)
                rest = rest->substringToIndex(brace.location);
            picture.height = rest->intValue() / 20;
        }
    }
    return picture;
}

CLString* _pictureGroup(CLFileWrapper* package, const Picture& picture) {
    CLFileWrapper* entry = package->lookupFilename(picture.name);
    CLData* bytes = entry ? entry->regularFileContents() : nullptr;
    CLString* type = picture.name->pathExtension();
    CL_PARAMETER_ASSERT(bytes && type && type->length() > 0, "picData && type");
    type = type->lowercaseString();
    const char* blip = type->isEqualToString("png") ? "png"
                       : (type->isEqualToString("jpg") || type->isEqualToString("jpeg") || type->isEqualToString("jpe"))
                           ? "jpeg"
                           : nullptr;
    if (!blip)
        return CLString::string();
    char header[256];
    snprintf(header, sizeof(header),
             "{\\pict\\picscalex100\\picscaley100\\piccropl0\\piccropr0\\piccropt0\\piccropb0\\picw%d\\pich%d"
             "\\picwgoal%d\\pichgoal%d\\%sblip ",
             picture.width, picture.height, picture.width * 20, picture.height * 20, blip);
    std::string group = header;
    static const char* digits = "0123456789abcdef";
    const auto* data = static_cast<const uint8_t*>(bytes->bytes());
    group.reserve(group.size() + 2 * bytes->length() + 1);
    for (uint64_t i = 0; i < bytes->length(); ++i) {
        group += digits[data[i] >> 4];
        group += digits[data[i] & 15];
    }
    group += '}';
    return CLString::stringWithUTF8StringLength(group.data(), group.size());
}

} // namespace

CLFileWrapper* CLRTFUtility::rtf_QXRTFFileWrapperFromWordRTF(CLData* data) {
    if (!data || data->length() == 0)
        return nullptr;
    return CLFileWrapper::alloc()->initRegularFileWithContents(data)->autorelease();
}

CLData* CLRTFUtility::rtf_wordRTFFromQXRTFFileWrapper(CLFileWrapper* file) {
    CL_PARAMETER_ASSERT(file, "file");
    if (file->isRegularFile()) {
        CLData* contents = file->regularFileContents();
        return contents && contents->length() > 0 ? contents : nullptr;
    }
    CLFileWrapper* document = file->lookupFilename("TXT.rtf");
    CLData* bytes = document ? document->regularFileContents() : nullptr;
    if (!bytes || bytes->length() == 0)
        return nullptr;
    // The tags are found in the bytes themselves, so the text around them is given back byte for byte.
    std::string text(static_cast<const char*>(bytes->bytes()), bytes->length());
    bool replaced = false;
    for (size_t start = text.find(kTagStart); start != std::string::npos; start = text.find(kTagStart)) {
        size_t end = text.find(kTagEndBytes, start + strlen(kTagStart));
        if (end == std::string::npos)
            break;
        end += kTagEndBytes.size();
        Picture picture = _parseTag(_stringFromWindows1252Bytes(text.substr(start, end - start)));
        CLString* group = picture.name ? _pictureGroup(file, picture) : CLString::string();
        text.replace(start, end - start, group->UTF8String());
        replaced = true;
    }
    if (!replaced)
        return bytes;
    return text.empty() ? nullptr : CLData::dataWithBytesLength(text.data(), text.size());
}

CLRange CLRTFUtility::rtf_rangeOfRTFImageTag(CLString* string) {
    CLRange start = string->rangeOfString(kTagStart);
    if (start.length == 0)
        return CLRange{CLNotFound, 0};
    CLRange end = string->rangeOfStringOptionsRange(kTagEnd, 0, CLRange{start.end(), string->length() - start.end()});
    if (end.length == 0)
        return CLRange{CLNotFound, 0};
    return CLRange{start.location, end.end() - start.location};
}

CLString* CLRTFUtility::stringFromRTFData(CLData* data) {
    if (!data)
        return nullptr;
    return RTFReader::alloc()->initWithRTFData(data)->autorelease()->plainText();
}

CLAttributedString* CLRTFUtility::textFromRTFData(CLData* data) {
    if (!data)
        return nullptr;
    CLAttributedString* text = RTFReader::alloc()->initWithRTFData(data)->autorelease()->text();
    return text ? text->retain()->autorelease() : nullptr;
}

CLString* CLRTFUtility::stringFromRTFDataAttributes(CLData* data, CLDictionary** attributes) {
    if (attributes)
        *attributes = nullptr;
    return HSUtilityImp::stringFromRTFDataAttributes(data, attributes);
}
