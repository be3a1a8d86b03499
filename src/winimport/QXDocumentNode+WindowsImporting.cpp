/*
 * Turns nodes and floating views of a Windows template into branches, comments and pictures of a
 * document, and carries page settings and the master style over to its styles. A root branch is
 * added to the document first, then positioned and styled, and its sub-branches follow from a work
 * list. The set of built nodes in the context is shared between calls, so one context gives a node
 * at most one branch. Floating views are handled apart and are bound to the target branch that the
 * caller passes in.
 */
#include "winimport/WindowsImporting.h"

#include "winimport/QXFileHandle.h"
#include "winimport/QXWINDocumentNode.h"
#include "winimport/QXWINFloatingImageView.h"
#include "winimport/QXWINNode.h"
#include "winimport/QXWINNoteTextView.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"

#include <vector>

namespace {

// Null when the document has no mind-map layout or that layout has no sheet, so callers test the
// result.
std::shared_ptr<QXStyleSheetNode> mindMapStyleSheet(QXDocumentNode& document) {
    auto layout = document.layoutForName(QXLayoutMindMapName);
    return layout ? layout->styleSheet() : nullptr;
}

// Attaches the branch to its parent (or the document), then gives it its properties and styles.
void buildBranch(QXWINImportContext& context, QXBranchNode& branch, QXWINNode& node) {
    applyPropertiesOfWindowsNode(context, branch, node);
    applyStylesOfWindowsNode(branch, node);
}

// The sub-branches of the whole subtree, depth first, each attached before its own properties are applied.
// A work list instead of recursion: documents may nest deeply.
void addSubbranchesFromSubnodesOfWindowsNode(QXWINImportContext& context, QXBranchNode& root, QXWINNode& rootNode) {
    struct Pending {
        std::shared_ptr<QXWINNode> node;
        // The plain pointer relies on the tree to keep the parent alive, which is why a parent is
        // attached before its children are queued.
        QXBranchNode* parent;
    };
    std::vector<Pending> pending;
    auto pushChildren = [&](QXWINNode& node, QXBranchNode* parent) {
        auto children = node.subNodes();
        // Pushed in reverse because the list is read from its back: for children A and B the order
        // of building is A, the subtree of A, then B.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (auto child = std::dynamic_pointer_cast<QXWINNode>(*it))
                pending.push_back({child, parent});
    };
    pushChildren(rootNode, &root);
    while (!pending.empty()) {
        Pending next = std::move(pending.back());
        pending.pop_back();
        // A node reached a second time, through a loop or a shared child, is skipped here; without
        // this a loop would never end.
        if (!context.builtNodes.insert(next.node.get()).second)
            continue;
        auto branch = branchNodeWithWindowsNode(*next.node);
        next.parent->insertBranchAtIndex(branch, -1);
        buildBranch(context, *branch, *next.node);
        pushChildren(*next.node, branch.get());
    }
}

} // namespace

void setDocumentPropertiesFromWinDocumentNode(QXDocumentNode& document, QXWINDocumentNode* node) {
    auto style = document.style();
    if (!style || !node)
        return;
    // Without a background color in the node the style keeps the page color it has.
    if (node->bgColor())
        style->setDocumentPageColor(*node->bgColor());
    style->setDocumentGapHorizontal(static_cast<float>(node->horizontalGap()));
    style->setDocumentGapVertical(static_cast<float>(node->verticalGap()));
    // The mind-map layout reads its own sheet's gaps before the document's: they must say the same.
    if (auto sheet = mindMapStyleSheet(document))
        if (auto layoutStyle = sheet->styleForNode(&document)) {
            layoutStyle->setDocumentGapHorizontal(static_cast<float>(node->horizontalGap()));
            layoutStyle->setDocumentGapVertical(static_cast<float>(node->verticalGap()));
        }
    style->setDocumentWordWrap(node->doWordWrapText());
    style->setDocumentShowsBranchConnections(node->showRelations());
}

void setDocumentStylesFromWinDocumentNode(QXDocumentNode& document, QXWINDocumentNode* node) {
    // A missing node is passed on as a null style group, and nothing is applied unless both sheets
    // exist.
    auto sheet = styleSheetNodeWithWindowsStyleGroup(node ? node->style().get() : nullptr);
    auto layoutSheet = mindMapStyleSheet(document);
    if (sheet && layoutSheet)
        layoutSheet->applyMasterStyle(*sheet);
}

std::shared_ptr<QXBranchNode> addRootBranchFromWindowsNode(QXWINImportContext& context,
                                                           const std::shared_ptr<QXWINNode>& node) {
    // The insertion stands last on purpose: a call without a node or document returns before it
    // can mark anything as built.
    if (!node || !context.document || !context.builtNodes.insert(node.get()).second)
        return nullptr;
    auto branch = branchNodeWithWindowsNode(*node);
    context.document->addRootBranch(branch);
    const platform::Rect rect = node->boundingRect();
    // The vertical axis is flipped against the document height: with a height of 800, y 100
    // becomes 700. With no known size the height is 0 and y is merely negated, to -100.
    const double height = context.windowsDocumentSize ? context.windowsDocumentSize->height : 0;
    if (auto sheet = mindMapStyleSheet(*context.document))
        if (auto style = sheet->styleForNode(branch.get()))
            style->setBranchParentOffset({rect.origin.x, height - rect.origin.y});
    buildBranch(context, *branch, *node);
    addSubbranchesFromSubnodesOfWindowsNode(context, *branch, *node);
    return branch;
}

void addFloatingFromWinNodeView(QXWINImportContext& context, const std::shared_ptr<QXPersistentObject>& view,
                                QXBranchNode* targetNode, QXWINNode* targetWinNode) {
    if (!context.document)
        return;
    if (auto note = std::dynamic_pointer_cast<QXWINNoteTextView>(view)) {
        auto comment = std::make_shared<QXCommentNode>();
        comment->setPlainText(true);
        comment->setTitle(note->text().value_or(std::string()));
        context.document->addComment(comment);
        comment->setFloatingTargetNode(targetNode);
        applyStylesFromWinNoteTextView(context, *comment, *note, targetWinNode);
        return;
    }
    auto image = std::dynamic_pointer_cast<QXWINFloatingImageView>(view);
    if (!image)
        return;
    auto picture = std::make_shared<QXPictureNode>();
    context.document->addPicture(picture);
    picture->setFloatingTargetNode(targetNode);
    // Embedded data wins over a path and is stored under the picture's own unique id.
    if (auto data = image->embeddedImageData()) {
        picture->addPictureDataWithPictureName(*data, picture->uniqueId());
    } else {
        // A media-library path is kept as a reference, since it does not name a file on disk.
        const std::string path = image->imagePath();
        if (path.starts_with("mmc:"))
            picture->setTargetRef(path);
        else
            picture->setFilePath(path);
    }
    picture->setTitle(image->name().value_or(std::string()));
    applyStylesFromWinFloatinImageView(context, *picture, *image, targetWinNode);
}
