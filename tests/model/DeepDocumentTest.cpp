#include "PackageTestSupport.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "platform/xml/XMLDocument.h"

#include <gtest/gtest.h>
#include <string>

// Branches nested far deeper than any real map: every walk over them (reading, writing, lookups, levels,
// copying, freeing) works without recursion, so none of them runs out of stack.

namespace {

constexpr size_t Levels = 100000;

std::string nestedContents(size_t levels) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document>";
    for (size_t i = 0; i < levels; ++i)
        text += "<branch uid=\"b" + std::to_string(i) + "\"><title>" + std::to_string(i) + "</title>";
    for (size_t i = 0; i < levels; ++i)
        text += "</branch>";
    return text + "</document>";
}

} // namespace

TEST(DeepDocument, AHundredThousandLevelsOpenSaveReopenCopyAndFreeWhole) {
    auto document = packagetest::open(packagetest::package({{"contents.xml", nestedContents(Levels)}}));
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->warnings().empty());
    const auto& branches = document->allBranches();
    ASSERT_EQ(branches.size(), Levels);
    EXPECT_EQ(branches.back()->level(), static_cast<int64_t>(Levels - 1));
    EXPECT_EQ(branches.back()->storedTitle(), std::to_string(Levels - 1));

    auto deepest = document->branchForId("b" + std::to_string(Levels - 1));
    ASSERT_TRUE(deepest);
    EXPECT_EQ(deepest, branches.back());
    EXPECT_EQ(document->nodeForId("b" + std::to_string(Levels - 1)), deepest);

    // Numbering labels join every level above the branch.
    document->setDocumentNumbering(1);
    document->setDocumentNumberingStartLevel(0);
    auto label = document->style()->documentBranchNumberForNode(deepest.get());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->size(), 2 * Levels + 1);
    EXPECT_TRUE(label->ends_with("1.1. "));

    const platform::Data saved = packagetest::save(*document);
    const std::string contents = packagetest::entry(saved, "contents.xml");
    auto reopened = packagetest::open(saved);
    ASSERT_TRUE(reopened);
    ASSERT_EQ(reopened->allBranches().size(), Levels);
    // Equal from the first branch on (the document element carries the time of saving); compared without
    // printing megabytes on a failure.
    const std::string again = packagetest::entry(packagetest::save(*reopened), "contents.xml");
    EXPECT_TRUE(again.substr(again.find("<branch")) == contents.substr(contents.find("<branch")));

    // A copy of the whole subtree, and levels updated all the way down when it moves under another branch.
    auto copy = std::static_pointer_cast<QXBranchNode>(document->rootBranches()[0]->copy());
    EXPECT_EQ(copy->allSubbranches().size(), Levels - 1);
    EXPECT_EQ(copy->allSubbranches().back()->parentBranch(), copy->allSubbranches()[Levels - 3].get());
    deepest->insertBranchAtIndex(copy, 0);
    EXPECT_EQ(copy->allSubbranches().back()->level(), static_cast<int64_t>(2 * Levels - 1));

    copy.reset();
    deepest.reset();
    reopened.reset();
    document.reset(); // frees 300,000 branches, two chains of them 100,000 deep
}

TEST(DeepDocument, NestingBeyondTheBoundIsRefusedNotCut) {
    platform::Error error;
    auto document = QXDocumentNode::withZipData(
        packagetest::package({{"contents.xml", nestedContents(platform::XMLDocumentMaximumDepth)}}), &error);
    EXPECT_FALSE(document);
    EXPECT_EQ(error.failureReason, "its elements are nested more than 200000 levels deep");
}
