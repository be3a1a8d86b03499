#pragma once

#include "platform/foundation/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

class QXBranchNode;
class QXCommentNode;
class QXConnectionNode;
class QXDocumentNode;
class QXPersistentObject;
class QXPersistentObjectManager;
class QXPictureNode;
class QXStyleNode;
class QXStyleSheetNode;
class QXWINComVariant;
class QXWINDocumentNode;
class QXWINFloatingImageView;
class QXWINImageView;
class QXWINNode;
class QXWINNoteTextView;
class QXWINObjectLink;
class QXWINObjectRes;
class QXWINPropertyMap;
class QXWINRelationLink;
class QXWINStyleGroup;

// What the building of one imported document needs besides the Windows objects: the document being built,
// its time scale (passed in, never looked up globally), the Windows page size and where embedded files go.
struct QXWINImportContext {
    QXDocumentNode* document = nullptr;
    const QXPersistentObjectManager* pom = nullptr;
    int32_t timeScaleType = 0;
    // The page size of the current Windows document, when that is a mind-map document.
    std::optional<platform::Size> windowsDocumentSize;
    // The folder of the imported file, for the files a document carries inside; none to pack them into the
    // new document instead.
    std::optional<std::string> embeddedDataFolder;
    // Nodes already made into branches: a node listed twice (or inside itself) becomes one branch.
    std::unordered_set<const QXWINNode*> builtNodes;
};

// The document model built from Windows-edition objects: operations of the model's classes, as free
// functions named after them.

// QXDocumentNode (WindowsImporting)
void setDocumentPropertiesFromWinDocumentNode(QXDocumentNode& document, QXWINDocumentNode* node);
void setDocumentStylesFromWinDocumentNode(QXDocumentNode& document, QXWINDocumentNode* node);
// The branch of the node and its whole subtree, as a root branch placed at the node's page position.
std::shared_ptr<QXBranchNode> addRootBranchFromWindowsNode(QXWINImportContext& context,
                                                           const std::shared_ptr<QXWINNode>& node);
// A floating comment (note text view) or picture (floating image view) tied to the branch, or free; other
// views add nothing.
void addFloatingFromWinNodeView(QXWINImportContext& context, const std::shared_ptr<QXPersistentObject>& view,
                                QXBranchNode* targetNode, QXWINNode* targetWinNode);

// QXBranchNode (WindowsImporting)
// A plain branch titled after the node, whose unique id is the node's object id.
std::shared_ptr<QXBranchNode> branchNodeWithWindowsNode(const QXWINNode& node);
void applyPropertiesOfWindowsNode(QXWINImportContext& context, QXBranchNode& branch, QXWINNode& node);
void applyStylesOfWindowsNode(QXBranchNode& branch, QXWINNode& node);
void addReferenceFromWindowsObjectRes(QXWINImportContext& context, QXBranchNode& branch, QXWINObjectRes& resource);
// Level 0 to 4 give master styles 2 to 6; deeper levels 0 (none).
int32_t masterStyleNameForBranchLevel(int64_t level);
// 3 web, 4 mail, 1 folder (a path ending in a separator), 2 file, 0 otherwise.
int32_t linkTypeForWindowsObjectLink(const QXWINObjectLink* link);
int32_t attachmentTypeForWindowsObjectRes(const QXWINObjectRes& resource);
std::optional<std::string> targetRefFromWinObjectLink(const QXWINObjectLink* link, QXWINImportContext& context);

// QXStyleSheetNode and QXStyleNode (WindowsImporting)
// Master styles 2 to 6 from the group's first five level maps; no masters for an empty or absent group.
std::shared_ptr<QXStyleSheetNode> styleSheetNodeWithWindowsStyleGroup(const QXWINStyleGroup* group);
void addValuesFromWindowsPropertyMap(QXStyleNode& style, const QXWINPropertyMap* map);
void setWinComVariantForWinAttributeName(QXStyleNode& style, const QXWINComVariant& value, const std::string& name);

// QXPictureNode, QXCommentNode and QXConnectionNode (WindowsImporting)
void applyStylesFromWinImageView(QXPictureNode& picture, QXWINImageView* view);
void applyStylesFromWinFloatinImageView(QXWINImportContext& context, QXPictureNode& picture,
                                        QXWINFloatingImageView& view, QXWINNode* targetWinNode);
void applyStylesFromWinNoteTextView(QXWINImportContext& context, QXCommentNode& comment, QXWINNoteTextView& view,
                                    QXWINNode* targetWinNode);
void applyStylesFromWinRelationLink(QXConnectionNode& connection, const QXWINRelationLink& link);
// The floating offset of a view's rectangle P from its target (W, H the object's own size).
platform::Point floatingOffset(const QXWINImportContext& context, const platform::Rect& view, QXWINNode* targetWinNode,
                               platform::Size size);
