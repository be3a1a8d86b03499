#include "model/QXBranchNode.h"

#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"

namespace {

// The branch's style in the document sheet for reading: a branch without one gets none made (layouts ask every
// branch whether it shows information).
std::shared_ptr<QXStyleNode> styleToRead(QXBranchNode& branch) {
    QXDocumentNode* document = branch.documentNode();
    return document ? document->styleSheet()->lookupStyleForNode(&branch) : nullptr;
}

} // namespace

void QXBranchNode::expand() {
    for (QXBranchNode* branch = this; branch; branch = branch->parentBranch())
        if (auto style = branch->style())
            style->setBranchCollapsed(false);
}

void QXBranchNode::setCollapsedRecursive(bool collapsed, bool recursive) {
    if (!recursive) {
        if (auto own = style())
            own->setBranchCollapsed(collapsed);
        return;
    }
    // Without recursion: branches may nest deeply.
    std::vector<QXBranchNode*> pending{this};
    while (!pending.empty()) {
        QXBranchNode* branch = pending.back();
        pending.pop_back();
        if (auto own = branch->style())
            own->setBranchCollapsed(collapsed);
        for (auto at = branch->m_branches.rbegin(); at != branch->m_branches.rend(); ++at)
            pending.push_back(at->get());
    }
}

int64_t QXBranchNode::showInfoForProperty(const std::string& property) {
    auto own = styleToRead(*this);
    return own ? own->showInfoForProperty(property) : -1;
}

void QXBranchNode::setShowInfoForProperty(int64_t value, const std::string& property) {
    if (auto own = style())
        own->setShowInfoForProperty(value, property);
}

void QXBranchNode::setAllShowInfo(bool show) {
    if (auto own = style())
        own->setAllShowInfo(show);
}

void QXBranchNode::removeAllShowInfoProperties() {
    if (auto own = style())
        own->removeAllShowInfoProperties();
}

bool QXBranchNode::shouldShowInfo() {
    QXDocumentNode* document = documentNode();
    if (!document)
        return false;
    const auto& sheet = document->styleSheet();
    // Asked of every branch at each layout: a branch without a style anywhere shows what its level inherits,
    // found without making it a style.
    if (auto master = sheet->inheritedMasterForNode(this))
        return sheet->inheritedShowsAnyInfo(*master);
    auto own = sheet->lookupStyleForNode(this);
    return own && own->showsAnyInfo();
}
