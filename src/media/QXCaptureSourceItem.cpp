/*
 * Holds a captured resource with its format name and metadata, and sorts the format into a small
 * type number. The type comes from the format string alone, not from which alternative the
 * resource variant holds, so whoever builds an item has to pass a matching pair, as withImage()
 * does.
 */
#include "media/QXCaptureSourceItem.h"

QXCaptureSourceItem::QXCaptureSourceItem(QXCaptureResource resource, std::string format,
                                         platform::PropertyValue::Dictionary metadata)
    : m_resource(std::move(resource)), m_format(std::move(format)), m_metadata(std::move(metadata)) {}

std::shared_ptr<QXCaptureSourceItem> QXCaptureSourceItem::withImage(platform::Image image, std::string name,
                                                                    platform::PropertyValue::Dictionary metadata) {
    return std::make_shared<QXCaptureSourceItem>(QXCaptureImage{std::move(image), std::move(name)}, kImageFormat,
                                                 std::move(metadata));
}

// The copy is a separate item that starts without a stored type and works it out from its format
// when asked.
std::shared_ptr<QXCaptureSourceItem> QXCaptureSourceItem::copy() const {
    return std::make_shared<QXCaptureSourceItem>(m_resource, m_format, m_metadata);
}

void QXCaptureSourceItem::setResourceDataFormat(std::string format) {
    m_format = std::move(format);
}

int QXCaptureSourceItem::resourceType() const {
    // Zero doubles as "not worked out yet", so an unknown format is compared again on each call.
    if (m_resourceType != 0)
        return m_resourceType;
    if (m_format == kImageFormat)
        return m_resourceType = 1;
    for (const char* text : {kTextFormat, kRTFDataFormat, kRTFDDataFormat, kHTMLDataFormat, kUTF8DataFormat,
                             kUTF16DataFormat})
        if (m_format == text)
            return m_resourceType = 2;
    return 0;
}

std::optional<std::string> QXCaptureSourceItem::metadataString(const std::string& key) const {
    auto found = m_metadata.find(key);
    // A value that is not a string counts as absent, so callers need only one fallback.
    if (found == m_metadata.end() || !found->second.isString())
        return std::nullopt;
    return found->second.stringValue();
}
