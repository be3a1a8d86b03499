#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Geometry.h"
#include "platform/graphics/Color.h"
#include "platform/text/MutableAttributedString.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"

#include <optional>
#include <string>
#include <vector>

class HSOfficePackage;
class HSOfficePackagePart;

// WordprocessingML builders and readers (the categories WordElements, WordDocument and WordStyles on the
// platform's XML classes). Names carry the prefixes "w", "r", "a", "pic" and "v" literally; built elements
// declare no namespace and take those of the document they are inserted into.

inline constexpr const char kXMLTrue[] = "true";
inline constexpr const char kXMLFalse[] = "false";

// Tagged bookmark prefixes that mark this system's objects in Word documents.
inline constexpr const char QXWord_BOOKMARK_IMAGE_BRANCH_PREFIX[] = "_ZV3BP";
inline constexpr const char QXWord_BOOKMARK_IMAGE_FLOATING_PREFIX[] = "_ZV3FP";
inline constexpr const char QXWord_BOOKMARK_IMAGE_ATTACHED_PREFIX[] = "img_at";
inline constexpr const char QXWord_BOOKMARK_IMAGE_NO_IMPORT_PREFIX[] = "img_noimp";
inline constexpr const char QXWord_BOOKMARK_COMMENT_FLOATING_PREFIX[] = "cmt_fl";
inline constexpr const char QXWord_BOOKMARK_BRANCH_CONNECTION_PREFIX[] = "cnt_br";
inline constexpr const char QXWord_BOOKMARK_HYPERLINK_ATTACHED_PREFIX[] = "_ZV3AT";
inline constexpr const char QXWord_BOOKMARK_BRANCH_RELATION_TARGET_PREFIX[] = "brt";
inline constexpr const char QXWord_BOOKMARK_TEXT_NO_IMPORT_PREFIX[] = "txt_noimp";
inline constexpr const char QXWord_BOOKMARK_BUTTON_ATTACHED_PREFIX[] = "btn_at";

// ---- Documents and styles ----
platform::XMLElement wordDocumentBodyElement(const platform::XMLDocument& document);
platform::XMLElement wordStyleElementWithTypeStyleId(const platform::XMLDocument& styles, const std::string& type,
                                                     const std::string& styleId);
platform::XMLElement wordStyleElementForHeadingLevel(const platform::XMLDocument& styles, int level);
// Heading styles 1..n keep their outline numbering; n+1..9 lose it (nothing changes for n > 8).
void wordStyleSetNumberingForHeadingUpToLevel(const platform::XMLDocument& styles, int level);

// ---- Builders ----
platform::XMLElement wordFldSimpleWithInstrAttribute(const std::string& instruction, bool dirty);
platform::XMLElement wordTableOfContentsWithArguments(const std::string& switches, bool dirty);
platform::XMLElement wordTOCForQXDocumentWithMaxLevel(int level);
platform::XMLElement wordTOCParagraphWithMaxLevel(int level);
platform::XMLElement wordParagraphWithStyle(const std::optional<std::string>& style,
                                            const std::vector<platform::XMLNode>& contents);
platform::XMLElement wordRunWithContent(const platform::XMLNode& content);
platform::XMLElement wordTypeWithString(const std::string& text);
platform::XMLElement wordAltChunkWithId(const std::string& relationshipID);
platform::XMLElement commentRangeStartWithId(int identifier);
platform::XMLElement commentRangeEndWithId(int identifier);
platform::XMLElement commentReferenceRunWithId(int identifier);
platform::XMLElement bookmarkStartWithIdName(int identifier, const std::string& name);
platform::XMLElement bookmarkStartWithId(int identifier);
platform::XMLElement bookmarkEndWithId(int identifier);
// Filled snippets; null when the snippet is missing or does not parse. Values are escaped for XML.
platform::XMLElement hyperlinkParagraphWithBookmarkName(const std::string& bookmarkName, const std::string& path,
                                                        const std::string& tip, const std::string& text);
platform::XMLElement branchConnectionElementWithTargetBranchUid(const std::string& targetUid, const std::string& title,
                                                                const std::string& offset);
platform::XMLElement wordDocumentImageWithRelationshipId(const std::string& relationshipID,
                                                         const std::string& description, const std::string& name,
                                                         HSOfficePackagePart& imagePart, float maxImageArea,
                                                         platform::Size maxImageSize, const std::string& bookmarkName,
                                                         float dpi);
// The size (in EMU, rounded) the picture paragraph gives a picture of that size.
platform::Size wordImageExtent(platform::Size pixels, float maxImageArea, platform::Size maxImageSize, float dpi);

// ---- Readers (of a "w:p" unless said otherwise) ----
std::optional<std::string> styleNameOfWordParagraph(const platform::XMLElement& paragraph);
std::optional<std::string> styleNameOfSpecialParagraph(const platform::XMLElement& paragraph);
// The "w:bookmarkStart" elements of the bookmarks that enclose the paragraph; none when there are none.
std::optional<std::vector<platform::XMLElement>> bookmarks(const platform::XMLElement& paragraph);
std::optional<std::string> bookmarkName(const platform::XMLElement& bookmarkStart);
std::string stringOfWordParagraph(const platform::XMLElement& paragraph);
inline std::string hyperlinkTitle(const platform::XMLElement& paragraph) { return stringOfWordParagraph(paragraph); }
std::optional<std::string> hyperlink(const platform::XMLElement& paragraph);
std::optional<std::string> connectionTargetUid(const platform::XMLElement& paragraph);
bool hasComments(const platform::XMLElement& paragraph);
platform::MutableAttributedString attributedStringOfWordParagraph(const platform::XMLElement& paragraph);
std::vector<platform::XMLElement> pictureNodes(const platform::XMLElement& element);
std::optional<platform::Data> pictureDataForWordPackage(const platform::XMLElement& picture, HSOfficePackage& package);
std::optional<std::string> pictureName(const platform::XMLElement& picture);
std::optional<std::string> pictureDescription(const platform::XMLElement& picture);
std::optional<platform::Data> branchImageDataForWordPackage(const platform::XMLElement& paragraph,
                                                            HSOfficePackage& package);
std::optional<std::string> branchImageName(const platform::XMLElement& paragraph);
std::optional<std::string> branchImageDescription(const platform::XMLElement& paragraph);
std::vector<platform::MutableAttributedString> attachedTextNotesForWordPackage(const platform::XMLElement& element,
                                                                               HSOfficePackage& package);
bool _qx_wml_hasSkipBookmark(const platform::XMLElement& element);
platform::TextAttributes _qx_wml_rPr_attributes(const platform::XMLElement& runProperties);
std::optional<std::string> _qx_wml_linkTextForId(const std::string& relationshipID);
// The paragraph after a heading that holds its picture (bookmark "_ZV3BP..."), before the next heading.
platform::XMLElement getBranchImageElementForBranchParagraphElement(const platform::XMLElement& paragraph);
// "Heading<n>": n (0 gives 9); -1 for other style ids.
int branchLevelFromHeadingStyle(const std::string& style);
platform::Color colorFromHexString(const std::string& text);
bool wml_isFalse(const platform::XMLElement& element);

// Offsets kept in tagged bookmark names.
class HSWordUtility {
public:
    static platform::Point offsetFromBookmark(const std::string& name);
    static platform::Point offset2FromBookmark(const std::string& name);
};
