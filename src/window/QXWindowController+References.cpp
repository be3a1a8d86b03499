/*
 * Joins the window to the media library, to reference nodes and to the clipboard. The drop tool
 * gets two callbacks that look an identifier up in the shared media storage: one describes the
 * item, the other adds it to the recent items. The reference methods do nothing for a null
 * reference; otherwise they follow the reference to its target, bring up inspector type 0 or copy
 * the reference to the pasteboard.
 */
#include "canvas/QXLayoutContext.h"
#include "inspectors/QXInspectorManager.h"
#include "media/QXMCItem.h"
#include "media/QXMCLink.h"
#include "media/QXMCMedia.h"
#include "media/QXMCStorage.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Pasteboard.h"
#include "views/QXDropTool.h"
#include "window/QXClipboard.h"
#include "window/QXWindowController.h"

#include <variant>

void QXWindowController::installMediaLibraryDrops() {
    QXDropTool::setMediaLibrary(
        [](const std::string& identifier) -> std::optional<QXDropTool::MediaItem> {
            // An unknown identifier leaves item null. The cast then yields null too, and the tool
            // gets an empty optional.
            auto item = QXMCStorage::sharedInstance().itemForId(identifier);
            // A link (Favorites, Recent) stands for its item: the map refers to that item, not to the link.
            if (auto* link = dynamic_cast<QXMCLink*>(item.get()))
                if (auto represented = link->representedItem())
                    item = represented;
            if (!item)
                return std::nullopt;
            QXDropTool::MediaItem dropped;
            dropped.isImage = item->isImage();
            dropped.isExternal = item->isExternalItem();
            dropped.filePath = item->filePath().value_or("");
            dropped.uniqueId = item->uniqueId();
            dropped.name = item->name();
            if (auto* media = dynamic_cast<QXMCMedia*>(item.get()))
                dropped.mediaFileType = media->mediaFileType();
            return dropped;
        },
        [](const std::string& identifier) {
            // The item is passed on as the storage returns it; a link is not replaced by its
            // represented item here.
            auto& storage = QXMCStorage::sharedInstance();
            if (auto item = storage.itemForId(identifier))
                storage.addToRecent(item);
        });
}

// References of another document are ignored. Text notes go straight to execute(), and so does a
// reference whose target value holds no node or a null one.
void QXWindowController::executeReference(const std::shared_ptr<QXReferenceNode>& reference) {
    if (!reference || reference->documentNode() != documentNode())
        return;
    // A link to a map object shows that object in this window; the reference opens the rest itself.
    if (reference->type() != QXReferenceTextNote) {
        auto value = reference->targetValue();
        if (auto* node = std::get_if<std::shared_ptr<QXNode>>(&value); node && *node) {
            if (QXLayoutContext* context = layoutContext())
                context->setSelection(QXSelection::selectionWithNode(*node));
            return;
        }
    }
    reference->execute();
}

void QXWindowController::showReferenceInInspector(const std::shared_ptr<QXReferenceNode>& reference) {
    if (!reference)
        return;
    // The tab is chosen before activateInspector sets type 0 and lays out the views, so the
    // inspector comes up with it.
    if (auto* manager = dynamic_cast<QXInspectorManager*>(&inspectorManager()))
        manager->setActiveInspectorTypeTabSelection(0, platform::localizedString("Objects"));
    activateInspector(0);
}

void QXWindowController::copyReference(const std::shared_ptr<QXReferenceNode>& reference) {
    if (!reference)
        return;
    // The pasteboard carries a marker; the copied reference stays in the application's clipboard.
    QXClipboard::shared().saveNodes({reference}, documentNode());
    auto& pasteboard = platform::Pasteboard::generalPasteboard();
    // A type has to be declared before a string can be set for it.
    pasteboard.declareTypes({QXAttachmentsPboardType}, QXClipboard::sharedPointer());
    pasteboard.setStringForType(QXLocalPasteboardMarker, QXAttachmentsPboardType);
}
