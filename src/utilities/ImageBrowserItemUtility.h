#pragma once

#include "platform/foundation/PropertyValue.h"

// Keys of an export template's description.
inline constexpr const char* kExportTemplateItemFileNameKey = "FileName";
inline constexpr const char* kExportTemplateItemTemplateNameKey = "TemplateName";
inline constexpr const char* kTemplatePreviewImageKey = "TemplatePreviewImage";
inline constexpr const char* kExportTemplateItemPreviewImageFileNameKey = "PreviewImageFileName";
inline constexpr const char* kExportTemplateReadableNameKey = "ReadableTemplateName";

// The representation type of items whose picture is held as encoded image data.
inline constexpr const char* kImageBrowserDataRepresentationType = "ImageBrowserDataRepresentationType";

// The image-browser item of an export template: its identifier, its preview picture (encoded image data)
// and its localized title from the "export_templates" table; always selectable. A picture read from a
// file or the application's resources is kept in a description given as non-const, so it is read once.
platform::PropertyValue::Dictionary exportTemplateImageBrowserItem(platform::PropertyValue::Dictionary& description);
platform::PropertyValue::Dictionary
exportTemplateImageBrowserItem(const platform::PropertyValue::Dictionary& description);
