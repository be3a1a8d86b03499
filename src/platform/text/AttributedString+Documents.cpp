#include "platform/text/AttributedString.h"

#include "platform/foundation/FileWrapper.h"
#include "platform/text/HTMLReader.h"
#include "platform/text/HTMLWriter.h"
#include "platform/text/MutableAttributedString.h"
#include "platform/text/RTFReader.h"
#include "platform/text/RTFWriter.h"
#include "platform/text/TextUtilities.h"

#include <cstring>
#include <filesystem>
#include <map>

namespace platform {

namespace {

constexpr const char* errorDomain = "PlatformTextErrorDomain";
constexpr const char* flatMagic = "rtfd";
constexpr uint32_t flatVersion = 1;

Error documentReadError(const std::string& reason) {
    return Error(errorDomain, 2, "The document could not be read.", reason);
}

bool isHTML(std::string_view bytes) {
    size_t start = bytes.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (start == std::string_view::npos || bytes[start] != '<')
        return false;
    std::string head(bytes.substr(start, 512));
    for (char& c : head)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* tag : {"<!doctype html", "<html", "<head", "<body", "<p", "<div", "<span", "<b>", "<br", "<table",
                            "<meta", "<title", "<!--", "<?xml"})
        if (head.find(tag) != std::string::npos)
            return true;
    return false;
}

std::optional<MutableAttributedString> readPlainText(const Data& data, const DocumentReadingOptions& options,
                                                     Error* error) {
    std::string_view bytes = data.view();
    const char* encoding = options.characterEncoding ? iconvNameOfEncoding(*options.characterEncoding) : nullptr;
    if (!options.characterEncoding) {
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
            bytes.remove_prefix(3);
            encoding = "UTF-8";
        } else if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
            encoding = "UTF-16";
        } else {
            encoding = decodeText(bytes, "UTF-8") ? "UTF-8" : "CP1252";
        }
    }
    std::optional<std::string> text = decodeText(bytes, encoding);
    if (!text) {
        setError(error, documentReadError("The text is not valid in its encoding."));
        return std::nullopt;
    }
    return MutableAttributedString(*text);
}

// The single-file form: "rtfd", a version, the file count, then each file's name and bytes with
// 32-bit little-endian lengths. TXT.rtf is one of the files.
std::optional<std::map<std::string, Data>> readFlatFiles(const Data& data) {
    std::map<std::string, Data> files;
    size_t pos = 0;
    auto u32 = [&](uint32_t& value) {
        if (data.length() - pos < 4)
            return false;
        const uint8_t* p = data.bytes() + pos;
        value = p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
        pos += 4;
        return true;
    };
    if (data.length() < 4 || std::memcmp(data.bytes(), flatMagic, 4) != 0)
        return std::nullopt;
    pos = 4;
    uint32_t version = 0, count = 0;
    if (!u32(version) || version != flatVersion || !u32(count))
        return std::nullopt;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t nameLength = 0, length = 0;
        if (!u32(nameLength) || data.length() - pos < nameLength)
            return std::nullopt;
        std::string name(reinterpret_cast<const char*>(data.bytes() + pos), nameLength);
        pos += nameLength;
        if (!u32(length) || data.length() - pos < length)
            return std::nullopt;
        files[name] = data.subdata(pos, length);
        pos += length;
    }
    return files;
}

} // namespace

std::optional<MutableAttributedString> AttributedString::fromData(const Data& data,
                                                                  const DocumentReadingOptions& options,
                                                                  DocumentAttributes* documentAttributes,
                                                                  Error* error) {
    DocumentType type;
    if (options.documentType) {
        type = *options.documentType;
    } else {
        std::string_view bytes = data.view();
        size_t start = bytes.find_first_not_of(" \t\r\n");
        if (data.length() >= 4 && std::memcmp(data.bytes(), flatMagic, 4) == 0)
            type = DocumentType::RTFD;
        else if (start != std::string_view::npos && bytes.substr(start, 5) == "{\\rtf")
            type = DocumentType::RTF;
        else if (isHTML(bytes))
            type = DocumentType::HTML;
        else
            type = DocumentType::PlainText;
    }
    DocumentAttributes attributes;
    std::optional<MutableAttributedString> result;
    switch (type) {
    case DocumentType::RTF:
        result = RTFReader::read(data, &attributes, error);
        break;
    case DocumentType::RTFD: {
        auto files = readFlatFiles(data);
        if (!files) {
            setError(error, documentReadError("The RTFD document is damaged."));
            return std::nullopt;
        }
        result = fromRTFDFiles(*files, &attributes, error);
        break;
    }
    case DocumentType::HTML:
        result = HTMLReader::read(data, options, &attributes, error);
        break;
    case DocumentType::PlainText:
        result = readPlainText(data, options, error);
        attributes.documentType = DocumentType::PlainText;
        break;
    }
    if (result && documentAttributes)
        *documentAttributes = std::move(attributes);
    return result;
}

std::optional<MutableAttributedString> AttributedString::fromRTFDFiles(const std::map<std::string, Data>& files,
                                                                       DocumentAttributes* documentAttributes,
                                                                       Error* error) {
    auto rtf = files.find("TXT.rtf");
    if (rtf == files.end()) {
        setError(error, documentReadError("The RTFD document has no TXT.rtf."));
        return std::nullopt;
    }
    auto resolver = [&files](const std::string& name) -> AttachmentRef {
        auto it = files.find(name);
        if (it == files.end())
            return nullptr;
        return std::make_shared<TextAttachment>(TextAttachment::withContents(name, it->second));
    };
    auto result = RTFReader::read(rtf->second, documentAttributes, error, resolver);
    if (result && documentAttributes)
        documentAttributes->documentType = DocumentType::RTFD;
    return result;
}

std::optional<MutableAttributedString>
AttributedString::fromRTFDFolder(const std::string& path, DocumentAttributes* documentAttributes, Error* error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) {
        setError(error, documentReadError("The RTFD document is not a folder."));
        return std::nullopt;
    }
    std::shared_ptr<FileWrapper> folder = FileWrapper::withPath(path, error);
    if (!folder)
        return std::nullopt;
    std::map<std::string, Data> files;
    for (const auto& [name, child] : folder->fileWrappers())
        if (child->isRegularFile())
            files.emplace(name, child->regularFileContents());
    return fromRTFDFiles(files, documentAttributes, error);
}

std::optional<Data> AttributedString::dataFromRange(Range range, const DocumentAttributes& documentAttributes,
                                                    Error* error) const {
    checkRange(range);
    switch (documentAttributes.documentType.value_or(DocumentType::PlainText)) {
    case DocumentType::RTF:
        return RTFFromRange(range, documentAttributes);
    case DocumentType::RTFD:
        return RTFDFromRange(range, documentAttributes);
    case DocumentType::HTML:
        return HTMLWriter::write(*this, range, documentAttributes, error);
    case DocumentType::PlainText: {
        StringEncoding encoding = documentAttributes.characterEncoding.value_or(StringEncoding::UTF8);
        auto encoded = encodeText(substring(range), iconvNameOfEncoding(encoding));
        if (!encoded) {
            setError(error, Error(errorDomain, 3, "The document could not be saved.",
                                  "The text cannot be written in the chosen encoding."));
            return std::nullopt;
        }
        return Data(*encoded);
    }
    }
    return std::nullopt;
}

Data AttributedString::RTFFromRange(Range range, const DocumentAttributes& documentAttributes) const {
    checkRange(range);
    return RTFWriter::write(*this, range, documentAttributes).rtf;
}

std::map<std::string, Data> AttributedString::RTFDFilesFromRange(Range range,
                                                                 const DocumentAttributes& documentAttributes) const {
    checkRange(range);
    RTFWriter::Output output = RTFWriter::write(*this, range, documentAttributes, true);
    std::map<std::string, Data> files{{"TXT.rtf", output.rtf}};
    for (auto& [name, attachment] : output.files)
        files[name] = attachment->contents;
    return files;
}

Data AttributedString::RTFDFromRange(Range range, const DocumentAttributes& documentAttributes) const {
    std::map<std::string, Data> files = RTFDFilesFromRange(range, documentAttributes);
    MutableData out;
    out.append(std::string_view(flatMagic, 4));
    out.appendUInt32LE(flatVersion);
    out.appendUInt32LE(static_cast<uint32_t>(files.size()));
    for (auto& [name, contents] : files) {
        out.appendUInt32LE(static_cast<uint32_t>(name.size()));
        out.append(name);
        out.appendUInt32LE(static_cast<uint32_t>(contents.length()));
        out.append(contents);
    }
    return out.take();
}

bool AttributedString::writeRTFDFolder(const std::string& path, Range range,
                                       const DocumentAttributes& documentAttributes, Error* error) const {
    FileWrapper::Children children;
    for (auto& [name, contents] : RTFDFilesFromRange(range, documentAttributes))
        children.emplace(name, FileWrapper::regularFile(contents));
    return FileWrapper::directory(std::move(children))->writeToPath(path, error);
}

} // namespace platform
