#pragma once

#include "platform/foundation/PropertyValue.h"
#include "platform/graphics/Image.h"

#include <optional>
#include <string>

// One template: its file, the record that described it (a template record of a pack, or the name and file
// name of a user template) and its preview, read on first request and kept.
class QXTemplateItem {
public:
    explicit QXTemplateItem(platform::PropertyValue::Dictionary record = {});

    platform::PropertyValue attribute(const std::string& key) const;
    void setAttributeValue(const std::string& key, platform::PropertyValue value);
    void setAttributes(const platform::PropertyValue::Dictionary& attributes);
    platform::PropertyValue::Dictionary attributes() const { return m_attributes; }

    const std::string& filePath() const { return m_path; }
    void setFilePath(std::string path) { m_path = std::move(path); }
    // The record's "Name".
    std::string title() const;
    std::string description() const { return title(); }
    const std::optional<platform::Image>& previewImage();
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    bool isUserItem() const { return m_userItem; }
    void setUserItem(bool user) { m_userItem = user; }

private:
    std::string m_path;
    platform::PropertyValue::Dictionary m_attributes;
    std::optional<platform::Image> m_image;
    bool m_imageLoaded = false;
    std::string m_name;
    bool m_userItem = false;
};
