// The loading state belongs to the importers: reading a native package leaves it off.
#include "model/PackageTestSupport.h"
#include "model/QXBranchNode.h"
#include "utilities/HSBroadcaster.h"

#include <gtest/gtest.h>

TEST(QXDocumentNodeLoading, ANativeReadingLeavesTheLoadingStateOff) {
    auto& classes = QXDocumentNode::contentClasses();
    const auto readBranch = classes.readBranch;
    std::vector<bool> loading;
    classes.readBranch = [&](QXDocumentNode* document, const platform::XMLElement& element, platform::Error* error) {
        loading.push_back(document->loading());
        return readBranch(document, element, error);
    };
    auto document = packagetest::open(packagetest::package(
        {{"contents.xml", "<document uid=\"{D}\"><branch uid=\"{A}\"/><branch uid=\"{B}\"/></document>"}}));
    classes.readBranch = readBranch;
    ASSERT_TRUE(document);
    EXPECT_EQ(loading, (std::vector<bool>{false, false}));
    EXPECT_FALSE(document->loading());
    EXPECT_EQ(document->rootBranches().size(), 2u);
    EXPECT_FALSE(document->observers()->isDisabled()) << "changes after the reading are announced";
}
