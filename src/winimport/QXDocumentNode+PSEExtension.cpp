/*
 * Reads a binary PSE storage through documentFromPSEStorage and brings parts of it into a
 * document. One path creates a document from the data and leaves a warning in it when the storage
 * holds no CMMDocumentNode; the other takes an existing document and adjusts the scale and time
 * breaks of its timeline style. Both treat an empty storage or a filled error domain as failure.
 */
#include "winimport/QXPSEExtension.h"

#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "model/QXWarning.h"

#include "platform/foundation/Exception.h"

#include <algorithm>
#include <cstdlib>

using platform::XMLElement;
using platform::XMLNode;

namespace {

// The last node the expression selects; an expression error is a programming error.
XMLNode lastNodeForXPath(const XMLNode& context, const std::string& xpath) {
    platform::Error error;
    auto nodes = context.nodesForXPath(xpath, &error);
    if (!nodes)
        platform::assertionFailure(error.localizedDescription());
    return nodes->empty() ? XMLNode() : nodes->back();
}

std::optional<long> integerAttribute(const XMLNode& node, const std::string& name) {
    auto value = node ? node.asElement().attributeValue(name) : std::nullopt;
    if (!value)
        return std::nullopt;
    return std::strtol(value->c_str(), nullptr, 10);
}

} // namespace

void pseFixVZImportForData(QXDocumentNode& document, const platform::Data& data) {
    platform::Error error;
    auto storage = documentFromPSEStorage(data, &error);
    if (!storage || !error.domain.empty())
        return;
    XMLNode timeline = lastNodeForXPath(storage, "//CTimeLineDocumentNode[1]");
    if (!timeline)
        return;
    auto layout = document.layoutForName(QXLayoutTimelineName);
    auto sheet = layout ? layout->styleSheet() : nullptr;
    auto style = sheet ? sheet->styleForNode(&document) : nullptr;
    if (!style)
        return;
    if (auto width = integerAttribute(lastNodeForXPath(timeline, "l_TimeLineWidth"), "int32")) {
        // A stored width below 500 counts as 500, then 200 is added: 300 gives 700 and 800 gives
        // 1000.
        const float scale = static_cast<float>(std::max<long>(500, *width)) + 200.0f;
        style->setDocumentLayoutTimelineScale(static_cast<int32_t>(scale));
    }
    // The stored flag is the opposite of the style's: 0 shows the breaks, other values hide them,
    // and a missing attribute leaves the style as it is.
    if (auto shrink = integerAttribute(lastNodeForXPath(timeline, "c_ShrinkTimelineWhenBreaks"), "bool"))
        style->setDocumentLayoutTimelineShowTimeBreaks(*shrink == 0);
}

std::shared_ptr<QXDocumentNode> documentFromPSEData(const platform::Data& data, platform::Error* error) {
    platform::Error local;
    auto storage = documentFromPSEStorage(data, &local);
    if (!storage || !local.domain.empty()) {
        // The storage can come back empty with no error set, so null with an untouched error is a
        // possible result.
        if (!local.domain.empty())
            platform::setError(error, local);
        return nullptr;
    }
    auto document = std::make_shared<QXDocumentNode>();
    pseLoadFromStorage(*document, storage);
    return document;
}

void pseLoadFromStorage(QXDocumentNode& document, const platform::XMLDocument& storage) {
    platform::Error error;
    auto nodes = storage.nodesForXPath("//CMMDocumentNode[1]", &error);
    // A failed expression counts as no match, so both end in the warning.
    if (!nodes || nodes->empty())
        pseImportNoObject(document);
}

void pseImportNoObject(QXDocumentNode& document) {
    document.warningInfo(QXWarningMessage("QXPImportNoObject"));
}
