#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/PropertyValue.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HSZipArchive;
class QXDocumentNode;
class QXStyleSheetNode;

// A style file ("qxstyle"): a zip archive holding the document sheet, the sheet of each layout, the shared sheet
// of the map layouts, a JPEG preview and a PNG thumbnail. Read from a file it holds free sheets (masters only);
// made from a document it holds that document's own sheets.
class QXStyleDocument {
public:
    QXStyleDocument() = default;
    QXStyleDocument(const QXStyleDocument&) = delete;
    QXStyleDocument& operator=(const QXStyleDocument&) = delete;

    // The ten sheet entries, "document.styles.xml" first.
    static const std::vector<std::string>& styleSheetNames();
    static const std::vector<std::string>& styleFileTypes();

    // Null without bytes or type. Another type gives a style without sheets and an error; unreadable entries are
    // skipped. Callers treat a filled error as failure.
    static std::shared_ptr<QXStyleDocument> withDataTypeError(const platform::Data& data, const std::string& type,
                                                              platform::Error* error = nullptr);
    // Null for a missing path or type, and with an error when no file is there; named after the file.
    static std::shared_ptr<QXStyleDocument> withURLTypeError(const std::string& path, const std::string& type,
                                                             platform::Error* error = nullptr);
    // The document's own sheets, making a sheet for every layout.
    static std::shared_ptr<QXStyleDocument> withDocumentNode(QXDocumentNode& document);

    // The set name, else the "document.style" value of the document sheet's canvas master, kept once read.
    std::optional<std::string> styleName();
    void setStyleName(const std::string& name) { m_styleName = name; }

    const std::map<std::string, std::shared_ptr<QXStyleSheetNode>>& styleSheets() const { return m_sheets; }
    // Stores the sheet under one of the ten entry names; other names are ignored.
    void setStyleSheetForName(const std::shared_ptr<QXStyleSheetNode>& sheet, const std::string& name);
    // "shared" finds "shared.styles.xml".
    std::shared_ptr<QXStyleSheetNode> styleSheetForName(const std::string& name) const;
    void setDocumentStyleSheet(const std::shared_ptr<QXStyleSheetNode>& sheet);
    void setMindmapStyleSheet(const std::shared_ptr<QXStyleSheetNode>& sheet);
    void setTopdownStyleSheet(const std::shared_ptr<QXStyleSheetNode>& sheet);
    void setTopdownrightStyleSheet(const std::shared_ptr<QXStyleSheetNode>& sheet);
    void setLeftRightStyleSheet(const std::shared_ptr<QXStyleSheetNode>& sheet);
    void setRightLeftStyleSheet(const std::shared_ptr<QXStyleSheetNode>& sheet);
    void setOutlineStyleSheet(const std::shared_ptr<QXStyleSheetNode>& sheet);
    void setTimelineStyleSheet(const std::shared_ptr<QXStyleSheetNode>& sheet);
    void setGanttStyleSheet(const std::shared_ptr<QXStyleSheetNode>& sheet);
    std::shared_ptr<QXStyleSheetNode> documentStyleSheet() const;
    std::shared_ptr<QXStyleSheetNode> mindmapStyleSheet() const;
    std::shared_ptr<QXStyleSheetNode> topdownStyleSheet() const;
    std::shared_ptr<QXStyleSheetNode> topdownrightStyleSheet() const;
    std::shared_ptr<QXStyleSheetNode> leftrightStyleSheet() const;
    std::shared_ptr<QXStyleSheetNode> rightleftStyleSheet() const;
    std::shared_ptr<QXStyleSheetNode> outlineStyleSheet() const;
    std::shared_ptr<QXStyleSheetNode> timelineStyleSheet() const;
    std::shared_ptr<QXStyleSheetNode> ganttStyleSheet() const;

    // Entries of the archive being built; an empty name is a programming error.
    std::optional<platform::Data> dataNamed(const std::string& name) const;
    bool setDataNamed(const platform::Data& data, const std::string& name);
    bool removeDataNamed(const std::string& name);
    void setPreview(const platform::Image& image);
    std::optional<platform::Image> preview() const;
    void setThumbnail(const platform::Image& image);
    std::optional<platform::Image> thumbnail() const;

    // Names the style after the file in the canvas master of the document sheet, then writes every sheet and the
    // pictures set before. False without sheets, for another type or when the file cannot be written.
    bool saveToURLOfType(const std::string& path, const std::string& type);

    // The shipped style lists: tag 3 "outlinestyles", 4 "timelinestyles", 7 "ganttstyles", the map layouts
    // "docstyles"; none for other tags or a missing resource.
    static std::optional<platform::PropertyValue::Array> stylesForLayout(int64_t tag);
    static std::optional<platform::PropertyValue::Array> defaultMindMapStyles() { return stylesForLayout(0); }
    static std::optional<platform::PropertyValue::Array> defaultColorStyles();

private:
    std::optional<std::string> m_styleName;
    std::map<std::string, std::shared_ptr<QXStyleSheetNode>> m_sheets;
    std::shared_ptr<HSZipArchive> m_zipArchive;
};
