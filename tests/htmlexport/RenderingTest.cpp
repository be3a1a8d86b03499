/*
 * Renders items of the HTML export and compares the markup and style rules they return: colours
 * and texts, single text and link items, level lists, bars with groups, and at last whole pages.
 * Items are made from storage labels by a template manager or taken from the standard template,
 * then given frames, fonts and texts by hand. Rendering takes an exporter, whose state decides
 * where links lead. For lists and groups the style rules are asked for after the markup, since the
 * class names carry a number that changes with each rendering.
 */
#include "HTMLExportTestSupport.h"

#include "htmlexport/HTMLStringProcessing.h"
#include "htmlexport/QXHTMLBar.h"
#include "htmlexport/QXHTMLButton.h"
#include "htmlexport/QXHTMLContentArea.h"
#include "htmlexport/QXHTMLExport.h"
#include "htmlexport/QXHTMLHelper.h"
#include "htmlexport/QXHTMLLevelList.h"
#include "htmlexport/QXHTMLLink.h"
#include "htmlexport/QXHTMLPage.h"
#include "htmlexport/QXHTMLPageItemGroup.h"
#include "htmlexport/QXHTMLText.h"
#include "htmlexport/QXHTMLTreeList.h"
#include "htmlexport/QXStringTree.h"
#include "htmlexport/TemplateAttributes.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"
#include "platform/text/TextUtilities.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// Moves on by one character after each hit, so overlapping hits count as well: "aa" is found twice
// in "aaa".
size_t count(const std::string& text, const std::string& part) {
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

// Takes the text after the first from up to the next to. Without from the result is empty; without
// to it runs to the end. For "<HEAD>x</HEAD>" the start is 0, from has 6 characters and the end is
// 7, so one character is returned.
std::string renderingBetween(const std::string& text, const std::string& from, const std::string& to) {
    const size_t start = text.find(from);
    if (start == std::string::npos)
        return {};
    const size_t end = text.find(to, start + from.size());
    return text.substr(start + from.size(), end == std::string::npos ? std::string::npos : end - start - from.size());
}

// The exporter starts without a page generator and without an exported map. Tests that need page
// addresses run an export themselves; in the others a link simply gets an empty address.
struct RenderTest : ::testing::Test, MapFixture {
    std::shared_ptr<QXPersistentObjectManager> pom = QXPageDefinitionGenerator::newTemplateManager();
    QXHTMLExport exporter;

    // The label decides which object is made, and T must match it: the cast gives a null pointer
    // for an object of another type.
    template <typename T> std::shared_ptr<T> make(const char* label) {
        return std::dynamic_pointer_cast<T>(pom->createObjectWithStorageLabel(label, std::nullopt));
    }

    // Font and frame width together decide whether the text fits or is cut with an ellipsis, so
    // tests vary the frame to get one or the other.
    std::shared_ptr<QXHTMLLink> link(const std::string& text, platform::Rect frame, double size = 12) {
        auto item = make<QXHTMLLink>("CLinkDef");
        item->setFont(platform::Font::withFamily("Liberation Sans", 0, 5, size));
        item->setFrame(frame);
        item->setText(text, false);
        return item;
    }
};

} // namespace

TEST(HTMLHelper, ColoursAndTexts) {
    struct ColourCase {
        platform::Color color;
        const char* html;
    };
    // Components are truncated, not rounded: 0.5 * 255 is 127.5 and gives 7f. The third case
    // guards the other side of this: 127 / 255 must come back as 7f, although a product a hair
    // below 127 would be cut to 7e. A gray colour is written with three equal components.
    for (const auto& [color, html] : std::vector<ColourCase>{{platform::Color::rgb(1, 0.5, 0), "#ff7f00"},
                                                             {platform::Color::blackColor(), "#000000"},
                                                             {platform::Color::rgb(127 / 255.0, 1, 1), "#7fffff"},
                                                             {platform::Color::gray(1), "#ffffff"}})
        EXPECT_EQ(QXHTMLHelper::getHTMLRepresentationForColor(color), html);

    // With eight digits the first pair is the alpha value: 80 is 128, so alpha is 128 / 255, and
    // FF after it is the red component.
    auto red = QXHTMLHelper::getColorForHTMLRepresentation("#80FF0000");
    ASSERT_TRUE(red);
    EXPECT_DOUBLE_EQ(red->redComponent(), 1);
    EXPECT_DOUBLE_EQ(red->alphaComponent(), 128 / 255.0);
    // Refused are a missing number sign, seven digits, letters that are not hexadecimal, and an
    // empty text.
    for (const char* bad : {"FF0000", "#FF00000", "#GG0000", ""})
        EXPECT_FALSE(QXHTMLHelper::getColorForHTMLRepresentation(bad)) << bad;
    EXPECT_EQ(QXHTMLHelper::getHTMLRepresentationForColor(*QXHTMLHelper::getColorForHTMLRepresentation("#1a2B3c")),
              "#1a2b3c");

    // A carriage return with its line feed counts as one ending. A space right before an ending is
    // absorbed with it, so "x \ny" gives one space and not two.
    EXPECT_EQ(stringByReplacingLineEndingsBySpace("a b\r\nc"), "a b c");
    EXPECT_EQ(stringByReplacingLineEndingsBySpace("x \ny\nz \r\n"), "x y z ");
    EXPECT_EQ(stringByReplacingInvalidCharacters("my map.jpg"), "my_map.jpg");
    // An escape cut short at the end of the text is left as it stands.
    EXPECT_EQ(percentDecodedPath("a%20b%2"), "a b%2");

    platform::TextRunAttributes attributes;
    attributes.font = platform::Font::withFamily("Liberation Sans", platform::BoldFontMask, 9, 12);
    attributes.underline = platform::LayoutUnderline::Single;
    // No colour was set in the attributes, and black is written for it.
    EXPECT_EQ(QXHTMLHelper::getCSSRepresentationForTextAttributes(attributes),
              "color: #000000;\ntext-decoration: underline;\nfont-style: normal;\nfont-weight: bold;\n");

    const auto font = platform::Font::withFamily("Liberation Sans", 0, 5, 12);
    // White space is trimmed at both ends, and each run of it inside becomes one space, before the
    // width is looked at.
    EXPECT_EQ(QXHTMLHelper::getTextEllipsesForText("  fits\n\n well ", font, 300), "fits well");
    EXPECT_EQ(QXHTMLHelper::getTextEllipsesForText("", font, 1), "");
    const std::string cut = QXHTMLHelper::getTextEllipsesForText(std::string(200, 'w'), font, 100);
    ASSERT_TRUE(cut.ends_with("\u2026"));
    EXPECT_LT(cut.size(), 200u);
    // Counted in UTF-16 units, where the ellipsis is a single one: eight characters and the
    // ellipsis make 9. The byte size above would count the ellipsis as three.
    EXPECT_GE(platform::utf16Length(cut), 9u);
    // At least eight characters stand before the ellipsis.
    EXPECT_EQ(QXHTMLHelper::getTextEllipsesForText("wwwwwwwwwwwwwwwwwwwwww", font, 12), "wwwwwwww\u2026");
    // Without a font the text comes back whole.
    EXPECT_EQ(QXHTMLHelper::getTextEllipsesForText("a long title", std::nullopt, 1000), "a long title");
}

TEST_F(RenderTest, TextItems) {
    // The values 0, 1 and 2 stand for left, centre and right. The 7 shows that a value outside
    // this range is treated as centred.
    for (const auto& [alignment, css] : std::vector<std::pair<int, std::string>>{{0, " TEXT-ALIGN: left;"},
                                                                                 {1, " TEXT-ALIGN: center;"},
                                                                                 {2, " TEXT-ALIGN: right;"},
                                                                                 {7, " TEXT-ALIGN: center;"}}) {
        auto text = make<QXHTMLText>("CTextDef");
        text->setFrame({10, 20, 200, 30});
        text->setHorizontalTextMargin(4);
        text->setFont(platform::Font::withFamily("Liberation Sans", platform::ItalicFontMask, 5, 14));
        text->setTextAlignment(alignment);
        text->setText("<Title>", false);
        const std::string html = text->getHTMLAsString(exporter);
        EXPECT_NE(html.find(css), std::string::npos) << html;
        // The margin of 4 is taken off on both sides: left is 10 + 4 = 14 and the width is 200 - 2
        // * 4 = 192. The span inside still has the full 200 of the frame.
        EXPECT_TRUE(html.starts_with("<DIV style=\"left: 14px;  width: 192px; top: 20px; height: 30px; position: "
                                     "absolute; font-family: Liberation Sans; font-size: 14px; font-style: italic; "))
            << html;
        // The text is centred in its frame from top to bottom: (30 - 14) / 2 = 8, with 30 the
        // frame's height and 14 the font size.
        EXPECT_NE(html.find(" PADDING-TOP: 8px;"), std::string::npos);
        EXPECT_NE(
            html.find("<span style=\"width:200px;overflow:hidden;white-space:nowrap;\">&lt;Title&gt;</span></DIV>"),
            std::string::npos)
            << html;
        // The text item writes its style in the element itself, so it has no rules to hand up to
        // the page.
        EXPECT_EQ(text->getStyleBlocksAsString(), "");
    }
}

TEST_F(RenderTest, LinksWithClassesAndInline) {
    auto item = link("Ideas", {0, 0, 200, 20});
    item->usePredefinedStyle("linkgroupstyle_1");
    item->setLinkXGap(5, 3);
    const std::string anchor = item->getHTMLAsString(exporter);
    // The title is empty because the text fits and is shown whole. The address is empty because
    // the link has no id that leads to a page.
    EXPECT_EQ(anchor,
              "<A CLASS=\"linkgroupstyle_1\" style=\"width:200px;height:20px;overflow:hidden;white-space:nowrap; "
              "padding-top: 0px; vertical-align: middle;\" href=\"\" title=\"\">Ideas</A>");
    const std::string rules = item->getStyleBlocksAsString();
    // The right margin is the first number given to setLinkXGap. The hover rule is the odd one
    // out: it is written into the page by a script, while the others stand there as plain rules.
    for (const char* part : {"\nA.linkgroupstyle_1 {\n  FONT-SIZE: 12.000000px;\n  FONT-FAMILY: Liberation Sans;\n",
                             "  MARGIN-TOP: 7px;\n", "  MARGIN-RIGHT: 5px;\n", "  MARGIN-LEFT: 0px;\n",
                             "  FLOAT: left;\n  DISPLAY: block;\n", "\nA.linkgroupstyle_1:VISITED {",
                             "document.writeln('A.linkgroupstyle_1:HOVER {');", "\nA.linkgroupstyle_1:ACTIVE {\n"})
        EXPECT_NE(rules.find(part), std::string::npos) << part << "\n" << rules;
    // The rules are remade for a new class name.
    item->usePredefinedStyle("linkgroupstyle_2");
    // No rendering lies between the new name and this question, so the item itself must notice
    // that its rules are out of date.
    EXPECT_NE(item->getStyleBlocksAsString().find("A.linkgroupstyle_2:ACTIVE"), std::string::npos);
    EXPECT_EQ(item->getStyleBlocksAsString().find("linkgroupstyle_1"), std::string::npos);

    // A text that is cut carries the whole text as its title; quotes are escaped.
    auto cut = link("A \"very\" long title for such a narrow link", {0, 0, 60, 20});
    cut->usePredefinedStyle("x");
    const std::string cutAnchor = cut->getHTMLAsString(exporter);
    EXPECT_NE(cutAnchor.find("title=\"A &quot;very&quot; long title for such a narrow link\""), std::string::npos);
    EXPECT_NE(cutAnchor.find("\u2026</A>"), std::string::npos);

    // Inline links: spacers only with a horizontal margin.
    auto plain = link("Plan", {0, 0, 100, 20});
    EXPECT_EQ(count(plain->getHTMLAsString(exporter), "<SPAN"), 0u);
    plain->setHorizontalTextMargin(4);
    const std::string spaced = plain->getHTMLAsString(exporter);
    // One spacer stands on each side of the text, each as wide as the margin.
    EXPECT_EQ(count(spaced, "<SPAN style=\"WIDTH: 4px; FLOAT: left; FONT-SIZE: 1px;\">&nbsp;</SPAN>"), 2u) << spaced;
    EXPECT_NE(spaced.find("FONT-FAMILY: times, serif;"), std::string::npos);
}

TEST_F(RenderTest, LinkTargetsAndPreviews) {
    auto root = build("Root\n  Child page\n");
    auto site = platform::FileWrapper::directory();
    exporter.setPageGenerator(standardTemplate());
    exporter.exportToHTMLForDocument(document, root.get(), *site, false);
    auto item = link("Child", {0, 0, 100, 20});
    item->setLinkId(root->branches()[0]->uniqueId());
    // The address comes from the title of the branch, with the space replaced by an underscore. An
    // id that the exporter has no page for leaves the address empty, as the next check shows.
    EXPECT_NE(item->getHTMLAsString(exporter).find("href=\"Child_page.htm\""), std::string::npos);
    item->setLinkId("unknown");
    EXPECT_NE(item->getHTMLAsString(exporter).find("href=\"\""), std::string::npos);

    // The last argument of the export makes it a preview. The same item is rendered again, and the
    // exporter handed in makes the difference: a preview writes an alert in place of an address,
    // even though the id is still the unknown one.
    QXHTMLExport preview;
    preview.setPageGenerator(standardTemplate());
    preview.exportToHTMLForDocument(document, root.get(), *platform::FileWrapper::directory(), true);
    EXPECT_NE(item->getHTMLAsString(preview).find("href=\"javascript:alert("), std::string::npos);
}

TEST_F(RenderTest, LevelLists) {
    auto makeList = [&](std::vector<int> levels) {
        auto list = make<QXHTMLLevelList>("CLevelListDef");
        list->setTextColor(platform::Color::rgb(0, 0, 0));
        auto tree = std::make_shared<QXStringTree>();
        // Holds the current path from the root down: the node at place n is the parent of entries
        // of level n. Cutting the path to level + 1 nodes drops finished deeper branches. For 0,
        // 1, 1 the second 1 drops the first one and hangs under the same parent. A level may be at
        // most one deeper than the entry before, or the path would be filled up with null
        // pointers.
        std::vector<QXStringTree*> parents{tree.get()};
        for (int level : levels) {
            parents.resize(level + 1);
            auto child = std::make_shared<QXStringTree>("entry", std::string("id"));
            parents[level]->addChild(child);
            parents.push_back(child.get());
        }
        list->setTreeStrings(tree);
        list->autoPositionChildItems();
        return list;
    };
    auto family = makeList({0, 1, 1, 1, 2});
    // All levels of one rendering share a number in their class names. It is read from the first
    // level's class here and then expected at the end of the other two.
    const std::string html = family->getHTMLAsString(exporter);
    const std::regex number(R"(level_1_liststyle_(\d+))");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(html, match, number));
    const std::string k = match[1];
    for (const char* level : {"level_1_liststyle_", "level_2_liststyle_", "level_3_liststyle_"}) {
        EXPECT_NE(html.find(level + k), std::string::npos) << level;
        // Three entries are of the second level, yet its rules must appear once. The rules are
        // written for each level in use, not for each entry.
        EXPECT_EQ(count(family->getStyleBlocksAsString(), std::string("A.") + level + k + " {"), 1u) << level;
    }
    EXPECT_EQ(count(html, "<A CLASS="), 5u);
    EXPECT_TRUE(html.starts_with("\n<!-- Start of LevelList -->\n"));
    EXPECT_TRUE(html.ends_with("<!-- End of LevelList -->\n"));
    // Indented entries flow inline with their indent.
    EXPECT_NE(family->getStyleBlocksAsString().find("  MARGIN-LEFT: 20px;\n"), std::string::npos);

    auto children = makeList({0, 1, 1});
    // Taking the strings away removes the generated entries as well. The list then renders as an
    // empty text, as checked at the end, without even its start and end marks.
    children->setTreeStrings(nullptr);
    auto onlySecond = make<QXHTMLLevelList>("CLevelListDef");
    onlySecond->setTextColor(platform::Color::rgb(0, 0, 0));
    // Levels count from 0 here but from 1 in the class names, so level 1 becomes level_2. No rules
    // or classes are made for a level without entries.
    onlySecond->createNewChildItemWithLevel(1, "a", "A");
    onlySecond->createNewChildItemWithLevel(1, "b", "B");
    const std::string second = onlySecond->getHTMLAsString(exporter);
    EXPECT_NE(second.find("level_2_liststyle_"), std::string::npos);
    EXPECT_EQ(second.find("level_1_liststyle_"), std::string::npos);
    // Two renderings, two numbers.
    EXPECT_NE(onlySecond->getHTMLAsString(exporter), second);
    EXPECT_EQ(children->getHTMLAsString(exporter), "");
}

TEST_F(RenderTest, BarsAndGroups) {
    auto top = make<QXHTMLBar>("CBarDef");
    top->setFrame({0, 0, 800, 80});
    top->setBackgroundColor(platform::Color::rgb(0, 0, 1));
    // No children: one coloured block of the bar's height.
    EXPECT_EQ(top->getHTMLAsString(exporter),
              "\n<!-- Start of Bar -->\n<DIV style=\"BACKGROUND-COLOR: #0000ff; HEIGHT: "
              "80px; CLEAR: both; DISPLAY: block;\"></DIV>\n<!-- End of of Bar -->\n");
    top->setLeftBar(true);
    // Only a left bar states its width; a top bar leaves it out and spans the page.
    EXPECT_NE(top->getHTMLAsString(exporter).find(" WIDTH: 800px; CLEAR: both;"), std::string::npos);
    top->setLeftBar(false);

    auto title = make<QXHTMLText>("CTextDef");
    title->setFrame({10, 10, 300, 24});
    title->setText("Title", false);
    top->addChildItem(title);
    auto group = make<QXHTMLPageItemGroup>("CPageItemGroupDef");
    // The second number, 4, is the vertical gap. It returns below in the spacer of 4 + 6 = 10
    // above the links.
    group->setChildPosProperties(6, 4, 20, 200, 10, 30, 0);
    // The definition is the model for the items the group generates: the three entries added below
    // become links because of it.
    group->setChildItemDefinitionObject(make<QXHTMLLink>("CLinkDef"));
    group->setFrame({10, 10, 500, 30});
    top->addChildItem(group);
    for (const char* text : {"One", "Two", "Three"})
        group->createNewChildItem("id", text);
    top->autoPositionChildItems();
    const std::string html = top->getHTMLAsString(exporter);
    EXPECT_EQ(count(html, "Title</span>"), 1u);
    EXPECT_EQ(count(html, "height:10px;\">&nbsp;</div>"), 1u) << html; // the gap above: y gap + 6
    EXPECT_EQ(count(html, "<A CLASS=\"linkgroupstyle_"), 3u);
    EXPECT_EQ(count(html, "height:6px;\">&nbsp;</div>"), 1u);
    EXPECT_NE(html.find("</DIV></DIV></DIV>\n<!-- End of of Bar -->\n"), std::string::npos);
    // The group sits at y 10 less 2 and its gap 4: a spacer of 4.
    EXPECT_NE(html.find("<div style=\"HEIGHT: 4px\"><FONT size=\"1px\"></FONT></div>"), std::string::npos) << html;
    EXPECT_EQ(html.find(" WIDTH: 800px;"), std::string::npos);
    // The bar hands up the rules of this rendering's group only: a later page carries no rules of earlier ones.
    const std::string first = top->getStyleBlocksAsString();
    EXPECT_NE(first.find("A.linkgroupstyle_"), std::string::npos);
    // Rendered only to get a new class number. Equal length then shows that no rules of the
    // earlier rendering piled up, and the difference in the text shows that the new number was
    // taken.
    top->getHTMLAsString(exporter);
    const std::string second = top->getStyleBlocksAsString();
    EXPECT_EQ(second.size(), first.size());
    EXPECT_NE(second, first);

    // An offset that cancels exactly writes no spacer.
    group->setFrame({10, 6, 500, 30});
    EXPECT_EQ(top->getHTMLAsString(exporter).find("<FONT size=\"1px\">"), std::string::npos);

    // Only buttons and links belong in a group.
    group->clearChildItems();
    group->setChildItemDefinitionObject(make<QXHTMLText>("CTextDef"));
    group->createNewChildItem("id", "text");
    // The failure comes at rendering, not when the item is created, so only the rendering stands
    // inside the block. Catching by hand lets the reason be compared as well.
    try {
        group->getHTMLAsString(exporter);
        ADD_FAILURE() << "no failure";
    } catch (const platform::InternalInconsistencyException& failure) {
        EXPECT_EQ(failure.reason(),
                  "Only Buttons and Links are supported as child items of a PageItemGroup object in HTML export");
    }
    // The generated items go; the definition and the bar's own items stay.
    top->removeAllChildren();
    EXPECT_EQ(group->childItemCount(), 0u);
    EXPECT_EQ(top->childCount(), 2u);
}

TEST_F(RenderTest, PagesAndTheirBars) {
    auto root = build("Root\n  A\n");
    struct Case {
        bool top, left;
        int minHeight, contentWidth;
    };
    // The left bar is 180 wide, so the content gets 800 - 180 = 620 next to it and 800 without it.
    // The bar must reach the bottom of the page: 600 high without a top bar, and 600 - 80 = 520
    // below one. The 0 for cases without a left bar is never compared.
    for (const auto& c : {Case{false, true, 600, 620}, Case{true, true, 520, 620}, Case{true, false, 0, 800},
                          Case{false, false, 0, 800}}) {
        // Each case takes a new template, because removing a bar changes the page for good. Once a
        // bar is removed the casts below give null, and the blocks that set it up are skipped.
        auto generator = standardTemplate();
        auto page = std::dynamic_pointer_cast<QXHTMLPage>(generator->page());
        ASSERT_TRUE(page);
        page->setPageSize({800, 600});
        if (!c.top)
            page->removeChild(generator->topBar().get());
        if (!c.left)
            page->removeChild(generator->leftBar().get());
        if (auto top = std::dynamic_pointer_cast<QXHTMLBar>(generator->topBar())) {
            top->setFrame({0, 0, 800, 80});
            // Place 1 in the top bar is its group. It needs at least one entry, or no link rules
            // would reach the head of the page.
            std::dynamic_pointer_cast<QXPageItemGroupDef>(top->childItemAtIndex(1))->createNewChildItem("id", "Top");
        }
        if (auto left = std::dynamic_pointer_cast<QXHTMLBar>(generator->leftBar()))
            left->setFrame({0, 80, 180, 10});
        auto area = std::dynamic_pointer_cast<QXHTMLContentArea>(generator->contentArea());
        area->setBranchNode(root);
        page->setPageTitle("A & B");
        const std::string html = page->getHTMLAsString(exporter);
        if (c.left) {
            // Read after the page was rendered, since that is when the bar is given its height.
            // The frame set above says 10, so the value cannot come from there.
            EXPECT_EQ(std::dynamic_pointer_cast<QXHTMLBar>(generator->leftBar())->minHeight(), c.minHeight);
        }
        EXPECT_NE(html.find(platform::format("<td width=\"%d\" height=\"100%%\" valign=\"top\"", c.contentWidth)),
                  std::string::npos)
            << html;
        EXPECT_TRUE(
            html.starts_with("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<HTML>\n <HEAD>\n"
                             "<TITLE>A &amp; B</TITLE>\n"));
        EXPECT_NE(html.find(" <script src=\"obj_embed_functions.js\"></script>\n"), std::string::npos);
        EXPECT_EQ(html.find("<--"), std::string::npos);
        // One style element is fixed in the head, and each script writes one more of its own for
        // the hover rules.
        EXPECT_EQ(count(html, "<style type=\"text/css\">"), 1u + count(html, "<SCRIPT LANGUAGE=JavaScript"));
        // Rules in one style element in the head: top bar, left bar, then content area.
        const std::string head = renderingBetween(html, "<HEAD>", "</HEAD>");
        const size_t topRules = head.find("A.linkgroupstyle_"), areaRules = head.find("A.content_area_link_");
        EXPECT_NE(areaRules, std::string::npos);
        // The link rules of a group are expected only with a top bar. Without one the search may
        // find nothing, and its result would then be larger than any position.
        if (c.top) {
            EXPECT_LT(topRules, areaRules);
        }
        EXPECT_NE(html.find("<!-- Start of ContentArea -->"), std::string::npos);
        page->removeAllChildren();
    }

    // The site-map page holds only the frame of the picture.
    auto generator = standardTemplate();
    auto page = std::dynamic_pointer_cast<QXHTMLPage>(generator->page());
    // With this switch the page leaves out its content area and writes a frame of exactly the
    // given picture size, whose source is a page of its own.
    page->setSiteMap(true);
    page->setSiteMapImageWidth(321, 123);
    const std::string map = page->getHTMLAsString(exporter);
    EXPECT_NE(map.find("WIDTH=\"321\" HEIGHT=\"123\" SRC=\"_sitemap.htm\""), std::string::npos);
    EXPECT_EQ(map.find("Start of ContentArea"), std::string::npos);
    EXPECT_NE(map.find("background-position: left top; BACKGROUND-REPEAT: no-repeat;"), std::string::npos);
}
