#pragma once

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXFilterNode.h"
#include "model/QXFilterSetNode.h"
#include "model/QXIconNode.h"
#include "model/QXLegendNode.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
#include "model/QXStyleNode.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"
#include "platform/xml/XMLElement.h"
#include "utilities/HSDateTime.h"

#include <memory>
#include <string>

// The welcome document: a small map holding every kind of node, a custom style, a legend item and a filter,
// built through the model. Shared by the program that writes examples/welcome.zvd and by the tests.
namespace welcome {

// The outline that `plexmora` prints for the welcome document.
inline const char* const Outline = "Welcome to Plexmora\n"
                                   "  Ideas\n"
                                   "    Branches hold subbranches\n"
                                   "    Notes and comments\n"
                                   "  Resources\n"
                                   "  Plan\n"
                                   "6 branches, 2 notes, 1 picture, 2 connections\n";

inline platform::Data squarePNG(const platform::Color& color) {
    auto image = platform::Image::withSize({16, 16}, false, [&](const platform::Rect& rect) {
        auto* graphics = platform::Graphics::current();
        graphics->setFillColor(color);
        graphics->fillRect(rect);
    });
    return image.pngRepresentation();
}

inline std::shared_ptr<QXBranchNode> addBranch(QXBranchNode& parent, const std::string& title) {
    auto branch = std::make_shared<QXBranchNode>();
    branch->setTitle(title);
    parent.insertBranchAtIndex(branch, -1);
    return branch;
}

// Dates have no setters: a planned branch is read from its element, as a file would give it.
inline std::shared_ptr<QXBranchNode> addPlannedBranch(QXBranchNode& parent, const std::string& title) {
    platform::XMLElement element("branch");
    element.setAttribute("title", title);
    element.setAttribute("start", HSDateTime::withYearsMonthDay(2027, 1, 4).stringRepresentation());
    element.setAttribute("end", HSDateTime::withYearsMonthDay(2027, 1, 15).stringRepresentation());
    auto branch = QXBranchNode::withParentXMLElement(nullptr, element);
    parent.insertBranchAtIndex(branch, -1);
    return branch;
}

inline std::shared_ptr<QXDocumentNode> makeDocument() {
    auto document = std::make_shared<QXDocumentNode>();
    document->setDocumentTitle("Welcome");
    document->setUserName("Plexmora");
    document->setModificationDate(platform::Date::fromTimeIntervalSince1970(1798761600));

    auto root = std::make_shared<QXBranchNode>();
    document->addRootBranch(root);
    root->setTitle("Welcome to Plexmora");
    root->setCommentText("Start here.");
    root->addPicture()->addPictureDataWithPictureName(squarePNG(platform::Color::rgb(0.2, 0.5, 0.9)),
                                                      "Resources/welcome.png");

    auto ideas = addBranch(*root, "Ideas");
    auto nested = addBranch(*ideas, "Branches hold subbranches");
    nested->addTextnote()->setTextString("A text note holds longer text.");
    auto notes = addBranch(*ideas, "Notes and comments");
    auto rich = notes->addTextnote();
    rich->setPlainText(false);
    rich->setText(platform::AttributedString("A rich note is stored as formatted text."));

    auto resources = addBranch(*root, "Resources");
    auto link = resources->addAttachmentWithType(QXAttachmentWeb);
    link->setTitle("Project site");
    link->setTargetRef("https://example.org/plexmora");
    auto attachment = resources->addAttachmentWithType(QXAttachmentFile);
    attachment->setTitle("Read me");
    attachment->setTargetRef("file:README.md");

    auto plan = addPlannedBranch(*root, "Plan");
    plan->addConnection()->setTargetNode(ideas.get());

    auto icon =
        document->addIconNameImageDataTypeInfo("welcome-star", squarePNG(platform::Color::rgb(1, 0.8, 0)), "png");
    plan->appendIcon(icon->storedId());

    auto floating = std::make_shared<QXCommentNode>();
    floating->setTitle("Drag me anywhere");
    document->addComment(floating);
    floating->setFloatingTargetNode(resources.get());
    // Below the Resources branch, clear of the root.
    floating->style()->setFloatingTargetOffset({-60, -60});

    ideas->style()->setBranchFrameFillColor(platform::Color::rgb(1, 0.9, 0.6));

    document->addLegendItem(QXLegendNode::withColorLabel(platform::Color::rgb(1, 0.9, 0.6), "Open questions"));

    auto filter = QXFilterNode::withTypeOp(QXFilterNode::QXFilterBranchTitleType, 0);
    filter->setName("Plans");
    filter->setValue(std::string("Plan"));
    document->filterSet()->addFilter(filter);
    return document;
}

} // namespace welcome
