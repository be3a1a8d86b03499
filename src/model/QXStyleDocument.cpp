#include "model/QXStyleDocument.h"

#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "utilities/ConvenientSaving.h"
#include "utilities/HSZipArchive.h"

#include <exception>
#include <filesystem>
#include <mutex>

namespace {

const std::string StylesSuffix = ".styles.xml";
const std::string PreviewName = "preview.jpg";
const std::string ThumbnailName = "thumbnail.png";

void failWith(platform::Error* error, const std::string& description) {
    platform::setError(error, platform::Error("QXErrorDomain", 0, description));
}

std::string lastPathComponent(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

bool isStyleFileType(const std::string& type) {
    const auto& types = QXStyleDocument::styleFileTypes();
    return std::find(types.begin(), types.end(), type) != types.end();
}

// A shipped property-list array, read once per process; a missing resource is looked for again next time.
std::optional<platform::PropertyValue::Array> shippedList(const std::string& name, const std::string& folder = {}) {
    static std::mutex mutex;
    static std::map<std::string, platform::PropertyValue::Array> lists;
    std::lock_guard lock(mutex);
    if (auto found = lists.find(name); found != lists.end())
        return found->second;
    std::string path = platform::Bundle::main().pathForResource(name, "plist", folder);
    platform::PropertyValue value;
    if (path.empty() || !platform::PropertyValue::fromXMLPropertyListFile(path, value) || !value.isArray())
        return std::nullopt;
    return lists.emplace(name, value.arrayValue()).first->second;
}

} // namespace

const std::vector<std::string>& QXStyleDocument::styleSheetNames() {
    static const std::vector<std::string> names{
        "document.styles.xml",  "mindmap.styles.xml",   "topdown.styles.xml", "topdownright.styles.xml",
        "leftright.styles.xml", "rightleft.styles.xml", "outline.styles.xml", "timeline.styles.xml",
        "shared.styles.xml",    "gantt.styles.xml"};
    return names;
}

const std::vector<std::string>& QXStyleDocument::styleFileTypes() {
    static const std::vector<std::string> types{"qxstyle"};
    return types;
}

std::shared_ptr<QXStyleDocument> QXStyleDocument::withDataTypeError(const platform::Data& data, const std::string& type,
                                                                    platform::Error* error) {
    if (data.empty() || type.empty()) {
        failWith(error, platform::localizedString("Wrong data or type."));
        return nullptr;
    }
    auto style = std::make_shared<QXStyleDocument>();
    auto archive = HSZipArchive::withData(data);
    if (!isStyleFileType(type)) {
        failWith(error, platform::localizedString("Style Document type is not supported."));
        return style;
    }
    try {
        for (const auto& name : styleSheetNames())
            if (auto entry = archive ? archive->dataByPath(name) : std::nullopt)
                if (auto sheet = QXStyleSheetNode::styleSheetFromData(*entry))
                    style->m_sheets[name] = sheet;
    } catch (const std::exception& exception) {
        std::string text = platform::localizedString("Unrecoverable error during importing file\n%@");
        text.replace(text.find("%@"), 2, exception.what());
        failWith(error, text);
    }
    return style;
}

std::shared_ptr<QXStyleDocument> QXStyleDocument::withURLTypeError(const std::string& path, const std::string& type,
                                                                   platform::Error* error) {
    if (path.empty() || type.empty())
        return nullptr;
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code)) {
        std::string text = platform::localizedString("Style Document is not found at path %@");
        text.replace(text.find("%@"), 2, path);
        failWith(error, text);
        return nullptr;
    }
    auto style = withDataTypeError(platform::Data::contentsOfFile(path, true), type, error);
    if (style && !style->m_styleName)
        style->m_styleName = lastPathComponent(path);
    return style;
}

std::shared_ptr<QXStyleDocument> QXStyleDocument::withDocumentNode(QXDocumentNode& document) {
    auto style = std::make_shared<QXStyleDocument>();
    style->setDocumentStyleSheet(document.styleSheet());
    for (const auto& name : {QXLayoutMindMapName, QXLayoutTopDownName, QXLayoutTopDownRightName, QXLayoutLeftRightName,
                             QXLayoutRightLeftName, QXLayoutOutlineName, QXLayoutTimelineName, QXLayoutGanttName})
        style->setStyleSheetForName(document.layoutForName(name)->styleSheet(), name + StylesSuffix);
    style->setStyleSheetForName(document.sharedStyleSheetForLayoutName(QXStyleSheetSharedName),
                                QXStyleSheetSharedName + StylesSuffix);
    return style;
}

std::optional<std::string> QXStyleDocument::styleName() {
    if (!m_styleName)
        if (auto sheet = documentStyleSheet())
            m_styleName = sheet->styleForMaster(QXStyleType_Canvas)->documentBaseStyle();
    return m_styleName;
}

void QXStyleDocument::setStyleSheetForName(const std::shared_ptr<QXStyleSheetNode>& sheet, const std::string& name) {
    PLATFORM_PARAMETER_ASSERT(sheet);
    const auto& names = styleSheetNames();
    if (std::find(names.begin(), names.end(), name) != names.end())
        m_sheets[name] = sheet;
}

std::shared_ptr<QXStyleSheetNode> QXStyleDocument::styleSheetForName(const std::string& name) const {
    std::string entry = name.ends_with(StylesSuffix) ? name : name + StylesSuffix;
    auto found = m_sheets.find(entry);
    return found == m_sheets.end() ? nullptr : found->second;
}

#define QX_STYLE_SHEET_ENTRY(getter, setter, entry)                                                                    \
    void QXStyleDocument::setter(const std::shared_ptr<QXStyleSheetNode>& sheet) {                                     \
        setStyleSheetForName(sheet, entry);                                                                            \
    }                                                                                                                  \
    std::shared_ptr<QXStyleSheetNode> QXStyleDocument::getter() const {                                                \
        return styleSheetForName(entry);                                                                               \
    }

QX_STYLE_SHEET_ENTRY(documentStyleSheet, setDocumentStyleSheet, "document.styles.xml")
QX_STYLE_SHEET_ENTRY(mindmapStyleSheet, setMindmapStyleSheet, "mindmap.styles.xml")
QX_STYLE_SHEET_ENTRY(topdownStyleSheet, setTopdownStyleSheet, "topdown.styles.xml")
QX_STYLE_SHEET_ENTRY(topdownrightStyleSheet, setTopdownrightStyleSheet, "topdownright.styles.xml")
QX_STYLE_SHEET_ENTRY(leftrightStyleSheet, setLeftRightStyleSheet, "leftright.styles.xml")
QX_STYLE_SHEET_ENTRY(rightleftStyleSheet, setRightLeftStyleSheet, "rightleft.styles.xml")
QX_STYLE_SHEET_ENTRY(outlineStyleSheet, setOutlineStyleSheet, "outline.styles.xml")
QX_STYLE_SHEET_ENTRY(timelineStyleSheet, setTimelineStyleSheet, "timeline.styles.xml")
QX_STYLE_SHEET_ENTRY(ganttStyleSheet, setGanttStyleSheet, "gantt.styles.xml")

#undef QX_STYLE_SHEET_ENTRY

std::optional<platform::Data> QXStyleDocument::dataNamed(const std::string& name) const {
    if (name.empty())
        platform::assertionFailure("name");
    return m_zipArchive ? m_zipArchive->dataByName(name) : std::nullopt;
}

bool QXStyleDocument::setDataNamed(const platform::Data& data, const std::string& name) {
    if (name.empty())
        platform::assertionFailure("name");
    if (!m_zipArchive)
        m_zipArchive = std::make_shared<HSZipArchive>();
    m_zipArchive->setDataForFileName(data, name);
    return true;
}

bool QXStyleDocument::removeDataNamed(const std::string& name) {
    if (name.empty())
        platform::assertionFailure("name");
    if (m_zipArchive)
        m_zipArchive->setDataForFileName(platform::Data(), name);
    return true;
}

void QXStyleDocument::setPreview(const platform::Image& image) {
    if (auto data = JPGRepresentation(image); !data.empty())
        setDataNamed(data, PreviewName);
}

std::optional<platform::Image> QXStyleDocument::preview() const {
    auto data = m_zipArchive ? dataNamed(PreviewName) : std::nullopt;
    return data && !data->empty() ? platform::Image::withData(*data) : std::nullopt;
}

void QXStyleDocument::setThumbnail(const platform::Image& image) {
    if (auto data = PNGRepresentation(image); !data.empty())
        setDataNamed(data, ThumbnailName);
}

std::optional<platform::Image> QXStyleDocument::thumbnail() const {
    auto data = m_zipArchive ? dataNamed(ThumbnailName) : std::nullopt;
    return data && !data->empty() ? platform::Image::withData(*data) : std::nullopt;
}

bool QXStyleDocument::saveToURLOfType(const std::string& path, const std::string& type) {
    if (path.empty() || !isStyleFileType(type) || m_sheets.empty())
        return false;
    if (auto sheet = documentStyleSheet())
        sheet->styleForMaster(QXStyleType_Canvas)->setDocumentBaseStyle(lastPathComponent(path));
    for (const auto& [name, sheet] : m_sheets)
        setDataNamed(sheet->XMLDocument().XMLData(), name);
    return m_zipArchive->getZipData().take().writeToFile(path, true);
}

std::optional<platform::PropertyValue::Array> QXStyleDocument::stylesForLayout(int64_t tag) {
    switch (tag) {
    case 3:
        return shippedList("outlinestyles");
    case 4:
        return shippedList("timelinestyles");
    case 7:
        return shippedList("ganttstyles");
    case 0:
    case 1:
    case 2:
    case 5:
    case 6:
        return shippedList("docstyles");
    default:
        return std::nullopt;
    }
}

std::optional<platform::PropertyValue::Array> QXStyleDocument::defaultColorStyles() {
    return shippedList("colorschemecolors", "ColorStyles");
}
