#pragma once

#include "platform/foundation/Data.h"

#include <optional>
#include <string>

// What a file is, told from its bytes alone: the one decision every program makes before it reads a file (the
// window, the command line, the converter, the thumbnailer and the metadata reader).
enum class QXFileKind {
    Empty,
    NativePackage,       // a zip holding "contents.xml"
    CrossPlatformPackage, // a zip holding "PlexmoraData" (.zvdx)
    ProtectedCrossPlatform, // a .zvdx protected by a password
    MindManager,         // a zip holding "Document.xml"
    Word,                // a zip holding "word/document.xml"
    PowerPoint,          // a zip holding "ppt/presentation.xml"
    OtherZip,            // any other zip, also one cut short
    OfficeBinary,        // a compound file or a Word 2 document
    Text,                // anything else that is text: XML, or what the XML reader names as no XML
    Unreadable,          // a kind of binary file that no reader takes
};

struct QXFileRecognition {
    QXFileKind kind = QXFileKind::Text;
    // The file's kind in words ("a Word document", "a PDF document").
    std::string description;
    // Why no program here reads it, a sentence for the user; empty when some reader takes the kind.
    std::string refusal;

    static QXFileRecognition ofData(const platform::Data& data);
    // Whether it is a Plexmora document, native or cross-platform.
    bool isPlexmoraDocument() const {
        return kind == QXFileKind::NativePackage || kind == QXFileKind::CrossPlatformPackage;
    }
    // Why a program that reads only Plexmora documents does not read it: the refusal, or what it is instead.
    std::string notPlexmoraDocumentReason() const {
        return refusal.empty() ? "The file is " + description + ", not a Plexmora document." : refusal;
    }
    // The description of a binary file no reader takes ("a PDF document"), from the table of such kinds; none for
    // text and for the kinds that are read.
    static std::optional<std::string> unreadableDescription(const platform::Data& data);
    // Why a zip package that lost entries or its directory is not read.
    static std::string damagedPackageReason() {
        return "it is not a complete zip package: the file is damaged or was cut short";
    }
};
