#pragma once

#include "../makewelcome/WelcomeDocument.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"
#include "utilities/HSZipArchive.h"
#include "utilities/QuennixErrors.h"

#include <memory>
#include <optional>
#include <string>

// The sample map a style file is shown on: a root with main branches, sub-branches, a note, a connection and
// a floating comment, so that every kind of style in a style file has something to show on. The package is
// marked as a style template, so saving it writes the style file back. Shared by the program that writes
// resources/StyleMap.zvd and by the tests.
namespace stylemap {

using welcome::addBranch;

inline std::shared_ptr<QXDocumentNode> makeDocument() {
    auto document = std::make_shared<QXDocumentNode>();
    document->setDocumentTitle("Style");
    document->setUserName("Plexmora");
    document->setModificationDate(platform::Date::fromTimeIntervalSince1970(1798761600));

    auto root = std::make_shared<QXBranchNode>();
    document->addRootBranch(root);
    root->setTitle("Main Topic");
    std::shared_ptr<QXBranchNode> first;
    for (auto title : {"Branch 1", "Branch 2", "Branch 3", "Branch 4"}) {
        auto branch = addBranch(*root, title);
        if (!first)
            first = branch;
        addBranch(*branch, "Sub-branch 1");
        addBranch(*branch, "Sub-branch 2");
    }
    first->addTextnote()->setTextString("A note");
    root->branches().back()->addConnection()->setTargetNode(first.get());
    auto comment = std::make_shared<QXCommentNode>();
    comment->setTitle("Comment");
    document->addComment(comment);
    comment->setFloatingTargetNode(first.get());
    return document;
}

// The package of the sample map, its root element marked as a style template (an attribute the writer
// never sets itself).
inline std::optional<platform::Data> packageData(platform::Error* error = nullptr) {
    auto data = makeDocument()->zipData(error);
    if (!data)
        return std::nullopt;
    auto archive = HSZipArchive::withData(*data);
    auto contents = archive ? archive->dataByPath("contents.xml") : std::nullopt;
    auto xml = contents ? platform::XMLDocument::withData(*contents, platform::XMLNodeOptionsNone, error)
                        : platform::XMLDocument();
    if (!contents || !xml) {
        platform::setError(error, errorWithFailureReason("The sample map has no contents."));
        return std::nullopt;
    }
    auto root = xml.rootElement();
    root.setAttribute("template", "style");
    archive->setDataForFilePath(xml.XMLData(), "contents.xml");
    return archive->getZipData().take();
}

} // namespace stylemap
