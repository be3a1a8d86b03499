/*
 * Builds a complete map in memory and hands it to the caller to save or inspect. makeDocument
 * creates the document and its root, grows the tree through addBranch and addPlannedBranch, and
 * then adds what refers to existing nodes: a connection, an icon, a floating comment, a legend
 * item and a filter. Its images come from squarePNG and mapPNG, which draw and encode them, so no
 * image files are needed. Outline repeats the resulting titles and counts as text and has to
 * change together with makeDocument.
 */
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
#include "platform/graphics/BezierPath.h"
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

// The drawing callback fills the whole 16 by 16 image through the current graphics. It holds the
// colour by reference, which stays valid because the image is encoded before the function returns.
inline platform::Data squarePNG(const platform::Color& color) {
    auto image = platform::Image::withSize({16, 16}, false, [&](const platform::Rect& rect) {
        auto* graphics = platform::Graphics::current();
        graphics->setFillColor(color);
        graphics->fillRect(rect);
    });
    return image.pngRepresentation();
}

// The root's picture: a small map drawn in code, a central topic joined by curved lines to four branches.
inline platform::Data mapPNG() {
    constexpr double side = 96;
    auto image = platform::Image::withSize({side, side}, false, [](const platform::Rect&) {
        auto* graphics = platform::Graphics::current();
        // With a side of 96 the centre is {48, 48}. The branch positions below are fixed numbers
        // chosen within that square, so changing the side moves the centre but not the branches.
        const platform::Point centre{side / 2, side / 2};
        const struct {
            platform::Point at;
            platform::Color color;
        } branches[] = {
            {{16, 18}, platform::Color::rgb(0.95, 0.55, 0.15)},
            {{80, 18}, platform::Color::rgb(0.3, 0.7, 0.3)},
            {{16, 78}, platform::Color::rgb(0.85, 0.25, 0.35)},
            {{80, 78}, platform::Color::rgb(0.55, 0.35, 0.8)},
        };
        // Within each pass the disc is painted after its line and covers the line's end. The
        // central topic is painted after the loop, so it covers the point where the four lines
        // start.
        for (const auto& branch : branches) {
            platform::BezierPath line;
            line.setLineWidth(3);
            line.setLineCapStyle(platform::BezierPath::LineCap::Round);
            line.moveTo(centre);
            // Each control point takes one coordinate from either end, which bends the line into
            // an S. For the branch at {16, 18} they are {16, 48} and {48, 18}.
            line.curveTo(branch.at, {branch.at.x, centre.y}, {centre.x, branch.at.y});
            graphics->setStrokeColor(branch.color);
            graphics->strokePath(line);
            graphics->setFillColor(branch.color);
            graphics->fillPath(platform::BezierPath::withOval({branch.at.x - 9, branch.at.y - 9, 18, 18}));
        }
        graphics->saveState();
        // The clip gives the topic its oval shape, 40 by 28 around the centre, since the gradient
        // itself is round. The gradient's outer radius of 22 exceeds the oval's half width of 20,
        // so the colour reaches its edge. Saving and restoring the state confines the clip to this
        // one drawing.
        graphics->clipToPath(platform::BezierPath::withOval({centre.x - 20, centre.y - 14, 40, 28}));
        graphics->drawRadialGradient({centre.x - 6, centre.y - 5}, 2, centre, 22, platform::Color::rgb(0.5, 0.75, 1),
                                     platform::Color::rgb(0.15, 0.4, 0.85), true, true);
        graphics->restoreState();
    });
    return image.pngRepresentation();
}

// Index -1 places the branch after its existing siblings, so the order of the calls is the order
// in the outline. The new branch is returned so that callers can nest further branches or attach
// content; the style map uses this helper too.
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
    // Read without a parent, the branch starts out detached and is then inserted just as addBranch
    // does it. The dates are constants, so the plan does not depend on the day the program runs.
    auto branch = QXBranchNode::withParentXMLElement(nullptr, element);
    parent.insertBranchAtIndex(branch, -1);
    return branch;
}

inline std::shared_ptr<QXDocumentNode> makeDocument() {
    auto document = std::make_shared<QXDocumentNode>();
    document->setDocumentTitle("Welcome");
    document->setUserName("Plexmora");
    // This is 2027-01-01 00:00 UTC in seconds, a constant in place of the current time, so that
    // repeated runs give the same modification date.
    document->setModificationDate(platform::Date::fromTimeIntervalSince1970(1798761600));

    auto root = std::make_shared<QXBranchNode>();
    document->addRootBranch(root);
    root->setTitle("Welcome to Plexmora");
    root->setCommentText("Start here.");
    root->addPicture()->addPictureDataWithPictureName(mapPNG(), "Resources/welcome.png");

    auto ideas = addBranch(*root, "Ideas");
    auto nested = addBranch(*ideas, "Branches hold subbranches");
    nested->addTextnote()->setTextString("A text note holds longer text.");
    auto notes = addBranch(*ideas, "Notes and comments");
    auto rich = notes->addTextnote();
    // The note under the nested branch gets a plain string; this one is marked as not plain and
    // given an attributed string, so the map holds both kinds.
    rich->setPlainText(false);
    rich->setText(platform::AttributedString("A rich note is stored as formatted text."));

    auto resources = addBranch(*root, "Resources");
    auto link = resources->addAttachmentWithType(QXAttachmentWeb);
    link->setTitle("Project site");
    link->setTargetRef("https://example.org/plexmora");
    auto attachment = resources->addAttachmentWithType(QXAttachmentFile);
    attachment->setTitle("Read me");
    // Packed into the document, so the attachment travels with the example wherever it is copied or exported.
    const std::string readMe = "# Read me\n\nThis file is packed inside the welcome map. Open it from the Resources "
                               "branch, or attach your own files to a branch.\n";
    // The name passed in is only a preference, so the target is the reference the document returns
    // and not "README.md" itself.
    attachment->setTargetRef(document->addInternalResourcePreferedName(platform::Data(readMe), "README.md"));

    auto plan = addPlannedBranch(*root, "Plan");
    plan->addConnection()->setTargetNode(ideas.get());

    // The image is registered with the document first, because the branch refers to the icon by
    // the stored id that comes out of it. The type "png" has to agree with the encoding squarePNG
    // produces.
    auto icon =
        document->addIconNameImageDataTypeInfo("welcome-star", squarePNG(platform::Color::rgb(1, 0.8, 0)), "png");
    plan->appendIcon(icon->storedId());

    auto floating = std::make_shared<QXCommentNode>();
    floating->setTitle("Drag me anywhere");
    document->addComment(floating);
    // The comment belongs to the document and not to a branch; this link is what ties it to
    // Resources.
    floating->setFloatingTargetNode(resources.get());
    // Below the Resources branch, clear of the root.
    floating->style()->setFloatingTargetOffset({-60, -60});

    ideas->style()->setBranchFrameFillColor(platform::Color::rgb(1, 0.9, 0.6));

    // The colour repeats the frame fill given to Ideas above, so the legend explains that fill
    // only while both values stay equal.
    document->addLegendItem(QXLegendNode::withColorLabel(platform::Color::rgb(1, 0.9, 0.6), "Open questions"));

    auto filter = QXFilterNode::withTypeOp(QXFilterNode::QXFilterBranchTitleType, 0);
    filter->setName("Plans");
    // The value is the title of the planned branch, so renaming that branch means changing this
    // string as well.
    filter->setValue(std::string("Plan"));
    document->filterSet()->addFilter(filter);
    return document;
}

} // namespace welcome
