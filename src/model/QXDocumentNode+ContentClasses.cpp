// The content kinds of "contents.xml" that this library provides: branches, floating pictures and comments,
// icon items and style sheets. Task resources and the project node are filled in by the project model.
#include "model/QXDocumentNode.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXIconNode.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleSheetNode.h"

QXDocumentNode::ContentClasses QXDocumentNode::defaultContentClasses() {
    ContentClasses classes;
    classes.readBranch = [](QXDocumentNode* document, const platform::XMLElement& element, platform::Error* error) {
        return QXBranchNode::withParentXMLElement(document, element, error);
    };
    classes.writeBranch = [](const QXBranchNode& branch, platform::XMLWriter& writer) {
        branch.writeXMLElement(writer);
    };
    classes.readPicture = [](QXDocumentNode* document, const platform::XMLElement& element, platform::Error* error) {
        return QXPictureNode::withParentXMLElement(document, element, error);
    };
    classes.writePicture = [](const QXPictureNode& picture, platform::XMLWriter& writer) {
        picture.writeXMLElement(writer, "picture");
    };
    classes.readComment = [](QXDocumentNode* document, const platform::XMLElement& element, platform::Error* error) {
        auto comment = QXCommentNode::withParentXMLElement(document, element, error);
        if (comment)
            comment->setPlainText(true);
        return comment;
    };
    classes.writeComment = [](const QXCommentNode& comment, platform::XMLWriter& writer) {
        comment.writeXMLElement(writer, "comment");
    };
    classes.readIconItem = [](QXDocumentNode* document, const platform::XMLElement& element, platform::Error* error) {
        return QXIconNode::withParentXMLElement(document, element, error);
    };
    // Only icon items that some branch shows are written, in the order the branches show them.
    classes.writeUsedIconItems = [](QXDocumentNode& document, platform::XMLWriter& writer) {
        // Without icon items there is nothing to write: the branches' icons are not gathered.
        if (document.iconItems().empty())
            return;
        for (const auto& name : document.allIcons())
            for (const auto& item : document.iconItems())
                if (item && item->storedId() == name)
                    item->writeXMLElement(writer);
    };
    classes.styleSheetDocument = [](const QXStyleSheetNode& sheet) { return sheet.XMLDocument(); };
    classes.validateNodes = [](QXDocumentNode& document) {
        for (const auto& branch : document.rootBranches())
            branch->validateContent();
        for (const auto& picture : document.pictures())
            picture->validateContent();
        for (const auto& comment : document.comments())
            comment->validateContent();
        for (const auto& item : document.iconItems())
            item->validateContent();
    };
    return classes;
}
