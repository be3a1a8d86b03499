#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/PropertyValue.h"
#include "platform/graphics/Image.h"
#include "platform/text/AttributedString.h"

#include <memory>
#include <string>
#include <variant>

// Data formats of a capture.
inline constexpr const char kImageFormat[] = "image";
inline constexpr const char kTextFormat[] = "text";
inline constexpr const char kRTFDataFormat[] = "public.rtf";
inline constexpr const char kRTFDDataFormat[] = "com.apple.rtfd";
inline constexpr const char kHTMLDataFormat[] = "public.html";
inline constexpr const char kUTF8DataFormat[] = "public.utf8-plain-text";
inline constexpr const char kUTF16DataFormat[] = "public.utf16-plain-text";

// Metadata keys of a source.
inline constexpr const char kMetaKeyTitle[] = "title";
inline constexpr const char kMetaKeyURL[] = "url";
inline constexpr const char kMetaKeyKeywords[] = "keywords";

// A captured picture; the name titles it.
struct QXCaptureImage {
    platform::Image image;
    std::string name;
};

// What a capture holds: a picture, a plain string, rich text (after editing) or the data of a pasteboard.
using QXCaptureResource =
    std::variant<std::monostate, QXCaptureImage, std::string, platform::AttributedString, platform::Data>;

// One captured thing in one data format with its metadata ("title", "url", "keywords"). Items compare by
// identity: two captures of the same picture are two sources.
class QXCaptureSourceItem {
public:
    QXCaptureSourceItem(QXCaptureResource resource, std::string format,
                        platform::PropertyValue::Dictionary metadata = {});
    static std::shared_ptr<QXCaptureSourceItem> withImage(platform::Image image, std::string name,
                                                          platform::PropertyValue::Dictionary metadata = {});
    std::shared_ptr<QXCaptureSourceItem> copy() const;

    // 1 image, 2 text, 0 any other format.
    int resourceType() const;
    const QXCaptureResource& resource() const { return m_resource; }
    void setResource(QXCaptureResource resource) { m_resource = std::move(resource); }
    const std::string& resourceDataFormat() const { return m_format; }
    void setResourceDataFormat(std::string format);
    platform::PropertyValue::Dictionary& metadata() { return m_metadata; }
    const platform::PropertyValue::Dictionary& metadata() const { return m_metadata; }
    void setMetadata(platform::PropertyValue::Dictionary metadata) { m_metadata = std::move(metadata); }
    // The metadata's text under a key, or none.
    std::optional<std::string> metadataString(const std::string& key) const;

private:
    QXCaptureResource m_resource;
    std::string m_format;
    platform::PropertyValue::Dictionary m_metadata;
    mutable int m_resourceType = 0;
};
