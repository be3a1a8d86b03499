/*
 * Keeps a template's record as a dictionary and fetches its preview through QXTemplateStorage when
 * first asked.
 */
#include "shell/QXTemplateItem.h"

#include "shell/QXTemplateStorage.h"

QXTemplateItem::QXTemplateItem(platform::PropertyValue::Dictionary record) : m_attributes(std::move(record)) {}

platform::PropertyValue QXTemplateItem::attribute(const std::string& key) const {
    auto found = m_attributes.find(key);
    return found == m_attributes.end() ? platform::PropertyValue() : found->second;
}

void QXTemplateItem::setAttributeValue(const std::string& key, platform::PropertyValue value) {
    m_attributes[key] = std::move(value);
}

void QXTemplateItem::setAttributes(const platform::PropertyValue::Dictionary& attributes) {
    // Merges into the record: keys absent from the argument keep their values.
    for (const auto& [key, value] : attributes)
        m_attributes[key] = value;
}

std::string QXTemplateItem::title() const {
    auto name = attribute("Name");
    return name.isString() ? name.stringValue() : std::string();
}

const std::optional<platform::Image>& QXTemplateItem::previewImage() {
    if (!m_imageLoaded) {
        // Set before loading, so even an empty result is not looked up again; a later
        // setFilePath() does not refresh the image.
        m_imageLoaded = true;
        m_image = QXTemplateStorage::previewImageForPath(m_path);
    }
    return m_image;
}
