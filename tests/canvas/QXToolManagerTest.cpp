/*
 * Checks that activating a tool by name through the model makes it the shared manager's current
 * tool with the same object, and that discarding leaves none.
 */
#include "canvas/QXToolManager.h"
#include "model/QXToolActivation.h"

#include <gtest/gtest.h>

TEST(QXToolManager, StartsTheToolsTheModelAsksFor) {
    auto object = std::make_shared<int>(7);
    QXActivateTool("QXAttachmentsTool", object);
    auto& manager = QXToolManager::sharedManager();
    ASSERT_NE(manager.currentTool(), nullptr);
    EXPECT_EQ(manager.currentTool()->name(), "QXAttachmentsTool");
    EXPECT_EQ(manager.currentTool()->object(), object);
    manager.discardCurrentTool();
    EXPECT_EQ(manager.currentTool(), nullptr);
}
