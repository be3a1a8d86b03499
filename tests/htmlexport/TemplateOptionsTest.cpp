#include "HTMLExportTestSupport.h"

#include "htmlexport/QXBarDef.h"
#include "htmlexport/QXContentAreaDef.h"
#include "htmlexport/QXHTMLTemplateOptions.h"
#include "htmlexport/QXLevelListDef.h"
#include "htmlexport/QXLinkDef.h"
#include "htmlexport/QXPageDef.h"
#include "htmlexport/QXTreeListDef.h"

#include "platform/text/FontDescriptor.h"

#include "utilities/QXCustomXMLAttributes.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

const std::string Prefix = "HTMLTemplateOption_";

struct Counter : QXHTMLTemplateOptionsDelegate {
    int will = 0, did = 0;
    void valueWillChanged() override { ++will; }
    void valueDidChanged() override { ++did; }
};

platform::PropertyValue property(const QXHTMLTemplateOptions::Value& value) {
    auto* stored = std::get_if<platform::PropertyValue>(&value);
    return stored ? *stored : platform::PropertyValue();
}

} // namespace

TEST(TemplateOptions, ValuesReachTheTemplateAndAreRecorded) {
    auto generator = standardTemplate();
    ASSERT_TRUE(generator);
    platform::PropertyValue::Dictionary recorded;
    QXHTMLTemplateOptions options;
    Counter counter;
    options.setDelegate(&counter);
    options.setCustomizedOptions(&recorded);
    options.setPageDefGenerator(generator);
    ASSERT_EQ(QXHTMLTemplateOptions::keys().size(), 47u);

    options.setValueForKey(platform::PropertyValue(true), Prefix + "TopBarSameTitleOnAllPages");
    options.setValueForKey(platform::PropertyValue("Our Site"), Prefix + "TopBarContentOfTheSameTitleOnAllPages");
    auto title = std::dynamic_pointer_cast<QXTextDef>(generator->topBar()->childItemAtIndex(0));
    EXPECT_TRUE(title->textIsFixed());
    EXPECT_EQ(title->text(), "Our Site");

    options.setValueForKey(platform::PropertyValue(true), Prefix + "ContentAreaLinkTypePlaceSoundsOnHypertext");
    EXPECT_FALSE(generator->contentArea()->placeSoundOnButtons());
    EXPECT_TRUE(property(options.valueForKey(Prefix + "ContentAreaLinkTypePlaceSoundsOnHypertext")).boolValue());

    options.setValueForKey(platform::PropertyValue("about maps"), Prefix + "SiteMetadataDescription");
    options.setValueForKey(platform::PropertyValue("maps"), Prefix + "SiteMetadataKeywords");
    options.setValueForKey(platform::PropertyValue("mind maps"), Prefix + "SiteMetadataKeywords");
    EXPECT_EQ(generator->page()->siteDescriptionMetaData(), "about maps");
    EXPECT_EQ(generator->page()->siteKeywordsMetaData(), "mind maps");

    options.setValueForKey(platform::PropertyValue(256), Prefix + "IncludeHomeButton"); // narrowed to 8 bits: 0
    EXPECT_FALSE(generator->page()->showHomeButton());
    EXPECT_FALSE(options._IncludeHomeButton());

    const platform::Color teal = platform::Color::rgb(0, 0.5, 0.5);
    options.setValueForKey(teal, Prefix + "TopBarBackgroundColor");
    EXPECT_EQ(recorded.at(Prefix + "TopBarBackgroundColor").stringValue(), "NSColor::" + NSStringFromColor(teal));
    EXPECT_EQ(recorded.at(Prefix + "SiteMetadataKeywords").stringValue(), "mind maps");

    const int changes = counter.did;
    EXPECT_EQ(counter.will, changes);
    // A level-list value on a template without a level list is recorded, but changes nothing.
    options.setValueForKey(platform::PropertyValue(2), Prefix + "SideBarLevelListNumberOfLevels");
    EXPECT_EQ(counter.did, changes);
    EXPECT_TRUE(recorded.count(Prefix + "SideBarLevelListNumberOfLevels"));
    EXPECT_TRUE(property(options.valueForKey(Prefix + "EnableHomeButton")).boolValue());

    // The recorded customisations applied to a fresh copy of the template give the same template.
    auto fresh = standardTemplate();
    platform::PropertyValue::Dictionary stored = recorded;
    QXHTMLTemplateOptions again;
    again.setCustomizedOptions(&stored);
    again.setPageDefGenerator(fresh);
    EXPECT_EQ(fresh->topBar()->backgroundColor(), generator->topBar()->backgroundColor());
    EXPECT_EQ(std::dynamic_pointer_cast<QXTextDef>(fresh->topBar()->childItemAtIndex(0))->text(), "Our Site");
    EXPECT_EQ(fresh->page()->siteKeywordsMetaData(), "mind maps");
    EXPECT_FALSE(fresh->contentArea()->placeSoundOnButtons());
    EXPECT_EQ(std::get<platform::Color>(again.valueForKey(Prefix + "TopBarBackgroundColor")), teal);
    EXPECT_EQ(fresh->templateXMLDocument().XMLString(), generator->templateXMLDocument().XMLString());
}

TEST(TemplateOptions, FontsPathsAndListKinds) {
    auto pom = QXPageDefinitionGenerator::newTemplateManager();
    auto generator =
        std::dynamic_pointer_cast<QXPageDefinitionGenerator>(pom->createObjectWithStorageLabel("CPageDefinitionGenerator", std::nullopt));
    auto page = generator->createNewPageDef();
    auto left = page->createNewLeftBarDef();
    left->addChildItem(std::dynamic_pointer_cast<QXPageItemDef>(pom->createObjectWithStorageLabel("CTextDef", std::nullopt)));
    auto list = std::dynamic_pointer_cast<QXLevelListDef>(pom->createObjectWithStorageLabel("CLevelListDef", std::nullopt));
    left->addChildItem(list);
    QXHTMLTemplateOptions options(generator);

    platform::PropertyValue::Dictionary font{{platform::FontNameAttribute, "Arial"},
                                             {platform::FontSizeAttribute, 17.0}};
    options.setValueForKey(platform::PropertyValue(font), Prefix + "SideBarLevelListFont");
    for (int level = 0; level < 3; ++level)
        EXPECT_EQ(list->fontSizeForLevel(level), 17) << level;
    auto read = property(options.valueForKey(Prefix + "SideBarLevelListFont"));
    ASSERT_TRUE(read.isDictionary());
    EXPECT_EQ(read.find(platform::FontSizeAttribute)->realValue(), 17);
    options.setValueForKey(platform::PropertyValue(2), Prefix + "SideBarLevelListNumberOfLevels");
    EXPECT_EQ(list->maxLevels(), 2);
    options.setValueForKey(platform::Color::rgb(0, 1, 0), Prefix + "SideBarLevelListColorHovered");
    EXPECT_EQ(list->hoveredTextColor(), platform::Color::rgb(0, 1, 0));

    testsupport::TemporaryFolder folder;
    generator->setImageRootFolder(folder.path().string());
    { std::ofstream(folder.file("back.png")) << "png"; }
    options.setValueForKey(platform::PropertyValue("back.png"), Prefix + "SideBarBackgroundImagePath");
    EXPECT_TRUE(left->hasBackgroundImage());
    EXPECT_EQ(property(options.valueForKey(Prefix + "SideBarBackgroundImagePath")).stringValue(), folder.file("back.png"));
    EXPECT_TRUE(property(options.valueForKey(Prefix + "EnableHomeButton")).boolValue()); // level lists offer it

    left->removeChild(list.get());
    auto tree = std::dynamic_pointer_cast<QXTreeListDef>(pom->createObjectWithStorageLabel("CTreeListDef", std::nullopt));
    left->addChildItem(tree);
    EXPECT_FALSE(property(options.valueForKey(Prefix + "EnableHomeButton")).boolValue());
    options.setValueForKey(platform::PropertyValue(true), Prefix + "SideBarTreeListFontUnderline");
    EXPECT_TRUE(tree->fontUnderline());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(options.valueForKey("HTMLTemplateOption_NoSuchKey")));
}
