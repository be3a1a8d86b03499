#pragma once

#include "platform/text/MutableAttributedString.h"
#include "platform/xml/XMLElement.h"

#include <optional>
#include <string>
#include <vector>

// Readers of one shape or paragraph of a slide (the category HSPowerPointImport on XML elements); each
// answers the text of its query's last match, or none.
std::optional<std::string> powerPoint_commentName(const platform::XMLElement& shape);
std::optional<std::string> powerPoint_commentText(const platform::XMLElement& shape);
std::vector<platform::XMLElement> powerPoint_connections(const platform::XMLElement& shape);
std::optional<std::string> powerPoint_connectionName(const platform::XMLElement& paragraph);
std::optional<std::string> powerPoint_connectionRelationId(const platform::XMLElement& paragraph);
std::optional<std::string> powerPoint_attachmentName(const platform::XMLElement& paragraph);
std::optional<std::string> powerPoint_attachmentRelationId(const platform::XMLElement& paragraph);
std::optional<std::string> powerPoint_imageName(const platform::XMLElement& picture);
std::optional<std::string> powerPoint_imageDescription(const platform::XMLElement& picture);
std::optional<std::string> powerPoint_imageRelationId(const platform::XMLElement& picture);
std::optional<std::string> powerPoint_mediaAttachmentName(const platform::XMLElement& picture);
std::optional<std::string> powerPoint_mediaAttachmentRelationId(const platform::XMLElement& picture);
std::optional<std::string> powerPoint_buttonName(const platform::XMLElement& shape);
std::optional<std::string> powerPoint_buttonRelationId(const platform::XMLElement& shape);
// The bullet texts of a shape: its text, newlines trimmed at both ends, one string per paragraph.
std::vector<std::string> powerPoint_bulletList(const platform::XMLElement& shape);
platform::MutableAttributedString powerPoint_wordMLToText(const platform::XMLElement& textBody);
