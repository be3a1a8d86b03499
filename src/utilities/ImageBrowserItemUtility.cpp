#include "utilities/ImageBrowserItemUtility.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"

#include <filesystem>

using platform::PropertyValue;

namespace {

const PropertyValue* itemFind(const PropertyValue::Dictionary& dictionary, const char* key) {
    auto it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : &it->second;
}

std::string itemText(const PropertyValue::Dictionary& dictionary, const char* key) {
    const PropertyValue* value = itemFind(dictionary, key);
    return value && value->isString() ? value->stringValue() : std::string();
}

// The bytes of a picture file, when they decode as a picture.
std::optional<platform::Data> pictureData(const std::string& path) {
    if (path.empty())
        return std::nullopt;
    platform::Data data;
    if (!platform::Data::readFile(path, data) || !platform::Image::withData(data))
        return std::nullopt;
    return data;
}

PropertyValue::Dictionary makeItem(const PropertyValue::Dictionary& description,
                                   PropertyValue::Dictionary* storePreview) {
    PropertyValue::Dictionary item;
    std::string identifier = itemText(description, kExportTemplateItemFileNameKey);
    if (identifier.empty())
        identifier = itemText(description, kExportTemplateItemTemplateNameKey);
    if (!identifier.empty())
        item["imageUID"] = identifier;
    item["imageRepresentationType"] = std::string(kImageBrowserDataRepresentationType);

    if (const PropertyValue* preview = itemFind(description, kTemplatePreviewImageKey)) {
        item["imageRepresentation"] = *preview;
    } else if (std::string name = itemText(description, kExportTemplateItemPreviewImageFileNameKey); !name.empty()) {
        auto data = pictureData(name);
        if (!data) {
            std::filesystem::path resource(name);
            std::string extension = resource.extension().string();
            data = pictureData(platform::Bundle::main().pathForResource(
                resource.stem().string(), extension.empty() ? "png" : extension.substr(1)));
        }
        if (data) {
            item["imageRepresentation"] = *data;
            if (storePreview)
                (*storePreview)[kTemplatePreviewImageKey] = *data;
        }
    }

    std::string key = itemText(description, kExportTemplateReadableNameKey);
    if (key.empty())
        key = itemText(description, kExportTemplateItemTemplateNameKey);
    item["imageTitle"] = key.empty() ? std::string() : platform::localizedString(key, "export_templates");
    item["selectable"] = true;
    return item;
}

} // namespace

PropertyValue::Dictionary exportTemplateImageBrowserItem(PropertyValue::Dictionary& description) {
    return makeItem(description, &description);
}

PropertyValue::Dictionary exportTemplateImageBrowserItem(const PropertyValue::Dictionary& description) {
    return makeItem(description, nullptr);
}
