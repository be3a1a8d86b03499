#include "winimport/QXPSEExtension.h"
#include "winimport/QXWINDocumentImporter.h"
#include "winimport/WinValueTypes.h"

#include "canvas/QXLayoutContext.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"

#include "platform/foundation/Base64.h"

#include <gtest/gtest.h>

#include <functional>

using platform::XMLDocument;
using platform::XMLElement;

namespace {

struct Exported {
    platform::Data data;
    XMLDocument storage;
};

Exported exportWindows(const std::shared_ptr<QXDocumentNode>& document,
                       platform::PropertyValue::Dictionary* folders = nullptr) {
    auto context = QXLayoutContext::create(document, document->layoutForName(QXLayoutMindMapName));
    platform::Error error;
    auto data = pseDataUsingContext(*document, context.get(), folders, &error);
    context->invalidate();
    EXPECT_TRUE(data) << error.failureReason;
    if (!data)
        return {};
    auto storage = documentFromPSEStorage(*data, &error);
    EXPECT_TRUE(storage) << error.failureReason;
    // Every object names its owner: read back, one tree hangs from the document object.
    if (storage) {
        EXPECT_EQ(storage.rootElement().childElements().size(), 1u);
    }
    return {*data, storage};
}

// The exported object of a model node.
XMLElement objectFor(const Exported& exported, QXNode& node) {
    auto objects = pseAllObjectsByGuid(exported.storage);
    auto found = objects.find(pseGuidForIdentifier(node.uniqueId()));
    return found == objects.end() ? XMLElement() : found->second;
}

XMLElement child(const XMLElement& element, const std::string& xpath) {
    auto nodes = element ? element.nodesForXPath(xpath) : std::nullopt;
    return nodes && !nodes->empty() ? nodes->front().asElement() : XMLElement();
}

std::string value(const XMLElement& element, const std::string& xpath, const std::string& attribute) {
    auto found = child(element, xpath);
    return found ? found.attributeValue(attribute).value_or("(no attribute)") : "(no element)";
}

// The object a reference property of the element names.
XMLElement referenced(const Exported& exported, const XMLElement& element, const std::string& property) {
    auto objects = pseAllObjectsByGuid(exported.storage);
    auto found = objects.find(value(element, property, "guid"));
    return found == objects.end() ? XMLElement() : found->second;
}

std::shared_ptr<QXStyleNode> styleOf(QXDocumentNode& document, QXNode* node) {
    return document.layoutForName(QXLayoutMindMapName)->styleSheet()->styleForNode(node);
}

std::shared_ptr<QXBranchNode> addBranch(QXBranchNode& parent, const std::string& title) {
    auto branch = std::make_shared<QXBranchNode>();
    parent.insertBranchAtIndex(branch, -1);
    branch->setTitle(title);
    return branch;
}

// The document's new root branch "Root".
std::shared_ptr<QXBranchNode> addRoot(QXDocumentNode& document) {
    auto root = std::make_shared<QXBranchNode>();
    document.addRootBranch(root);
    root->setTitle("Root");
    return root;
}

std::shared_ptr<QXReferenceNode> attach(QXBranchNode& branch, int32_t subtype, const std::string& target) {
    auto attachment = branch.addAttachmentWithType(subtype);
    attachment->setTargetRef(target);
    return attachment;
}

// Level, title, comment and text notes of every branch, depth first.
std::vector<std::string> outline(QXDocumentNode& document) {
    std::vector<std::string> lines;
    std::function<void(const std::shared_ptr<QXBranchNode>&)> walk = [&](const std::shared_ptr<QXBranchNode>& b) {
        std::string line = std::to_string(b->level()) + " " + b->title();
        if (b->comment())
            line += " | comment: " + b->comment()->title();
        for (const auto& note : b->textnotes())
            line += " | note: " + note->text().string();
        for (const auto& attachment : b->attachments())
            line += " | " + std::to_string(attachment->subtype()) + ": " + attachment->title();
        for (const auto& connection : b->connections()) {
            auto target = std::dynamic_pointer_cast<QXBranchNode>(connection->targetNode());
            line += " | to: " + (target ? target->title() : std::string("(none)"));
        }
        lines.push_back(line);
        for (const auto& sub : b->branches())
            walk(sub);
    };
    for (const auto& root : document.rootBranches())
        walk(root);
    return lines;
}

} // namespace

TEST(PSEExport, WelcomeMapRoundTripsThroughTheWindowsFormat) {
    platform::Error error;
    auto original = QXDocumentNode::withFilePath("examples/welcome.zvd", &error);
    ASSERT_TRUE(original) << error.failureReason;
    // Gaps other than the Windows template's (30 and 20).
    styleOf(*original, original.get())->setDocumentGapHorizontal(24);
    styleOf(*original, original.get())->setDocumentGapVertical(14);
    auto exported = exportWindows(original);
    ASSERT_TRUE(exported.storage);
    // The writer gives back the bytes the export wrote.
    auto again = pseBinaryStorage(exported.storage);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, exported.data);

    // Every title lies on the page the document object gives, y running downwards.
    auto size = dataWithStringInt32Array(value(exported.storage.rootElement(), "CMindMapDoc/b_DocumentSize", "size"));
    ASSERT_EQ(size.length(), 8u);
    const int32_t width = static_cast<int32_t>(readUInt32LE(size.bytes()));
    const int32_t height = static_cast<int32_t>(readUInt32LE(size.bytes() + 4));
    auto titles = exported.storage.nodesForXPath("//CTextView/b_BoundingRect");
    ASSERT_TRUE(titles && titles->size() == 6);
    for (const auto& title : *titles) {
        auto rect = dataWithStringInt32Array(title.asElement().attributeValue("rect").value_or(""));
        ASSERT_EQ(rect.length(), 16u);
        const int32_t left = static_cast<int32_t>(readUInt32LE(rect.bytes()));
        const int32_t top = static_cast<int32_t>(readUInt32LE(rect.bytes() + 4));
        const int32_t right = static_cast<int32_t>(readUInt32LE(rect.bytes() + 8));
        const int32_t bottom = static_cast<int32_t>(readUInt32LE(rect.bytes() + 12));
        EXPECT_TRUE(0 <= left && left < right && right <= width) << title.XMLString();
        EXPECT_TRUE(0 <= top && top < bottom && bottom <= height) << title.XMLString();
    }

    auto importer = QXWINDocumentImporter::importerWithWindowsDocumentData(exported.data, &error);
    ASSERT_TRUE(importer) << error.failureReason;
    auto imported = importer->generateDocumentNode();
    ASSERT_TRUE(imported);
    EXPECT_EQ(outline(*imported), outline(*original));
    ASSERT_FALSE(imported->rootBranches().empty());
    auto root = imported->rootBranches().front();
    ASSERT_TRUE(root->picture());
    EXPECT_TRUE(root->picture()->targetData());
    auto resources = root->branches().at(1);
    ASSERT_EQ(resources->attachments().size(), 2u);
    EXPECT_EQ(resources->attachments()[0]->targetRef(), "https://example.org/plexmora");
    EXPECT_TRUE(resources->attachments()[1]->targetRef().ends_with("README.md"));
    // Icon names keep their case, so they still name the document's icons; the layout's gaps stay what they were.
    auto plan = root->branches().at(2);
    EXPECT_EQ(plan->icons(), original->rootBranches().front()->branches().at(2)->icons());
    EXPECT_FALSE(plan->icons().empty());
    auto gaps = [](const std::shared_ptr<QXDocumentNode>& document) {
        auto context = QXLayoutContext::create(document, document->layoutForName(QXLayoutMindMapName));
        auto style = context->styleForNode(document.get());
        std::pair<float, float> result{style->documentGapHorizontal(), style->documentGapVertical()};
        context->invalidate();
        return result;
    };
    EXPECT_EQ(gaps(original), std::make_pair(24.0f, 14.0f));
    EXPECT_EQ(gaps(imported), gaps(original));
    ASSERT_EQ(imported->comments().size(), 1u);
    auto floating = imported->comments().front();
    EXPECT_EQ(floating->title(), "Drag me anywhere");
    auto target = dynamic_cast<QXBranchNode*>(floating->floatingTargetNode());
    ASSERT_TRUE(target);
    EXPECT_EQ(target->title(), "Resources");
}

TEST(PSEExport, BranchObjectsFollowTheirStyles) {
    auto document = std::make_shared<QXDocumentNode>();
    auto root = addRoot(*document);
    auto hand = addBranch(*root, "Hand drawn");
    auto clear = addBranch(*root, "No frame line");
    std::shared_ptr<QXBranchNode> deep = hand;
    std::vector<std::shared_ptr<QXBranchNode>> chain{hand};
    for (int level = 2; level <= 5; ++level)
        chain.push_back(deep = addBranch(*deep, "Level " + std::to_string(level)));
    hand->setIcons({"flag"});
    styleOf(*document, root.get())->setBranchFrameType(10);
    styleOf(*document, root.get())->setBranchTextColor(platform::Color::rgb(0.5, 0, 0));
    styleOf(*document, hand.get())->setBranchFrameType(10);
    styleOf(*document, clear.get())->setBranchFrameType(10);
    styleOf(*document, clear.get())->setBranchFrameLineColor(platform::Color::rgb(1, 0, 0, 0));
    for (const auto& branch : chain)
        styleOf(*document, branch.get())->setBranchLineType(0);

    auto exported = exportWindows(document);
    ASSERT_TRUE(exported.storage);
    XMLElement rootObject = objectFor(exported, *root);
    ASSERT_TRUE(rootObject);
    EXPECT_EQ(rootObject.name(), "CNode");
    // A root without picture, comment or icons: no image view or note; the template's icon view stays.
    EXPECT_FALSE(child(rootObject, "CImageView"));
    EXPECT_FALSE(child(rootObject, "CTextNote"));
    EXPECT_FALSE(child(rootObject, "b_CTextNote"));
    EXPECT_TRUE(child(rootObject, "CIconView"));
    EXPECT_EQ(value(rootObject, "CContainerItem/b_ObjectListBin", "count"), "2");
    EXPECT_EQ(value(rootObject, "CTextView/s_Text", "string"), "Root");
    EXPECT_EQ(value(rootObject, "CTextView/l_TextColorValue", "color"), "0, 0, 128, 255");
    EXPECT_EQ(referenced(exported, rootObject, "b_BaseView").name(), "MapStyle10RootNodeMM");

    XMLElement handObject = objectFor(exported, *hand);
    EXPECT_EQ(referenced(exported, handObject, "b_BaseView").name(), "CMainNodeShapeHandDrawn");
    EXPECT_EQ(value(handObject, "CIconView/s_Icons", "string"), "flag.png;");
    EXPECT_EQ(value(handObject, "b_Owner", "target"), "CNode");
    EXPECT_EQ(referenced(exported, objectFor(exported, *clear), "b_BaseView").name(), "SubNodeMM");
    EXPECT_FALSE(child(objectFor(exported, *clear), "CIconView"));
    // Line type 0 keeps the template's line; deeper than level 3 the level-3 template serves.
    EXPECT_EQ(referenced(exported, objectFor(exported, *chain[1]), "b_BranchView").name(), "CArrowBranchView");
    EXPECT_EQ(referenced(exported, objectFor(exported, *chain[2]), "b_BranchView").name(), "CCurvedLineBranch");
    EXPECT_EQ(referenced(exported, objectFor(exported, *chain[4]), "b_BranchView").name(), "CCurvedLineBranch");

    // Colours reach the storage as blue, green, red, alpha.
    EXPECT_EQ(pseColor(platform::Color::rgb(0.5, 0.2, 1, 1)), "255, 51, 128, 255");
    auto colour =
        XMLDocument::withXMLString("<document><C guid=\"\"><l_TextColorValue color=\"1, 2, 3, 4\"/></C></document>");
    auto bytes = pseBinaryStorage(colour);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->subdata(bytes->length() - 4, 4).toVector(), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(PSEExport, ReferencesBecomeTheirWindowsObjects) {
    auto document = std::make_shared<QXDocumentNode>();
    auto root = addRoot(*document);
    auto other = addBranch(*root, "Other");
    auto button = attach(*root, QXAttachmentWeb, "https://a.example/button");
    button->setHtmlShowAsButton(true);
    button->setTitle("Button");
    auto web = attach(*root, QXAttachmentWeb, "https://a.example/text");
    auto mail = attach(*root, QXAttachmentMail, "mailto:someone@example.com");
    auto image = attach(*root, QXAttachmentPicture, "https://a.example/pic.png");
    auto related = image->addRelatedLink();
    related->setType(QXReferenceAttachment);
    related->setSubtype(QXAttachmentWeb);
    related->setTargetRef("https://a.example/related");
    auto video = attach(*root, QXAttachmentVideo, "file:/nonexistent/movie.mov");
    auto file = attach(*root, QXAttachmentFile, "file:README.md");
    auto loose = root->addConnection();
    auto linked = root->addConnection();
    linked->setTargetNode(other.get());
    auto note = root->addTextnote();
    note->setText(platform::AttributedString("Semicolons; and braces }"));
    note->setTitle("Note");

    auto exported = exportWindows(document);
    ASSERT_TRUE(exported.storage);
    XMLElement buttonObject = objectFor(exported, *button);
    EXPECT_EQ(buttonObject.name(), "CButtonObjectRes");
    EXPECT_EQ(value(buttonObject, "CUrlLink/s_UrlPath", "string"), "https://a.example/button");
    EXPECT_EQ(value(buttonObject, "s_Text", "string"), "Button");
    EXPECT_EQ(objectFor(exported, *web).name(), "CTextObjectRes");
    EXPECT_EQ(value(objectFor(exported, *mail), "CMailLink/s_AddressPath", "string"), "someone@example.com");
    XMLElement imageObject = objectFor(exported, *image);
    EXPECT_EQ(imageObject.name(), "CImageObjectRes");
    EXPECT_EQ(value(imageObject, "CUrlLink/s_UrlPath", "string"), "https://a.example/related");
    EXPECT_EQ(value(imageObject, "b_LinkObject", "target"), "CUrlLink");
    XMLElement videoObject = objectFor(exported, *video);
    EXPECT_EQ(videoObject.name(), "CVideoObjectRes");
    EXPECT_FALSE(child(videoObject, "b_LinkObject"));
    EXPECT_FALSE(child(videoObject, "CUrlLink"));
    // A file that cannot be read embeds nothing; a readable one its bytes.
    EXPECT_FALSE(child(videoObject, "CFileHandle/b_FileStream"));
    XMLElement fileStream = child(objectFor(exported, *file), ".//CFileHandle/b_FileStream");
    ASSERT_TRUE(fileStream);
    auto readme = platform::Data::contentsOfFile("README.md");
    EXPECT_EQ(fileStream.attributeValue("length"), std::to_string(readme.length()));
    EXPECT_EQ(platform::base64Decode(child(fileStream, "b_bytes").stringValue()), readme);

    XMLElement looseLink = child(objectFor(exported, *loose), "CRelationLink");
    EXPECT_EQ(value(looseLink, "b_LinkTarget", "guid"), "00000000000000000000000000000000");
    EXPECT_EQ(value(looseLink, "b_StartPnt", "point"), "0, 0");
    EXPECT_EQ(value(looseLink, "b_BezierPnt2", "point"), "0, 0");
    XMLElement linkedLink = child(objectFor(exported, *linked), "CRelationLink");
    EXPECT_EQ(value(linkedLink, "b_LinkTarget", "guid"), pseGuidForIdentifier(other->uniqueId()));
    EXPECT_EQ(value(linkedLink, "b_LinkTarget", "target"), "CNode");
    // Only the connection with a target is listed with that target.
    auto linkers = exported.storage.nodesForXPath("//b_LinkerObjectListBin/b_guid");
    ASSERT_TRUE(linkers);
    ASSERT_EQ(linkers->size(), 1u);
    EXPECT_EQ(linkers->front().asElement().attributeValue("guid"), linkedLink.attributeValue("guid"));
    EXPECT_EQ(value(objectFor(exported, *other), "b_LinkerObjectListBin/b_guid", "target"), "CRelationLink");

    XMLElement noteObject = objectFor(exported, *note);
    EXPECT_EQ(noteObject.name(), "CInternalTextObjectRes");
    EXPECT_EQ(value(noteObject, "b_TerText", "length"), "0");
    auto rtf = platform::base64Decode(child(noteObject, "b_TerRtfText/b_bytes").stringValue());
    ASSERT_TRUE(rtf);
    EXPECT_TRUE(rtf->string().starts_with("{\\rtf1"));
    EXPECT_EQ(value(noteObject, "b_TerRtfText", "length"), std::to_string(rtf->length()));
    std::string expected = rtf->string();
    for (size_t at = expected.find(";\n}"); at != std::string::npos; at = expected.find(";\n}", at))
        expected.replace(at, 3, ";}");
    EXPECT_EQ(psePercentUnescaped(value(noteObject, "s_ObjectRtfText", "string")), expected);

    // Read back, the references are there again.
    auto importer = QXWINDocumentImporter::importerWithWindowsDocumentData(exported.data, nullptr);
    ASSERT_TRUE(importer);
    auto imported = importer->generateDocumentNode();
    ASSERT_TRUE(imported);
    EXPECT_EQ(outline(*imported), outline(*document));
}

TEST(PSEExport, FloatingObjectsAndAdditionalFolders) {
    auto document = std::make_shared<QXDocumentNode>();
    auto root = addRoot(*document);
    auto folder = attach(*root, QXAttachmentFolder, "file:/tmp/");
    auto file = attach(*root, QXAttachmentFile, "file:README.md");
    auto tied = std::make_shared<QXCommentNode>();
    document->addComment(tied);
    tied->setPlainText(true);
    tied->setTitle("Tied");
    tied->setFloatingTargetNode(root.get());
    auto free = std::make_shared<QXCommentNode>();
    document->addComment(free);
    free->setPlainText(true);
    free->setTitle("Free");
    free->setFloatingTargetNode(nullptr);

    platform::PropertyValue::Dictionary folders;
    auto exported = exportWindows(document, &folders);
    ASSERT_TRUE(exported.storage);
    EXPECT_EQ(objectFor(exported, *tied).parent(), objectFor(exported, *root));
    EXPECT_EQ(value(objectFor(exported, *tied), "s_Text", "string"), "Tied");
    EXPECT_EQ(objectFor(exported, *free).parent().asElement().name(), "CMMDocumentNode");
    // With a folders record files carry paths only; a folder's path ends in "/".
    XMLElement folderHandle = child(objectFor(exported, *folder), ".//CFileHandle");
    EXPECT_TRUE(value(folderHandle, "s_FilePath", "string").ends_with("/"));
    EXPECT_EQ(value(folderHandle, "s_RelFilePath", "string"), "");
    XMLElement fileHandle = child(objectFor(exported, *file), ".//CFileHandle");
    EXPECT_TRUE(value(fileHandle, "s_RelFilePath", "string").ends_with("README.md"));
    EXPECT_FALSE(child(fileHandle, "b_FileStream"));
    EXPECT_FALSE(folders.empty());
}
