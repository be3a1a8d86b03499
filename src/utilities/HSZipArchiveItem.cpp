#include "utilities/HSZipArchiveItem.h"

#include "platform/foundation/Format.h"

const SZipFileHeader sFolderHeaderTemplate = {10, 0, 0, 0, 0, {0, 0, 0}, 0, 0};
const SZipFileHeader sFileHeaderTemplate = {20, 0, 8, 0, 0, {0, 0, 0}, 0, 0};

HSZipArchiveItem::HSZipArchiveItem(std::string name, const SZipFileHeader* header, platform::Data data)
    : m_name(std::move(name)), m_fileHeader(header ? *header : sFolderHeaderTemplate), m_data(std::move(data)) {
    m_fileHeader.FilenameLength = static_cast<uint16_t>(m_name.size());
}

std::shared_ptr<HSZipArchiveItem> HSZipArchiveItem::itemWithName(std::string name) {
    return std::make_shared<HSZipArchiveItem>(std::move(name));
}

std::shared_ptr<HSZipArchiveItem> HSZipArchiveItem::itemWithNameFileHeader(std::string name,
                                                                           const SZipFileHeader* header) {
    return std::make_shared<HSZipArchiveItem>(std::move(name), header);
}

std::shared_ptr<HSZipArchiveItem>
HSZipArchiveItem::itemWithNameFileHeaderData(std::string name, const SZipFileHeader* header, platform::Data data) {
    return std::make_shared<HSZipArchiveItem>(std::move(name), header, std::move(data));
}

std::string HSZipArchiveItem::description() const {
    return platform::format("<HSZipArchiveItem: %p> name = %s", static_cast<const void*>(this), m_name.c_str());
}
