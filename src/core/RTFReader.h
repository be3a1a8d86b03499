#pragma once

#include "core/CLObject.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CLAttributedString;
class CLData;
class CLMutableAttributedString;
class CLMutableDictionary;

// A table-driven RTF reader: the main text only (every destination skipped) with five character
// properties (bold, italic, underline, subscript, superscript). Bytes are decoded through the code page
// of the document or of the current font; \u characters honour \uc.
class RTFReader : public CLObject {
public:
    enum Error {
        ecOK = 0,
        ecStackUnderflow,
        ecStackOverflow,
        ecUnmatchedBrace,
        ecInvalidHex,
        ecBadTable,
        ecAssertion,
        ecEndOfFile
    };

    static RTFReader* alloc();

    RTFReader* init() override;
    void dealloc() override;
    RTFReader* retain() override;
    RTFReader* autorelease() override;

    virtual RTFReader* initWithRTFData(CLData* data);
    virtual void setRtfData(CLData* data);
    virtual CLString* plainText();
    virtual CLAttributedString* text();
    virtual int parse();
    virtual CLMutableAttributedString* _attributedStringFromRawAttributes();
    virtual void _optimizeRawAttributes();

    struct CharProps {
        uint8_t bold, italic, underline, subscript, superscript;
        bool operator==(const CharProps&) const = default;
    };
    struct ParaProps {
        int32_t leftIndent, rightIndent, firstIndent;
        uint8_t justification;
    };
    struct SectProps {
        int32_t columns;
        uint8_t breakKind;
        int32_t pageNumberX, pageNumberY;
        uint8_t pageNumberFormat;
    };
    struct DocProps {
        int32_t paperWidth, paperHeight, leftMargin, topMargin, rightMargin, bottomMargin, firstPage;
        uint8_t facingPages, landscape;
    };
    // Everything a group saves and restores.
    struct State {
        CharProps chp;
        ParaProps pap;
        SectProps sep;
        DocProps dop;
        int rds;
        int ris;
        int font;
        int unicodeSkip;
        bool inFontTable;
    };
    struct RawRun {
        uint64_t location;
        uint64_t length;
        CharProps chp;
    };

    static CLMutableDictionary* _attributesFromRaw(const CharProps& chp);

private:
    RTFReader() = default;

    int _RTFParse();
    int _parseRtfKeyword(size_t& position);
    int _translateKeyword(const std::string& keyword, int64_t parameter, bool hasParameter);
    bool _encodingKeyword(const std::string& keyword, int64_t parameter, bool hasParameter);
    int _applyPropChange(int property, int64_t value);
    int _parseSpecialProperty(int property);
    int _parseSpecialKeyword(int action);
    int _pushRtfState();
    int _popRtfState();
    // A character from the data or from \'hh (a byte in the current code page), or a code point.
    int _parseByte(uint8_t byte);
    int _parseChar(uint32_t code);
    bool _dropsCharacter();
    void _flushBytes();
    void _putCodePoint(uint32_t code);
    void _putUTF8(const std::string& text, uint64_t characters);
    int _currentCodePage();

    CLData* _rtf = nullptr;
    CLAttributedString* _result = nullptr;
    bool _parsed = false;
    std::string _text;
    uint64_t _characters = 0;
    std::vector<RawRun> _runs;
    int _depth = 0;
    bool _skipUnknown = false;
    int64_t _binaryCount = 0;
    uint64_t _lastParameter = 0;
    std::vector<State> _saved;
    State _state{};
    int _hexValue = 0;
    int _hexDigits = 0;
    int _unicodePending = 0;
    uint32_t _highSurrogate = 0;
    std::string _pendingBytes;
    int _pendingCodePage = 0;
    int _documentCodePage = 1252;
    int _definingFont = -1;
    std::map<int, int> _fontCodePages;
};
