#include "utilities/QXFileRecognition.h"

#include "utilities/HSZipArchive.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr std::string_view CompoundFileSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

bool hasWord2Header(std::string_view bytes) {
    return bytes.size() >= 32 && static_cast<unsigned char>(bytes[0]) == 0xDB &&
           static_cast<unsigned char>(bytes[1]) == 0xA5;
}

QXFileRecognition readable(QXFileKind kind, std::string description) {
    return {kind, std::move(description), {}};
}

} // namespace

std::optional<std::string> QXFileRecognition::unreadableDescription(const platform::Data& data) {
    const std::string_view bytes = data.view();
    // Text in any of XML's encodings, marked or not.
    for (std::string_view mark : {std::string_view("\xEF\xBB\xBF"), std::string_view("\xFF\xFE"),
                                  std::string_view("\xFE\xFF"), std::string_view("<\0", 2), std::string_view("\0<", 2)})
        if (bytes.starts_with(mark))
            return std::nullopt;
    static const std::array<std::pair<std::string_view, const char*>, 9> kinds{{
        {"%PDF", "a PDF document"},
        {"\x89PNG", "a PNG picture"},
        {"\xFF\xD8\xFF", "a JPEG picture"},
        {"GIF8", "a GIF picture"},
        {"\x9B\xA5", "a Word for Windows 1 document, a version too old to read"},
        {"\x1F\x8B", "a gzip archive"},
        {"7z\xBC\xAF", "a 7-Zip archive"},
        {"Rar!", "a RAR archive"},
        {"\x7F"
         "ELF",
         "a program"},
    }};
    for (const auto& [signature, kind] : kinds)
        if (bytes.starts_with(signature))
            return std::string(kind);
    // Markup is XML text, however damaged: the XML reader names what is wrong with it.
    if (const size_t start = bytes.find_first_not_of(" \t\r\n"); start != std::string_view::npos && bytes[start] == '<')
        return std::nullopt;
    const std::string_view head = bytes.substr(0, 1024);
    const bool binary = std::any_of(head.begin(), head.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x09 || (byte > 0x0D && byte < 0x20 && byte != 0x1B);
    });
    if (!binary)
        return std::nullopt;
    return std::string("binary data of an unknown kind");
}

QXFileRecognition QXFileRecognition::ofData(const platform::Data& data) {
    const std::string_view bytes = data.view();
    if (bytes.empty())
        return {QXFileKind::Empty, "an empty file", "The file is empty."};
    if (bytes.starts_with("PK\x03\x04")) {
        auto archive = HSZipArchive::withData(data);
        const std::pair<const char*, QXFileRecognition> packages[] = {
            {"contents.xml", readable(QXFileKind::NativePackage, "a Plexmora document")},
            {"PlexmoraData", readable(QXFileKind::CrossPlatformPackage, "a cross-platform document (.zvdx)")},
            {"Document.xml", readable(QXFileKind::MindManager, "a MindManager document")},
            {"word/document.xml", readable(QXFileKind::Word, "a Word document")},
            {"ppt/presentation.xml", readable(QXFileKind::PowerPoint, "a PowerPoint presentation")},
        };
        for (const auto& [entry, recognition] : packages)
            if (archive && archive->hasItemByFilePath(entry))
                return recognition;
        // A package cut short may have lost the entry that tells its kind: it is named damaged, not unknown.
        if (!archive || !archive->damage().empty())
            return {QXFileKind::OtherZip, "a damaged zip package", damagedPackageReason()};
        return readable(QXFileKind::OtherZip, "a zip archive");
    }
    if (bytes.starts_with(CompoundFileSignature) || hasWord2Header(bytes))
        return readable(QXFileKind::OfficeBinary, "an older Word or PowerPoint document");
    if (bytes.starts_with("HLBLOWFISH"))
        return readable(QXFileKind::ProtectedCrossPlatform, "a cross-platform document protected by a password");
    if (auto description = unreadableDescription(data))
        return {QXFileKind::Unreadable, *description, "The file is " + *description + ", which Plexmora cannot open."};
    return readable(QXFileKind::Text, "a text file");
}
