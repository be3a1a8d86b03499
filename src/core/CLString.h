#pragma once

#include "core/CLObject.h"
#include "core/CLRange.h"
#include "core/CLStringConst.h"
#include "core/cl_string.h"

#include <cstdarg>
#include <cstdint>

class CLArray;
class CLData;
class CLMutableArray;
class CLMutableData;
class CLMutableString;

using CLStringEncoding = int32_t;
constexpr CLStringEncoding CLASCIIStringEncoding = 0;
constexpr CLStringEncoding CLISOLatin1StringEncoding = 1;
constexpr CLStringEncoding CLUTF8StringEncoding = 2;
constexpr CLStringEncoding CLUTF32LEStringEncoding = 3;
constexpr CLStringEncoding CLWindowsCP1252StringEncoding = 4;
constexpr CLStringEncoding CLMacOSRomanStringEncoding = 5;

using CLStringCompareOptions = uint32_t;
constexpr CLStringCompareOptions CLBackwardsSearch = 4;

// A character: a 32-bit code point (a byte, sign-extended, for byte strings).
using CLUnichar = wchar_t;

extern const CLStringConst kPathSeparator;

// The string class cluster: alloc hands out a shared placeholder whose init operations make the
// concrete string, a byte string (CLConstString) or a UTF-8 string (CLUTF8String).
class CLString : public CLObject {
public:
    static CLString* alloc();
    static CLStringEncoding defaultCStringEncoding();

    static CLString* string();
    static CLString* stringWithCharactersLength(const CLUnichar* characters, uint64_t length);
    static CLString* stringWithCStringLength(const char* bytes, uint64_t length);
    static CLString* stringWithCString(const char* text);
    static CLString* stringWithUTF8String(const char* text);
    static CLString* stringWithUTF8StringLength(const char* bytes, uint64_t length);
    static CLString* stringWithFormat(cl_string format, ...);
    static CLString* stringWithContentsOfFile(cl_string path);
    static CLString* stringWithString(cl_string string);
    static CLString* UUID();
    static CLString* bracketedUUID();
    static CLMutableString* uniqueId();
    static CLString* pathWithComponents(CLArray* components);
    // Converts bytes between two iconv encodings; null when the input does not convert.
    static CLMutableData* _convertBytesLengthEncodingToEncoding(const void* bytes, uint64_t length,
                                                                const char* encoding, const char* target);

    CLString* init() override;
    void dealloc() override;
    CLString* description() override;
    bool isEqual(CLObject* object) override;
    CLComparisonResult compare(CLObject* object) override;
    CLString* copy() override;
    CLString* retain() override;
    CLString* autorelease() override;

    virtual CLMutableString* mutableCopy();
    virtual uint64_t length();
    virtual CLUnichar characterAtIndex(uint64_t index);
    virtual const CLUnichar* characters();
    virtual void getCharacters(CLUnichar* buffer);
    virtual void getCharactersRange(CLUnichar* buffer, CLRange range);
    virtual CLString* substringFromIndex(uint64_t index);
    virtual CLString* substringToIndex(uint64_t index);
    virtual CLString* substringWithRange(CLRange range);
    virtual CLComparisonResult compareToString(cl_string string);
    virtual bool isEqualToString(cl_string string);
    virtual bool hasPrefix(cl_string prefix);
    virtual bool hasSuffix(cl_string suffix);
    virtual CLRange rangeOfString(cl_string string);
    virtual CLRange rangeOfStringOptions(cl_string string, CLStringCompareOptions options);
    virtual CLRange rangeOfStringOptionsRange(cl_string string, CLStringCompareOptions options, CLRange range);
    virtual CLString* stringByAppendingString(cl_string string);
    virtual CLString* stringByAppendingFormat(cl_string format, ...);
    virtual double doubleValue();
    virtual float floatValue();
    virtual int intValue();
    virtual long long longLongValue();
    virtual CLMutableArray* componentsSeparatedByString(cl_string separator);
    virtual CLString* commonPrefixWithStringOptions(cl_string string, CLStringCompareOptions options);
    virtual CLString* uppercaseString();
    virtual CLString* lowercaseString();
    virtual CLString* capitalizedString();
    virtual CLRange lineRangeForRange(CLRange range);
    virtual CLRange paragraphRangeForRange(CLRange range);
    virtual uint64_t hash();
    virtual CLData* dataUsingEncoding(CLStringEncoding encoding);
    virtual const char* UTF8String();
    virtual const char* cString();
    virtual const char* lossyCString();
    virtual uint32_t cStringLength();
    virtual void getCString(char* buffer);
    virtual void getCStringMaxLength(char* buffer, uint64_t maxLength);
    virtual const char* cStringUsingEncoding(CLStringEncoding encoding);
    virtual bool writeToFileAtomically(cl_string path, bool atomically);
    virtual CLString* stringByReplacingLineEndingsWithSpace();

    virtual CLString* initWithCharactersNoCopyLengthFreeWhenDone(CLUnichar* characters, uint64_t length,
                                                                 bool freeWhenDone);
    virtual CLString* initWithCharactersLength(const CLUnichar* characters, uint64_t length);
    virtual CLString* initWithBytesLengthEncoding(const void* bytes, uint64_t length, CLStringEncoding encoding);
    virtual CLString* initWithBytesNoCopyLengthEncodingFreeWhenDone(void* bytes, uint64_t length,
                                                                    CLStringEncoding encoding, bool freeBuffer);
    virtual CLString* initWithUTF8String(const char* bytes);
    virtual CLString* initWithUTF8StringLength(const char* bytes, uint64_t length);
    virtual CLString* initWithString(cl_string string);
    virtual CLString* initWithFormat(cl_string format, ...);
    virtual CLString* initWithFormatArguments(cl_string format, va_list arguments);
    virtual CLString* initWithDataEncoding(CLData* data, CLStringEncoding encoding);
    // Reads the file as UTF-8.
    virtual CLString* initWithContentsOfFile(cl_string path);
    virtual CLString* initWithCStringNoCopyLengthFreeWhenDone(char* bytes, uint64_t length, bool freeWhenDone);
    virtual CLString* initWithCStringLength(const char* bytes, uint64_t length);
    virtual CLString* initWithCString(const char* text);

    virtual CLMutableArray* pathComponents();
    virtual bool isAbsolutePath();
    virtual CLString* lastPathComponent();
    virtual CLString* stringByDeletingLastPathComponent();
    virtual CLString* stringByAppendingPathComponent(cl_string component);
    virtual CLString* pathExtension();
    virtual CLString* stringByDeletingPathExtension();
    virtual CLString* stringByAppendingPathExtension(cl_string extension);
    virtual CLString* stringByAbbreviatingWithTildeInPath();
    virtual CLString* stringByExpandingTildeInPath();
    virtual CLString* stringByStandardizingPath();
    virtual CLString* stringByResolvingSymlinksInPath();
    virtual CLArray* stringsByAppendingPaths(CLArray* paths);
    virtual uint64_t completePathIntoStringCaseSensitiveMatchesIntoArrayFilterTypes(CLString** outputName,
                                                                                    bool caseSensitive,
                                                                                    CLArray** outputArray,
                                                                                    CLArray* filterTypes);
    virtual const char* fileSystemRepresentation();
    virtual const wchar_t* fileSystemRepresentationUnicode();
    virtual bool getFileSystemRepresentationMaxLength(char* buffer, uint64_t maxLength);
    virtual CLString* stringWithForwardSlashPathSepartor();
    virtual CLString* stringByXMLEscapingEntities();
    virtual CLString* stringByAddingPercentEscapesUsingEncoding(CLStringEncoding encoding);
    virtual CLString* stringByReplacingPercentEscapesUsingEncoding(CLStringEncoding encoding);
    virtual CLString* absolutePathWithLocation(cl_string location);
    virtual CLString* relativePathWithLocation(cl_string location);
    // The text property list this string holds, or null when it does not read as one.
    virtual CLObject* propertyList();
    virtual CLObject* propertyListFromStringsFileFormat();
    virtual bool isMutable();
    virtual bool isUnicode();

    bool _isPlaceholderString();
    // Whether the bytes the string was made from held a zero byte, where its text ends: what came after
    // is not part of the string, so writers that must not lose text refuse it.
    virtual bool _wasCutAtZeroByte() { return false; }

protected:
    CLString() = default;
    // True when this call runs on the mutable placeholder, whose init operations make mutable strings.
    bool _makesMutable();
};
