// The view state in "ui-state.plist": the current layout and the focused branch survive saving and reopening,
// and the keys the window keeps there are saved again.
#include "model/PackageTestSupport.h"
#include "model/QXBranchNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/PropertyValue.h"

#include <gtest/gtest.h>

using namespace packagetest;

namespace {

const std::string WindowState = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>windowFrame</key><string>{{10, 20}, {800, 600}}</string>
<key>sidebar</key><true/>
<key>view</key><integer>4</integer>
</dict></plist>
)";

const std::string TwoBranches = R"(<?xml version="1.0" encoding="UTF-8"?>
<document uid="{D0C}"><branch uid="{R}" title="Root"><branch uid="{M}" title="Main"/></branch></document>
)";

// The "ui-state.plist" of a package as a dictionary; empty when it is missing or unreadable.
platform::PropertyValue::Dictionary uiState(const platform::Data& package) {
    const std::string text = entry(package, "ui-state.plist");
    platform::PropertyValue value;
    if (text == "<none>" || !platform::PropertyValue::fromXMLPropertyList(platform::Data(text), value) ||
        !value.isDictionary())
        return {};
    return value.dictionaryValue();
}

} // namespace

TEST(QXDocumentViewStateTest, LayoutAndFocusSurviveAReopenWithTheWindowsKeys) {
    auto document = open(package({{"contents.xml", TwoBranches}, {"ui-state.plist", WindowState}}));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->documentLayout(), 4) << "the stored view tag, read from the package";
    EXPECT_EQ(document->focusedBranch(), nullptr);

    document->setDocumentLayout(3);
    auto main = document->branchForId("{M}");
    document->setFocusedBranch(main.get());
    auto saved = save(*document);

    auto state = uiState(saved);
    EXPECT_EQ(state["windowFrame"].stringValue(), "{{10, 20}, {800, 600}}");
    EXPECT_TRUE(state["sidebar"].boolValue());
    EXPECT_EQ(state["view"].integerValue(), 3);
    EXPECT_EQ(state["focusUID"].stringValue(), "{M}");

    auto reopened = open(saved);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->documentLayout(), 3);
    EXPECT_EQ(reopened->style()->documentLayout(), 3) << "the document style holds the layout too";
    ASSERT_NE(reopened->focusedBranch(), nullptr);
    EXPECT_EQ(reopened->focusedBranch(), reopened->branchForId("{M}").get());

    // No focus is saved as no key, and the other keys stay.
    reopened->setFocusedBranch(nullptr);
    auto again = save(*reopened);
    EXPECT_EQ(uiState(again).count("focusUID"), 0u);
    EXPECT_EQ(uiState(again)["windowFrame"].stringValue(), "{{10, 20}, {800, 600}}");
    EXPECT_EQ(open(again)->focusedBranch(), nullptr);
}

TEST(QXDocumentViewStateTest, AFocusedBranchThatIsGoneGivesNoFocus) {
    auto document = open(package({{"contents.xml", TwoBranches}}));
    ASSERT_TRUE(document);
    auto main = document->branchForId("{M}");
    document->setFocusedBranch(main.get());
    EXPECT_EQ(document->focusedBranch(), main.get());
    document->rootBranches().front()->removeBranch(main);
    EXPECT_EQ(document->focusedBranch(), nullptr);
    EXPECT_EQ(open(save(*document))->focusedBranch(), nullptr);
}

TEST(QXDocumentViewStateTest, ReadingTheViewStateAddsNoPart) {
    auto document = open(package({{"contents.xml", TwoBranches}}));
    ASSERT_TRUE(document);
    document->style()->setDocumentLayout(5);
    EXPECT_EQ(document->documentLayout(), 5) << "without a view tag the document style decides";
    EXPECT_EQ(document->focusedBranch(), nullptr);
    auto saved = save(*document);
    EXPECT_EQ(entry(saved, "ui-state.plist"), "<none>");
    EXPECT_EQ(open(saved)->documentLayout(), 5);
}
