#include "views/QXViewsTools.h"

#include "canvas/QXToolManager.h"
#include "views/QXBranchTitleTool.h"
#include "views/QXDropTool.h"
#include "views/QXInplaceOutlineTool.h"
#include "views/QXSelectionTool.h"
#include "views/QXYellowNoteTool.h"

void QXRegisterViewTools() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    auto& manager = QXToolManager::sharedManager();
    manager.registerTool("QXSelectionTool",
                         [](std::shared_ptr<void>, QXLayoutContext*) { return std::make_shared<QXSelectionTool>(); });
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
    manager.registerTool("QXYellowNoteTool", [](std::shared_ptr<void>, QXLayoutContext*) {
        return std::make_shared<QXYellowNoteTool>();
    });
    manager.registerTool("QXInplaceOutlineTool", [](std::shared_ptr<void>, QXLayoutContext*) {
        return std::make_shared<QXInplaceOutlineTool>();
    });
    manager.installEventHooks();
}
