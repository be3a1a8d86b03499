/*
 * Supplies the inherited converter import with the values that fit docx files; it keeps no state
 * and does no parsing of its own.
 */
#pragma once

#include "importexport/QXCVTDocumentImporter.h"

inline constexpr const char QXWordDocumentType[] = "MS Word 2007 Document";

// Word documents ("word/document.xml" in the archive) through the converter.
class QXDOCXDocumentImporter : public QXCVTDocumentImporter {
public:
    // The constructor is private, out of std::make_unique's reach, so the factory calls new
    // itself.
    static std::unique_ptr<QXDocumentImporter> make() {
        return std::unique_ptr<QXDocumentImporter>(new QXDOCXDocumentImporter);
    }
    std::optional<std::string> iconName() const override { return "i_word"; }
    std::vector<std::string> extensions() const override { return {"docx"}; }

protected:
    Format format() const override {
        return {"word/document.xml", "word2qxd", "docx", "application/msword-docx", true};
    }

private:
    QXDOCXDocumentImporter() = default;
};
