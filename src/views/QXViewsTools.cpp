/*
 * Registers a factory for each view tool with the shared tool manager, under the name by which the
 * tool is asked for, and then installs the manager's event hooks. The factories ignore the object
 * and the layout context they are handed and return a new tool, so a tool knows nothing of what it
 * will edit when it is constructed.
 */
#include "views/QXViewsTools.h"

#include "canvas/QXToolManager.h"
#include "views/QXAttachmentsTool.h"
#include "views/QXBranchTitleTool.h"
#include "views/QXConnectionTool.h"
#include "views/QXContextMenuTool.h"
#include "views/QXDragBranchTool.h"
#include "views/QXDragFloatingTool.h"
#include "views/QXDropTool.h"
#include "views/QXInplaceOutlineTool.h"
#include "views/QXSelectionTool.h"
#include "views/QXYellowNoteTool.h"

void QXRegisterViewTools() {
    static bool registered = false;
    // The flag is set before the first registration, so a repeated call returns at once and
    // neither registers the factories nor installs the hooks a second time.
    if (registered)
        return;
    registered = true;
    auto& manager = QXToolManager::sharedManager();
    manager.registerTool("QXSelectionTool",
                         [](std::shared_ptr<void>, QXLayoutContext*) { return std::make_shared<QXSelectionTool>(); });
    // One class serves two names; the constructor argument sets this tool apart from the one made
    // without a name.
    manager.registerTool("QXStyleSelectionTool", [](std::shared_ptr<void>, QXLayoutContext*) {
        return std::make_shared<QXSelectionTool>("QXStyleSelectionTool");
    });
    manager.registerTool("QXBranchTitleTool", [](std::shared_ptr<void>, QXLayoutContext*) {
        return std::make_shared<QXBranchTitleTool>();
    });
    manager.registerTool("QXCommentTitleTool", [](std::shared_ptr<void>, QXLayoutContext*) {
        return std::make_shared<QXCommentTitleTool>();
    });
    manager.registerTool("QXDropTool",
                         [](std::shared_ptr<void>, QXLayoutContext*) { return std::make_shared<QXDropTool>(); });
    manager.registerTool("QXDragBranchTool",
                         [](std::shared_ptr<void>, QXLayoutContext*) { return std::make_shared<QXDragBranchTool>(); });
    manager.registerTool("QXDragFloatingTool", [](std::shared_ptr<void>, QXLayoutContext*) {
        return std::make_shared<QXDragFloatingTool>();
    });
    manager.registerTool("QXConnectionTool",
                         [](std::shared_ptr<void>, QXLayoutContext*) { return std::make_shared<QXConnectionTool>(); });
    manager.registerTool("QXContextMenuTool", [](std::shared_ptr<void>, QXLayoutContext*) {
        return std::make_shared<QXContextMenuTool>();
    });
    // The key equals the name that the tool's constructor passes to QXTool, so rename both
    // together.
    manager.registerTool("QXYellowNoteTool", [](std::shared_ptr<void>, QXLayoutContext*) {
        return std::make_shared<QXYellowNoteTool>();
    });
    manager.registerTool("QXInplaceOutlineTool", [](std::shared_ptr<void>, QXLayoutContext*) {
        return std::make_shared<QXInplaceOutlineTool>();
    });
    manager.registerTool("QXAttachmentsTool", [](std::shared_ptr<void>, QXLayoutContext*) {
        return std::make_shared<QXAttachmentsTool>();
    });
    // Comes last, so the names above are registered by the time the hooks are in place.
    manager.installEventHooks();
}
