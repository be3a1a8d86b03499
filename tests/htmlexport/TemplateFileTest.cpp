/*
 * Loads, saves and copies page templates and checks that the object graph and its XML agree. The
 * elements lie side by side and refer to each other by object id, so loading has to rebuild the
 * hierarchy of page, bars and items from those references. Most tests build a template through a
 * manager or from literal XML, then compare fields, or save it, read it into a fresh manager and
 * compare again. The rest cover copies, damaged input, the template type derived from the bars,
 * and the manager's registry of ids and storage labels.
 */
#include "HTMLExportTestSupport.h"

#include "htmlexport/QXBarDef.h"
#include "htmlexport/QXButtonDef.h"
#include "htmlexport/QXContentAreaDef.h"
#include "htmlexport/QXHTMLPage.h"
#include "htmlexport/QXLevelListDef.h"
#include "htmlexport/QXLinkDef.h"
#include "htmlexport/QXPageDef.h"
#include "htmlexport/QXPageItemGroupDef.h"
#include "htmlexport/QXStringTree.h"
#include "htmlexport/QXTreeListDef.h"
#include "htmlexport/TemplateAttributes.h"
#include "winimport/PersistentObjectStorage.h"
#include "winimport/QXFileHandle.h"

#include "platform/foundation/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include <fstream>
#include <set>

namespace {

// Fixed ids let the literal XML of a test name the generator and the page as owners of further
// elements.
const std::string G = "{00000000-0000-0000-0000-0000000000A1}";
const std::string P = "{00000000-0000-0000-0000-0000000000A2}";

// The page is a sibling of the generator, tied to it twice: by m_pPageDef on the generator and by
// Owner on the page. Further elements go after both, so a test can reference them from
// pageAttributes before they appear in the text.
std::string generatorWithPage(const std::string& pageAttributes, const std::string& more = {}) {
    return "<CPageDefinitionGenerator OId=\"" + G + "\" m_pPageDef=\"" + P + "\"/><CPageDef OId=\"" + P +
           "\" Owner=\"" + G + "\" " + pageAttributes + "/>" + more;
}

// Comparing this text covers attributes, element order and object ids at once, without naming the
// fields.
std::string xmlText(QXPageDefinitionGenerator& generator) {
    return generator.templateXMLDocument().XMLString();
}

} // namespace

TEST(TemplateFile, StandardTemplateLoadsSavesAndLoadsAgainUnchanged) {
    auto generator = standardTemplate();
    ASSERT_TRUE(generator);
    ASSERT_TRUE(generator->page());
    EXPECT_TRUE(std::dynamic_pointer_cast<QXHTMLPage>(generator->page()));
    EXPECT_EQ(generator->page()->width(), 960);
    ASSERT_TRUE(generator->topBar());
    EXPECT_EQ(generator->topBar()->childCount(), 2u);
    EXPECT_EQ(generator->determineTemplateType(), 0);

    // Reading into a new manager means that no reference can be resolved by an object of the first
    // load. The texts can only match if loading keeps the stored object ids.
    const std::string first = xmlText(*generator);
    auto again = QXPageDefinitionGenerator::loadFromXMLDocument(platform::XMLDocument::withXMLString(first),
                                                               QXPageDefinitionGenerator::newTemplateManager());
    ASSERT_TRUE(again);
    EXPECT_EQ(xmlText(*again), first);
    // Elements come in pre-order, each object once.
    auto root = platform::XMLDocument::withXMLString(first).rootElement();
    auto children = root.childElements();
    // The size is asserted first because the next lines index the elements directly.
    ASSERT_GE(children.size(), 3u);
    EXPECT_EQ(children[0].name(), "CPageDefinitionGenerator");
    EXPECT_EQ(children[1].name(), "CPageDef");
    EXPECT_EQ(children[2].name(), "CFileHandle");
    // insert reports false for an id already in the set, so an object written twice fails here. A
    // missing OId counts as "", so two elements without one fail as well.
    std::set<std::string> ids;
    for (auto& child : children)
        EXPECT_TRUE(ids.insert(child.attributeValue("OId").value_or("")).second);
}

TEST(TemplateFile, EveryStoredFieldSurvivesARoundTrip) {
    auto pom = QXPageDefinitionGenerator::newTemplateManager();
    auto generator = std::dynamic_pointer_cast<QXPageDefinitionGenerator>(
        pom->createObjectWithStorageLabel("CPageDefinitionGenerator", std::nullopt));
    // Values are chosen to differ from what an absent attribute would give where possible, so that
    // a field lost on the way shows up in the checks after loading.
    auto page = generator->createNewPageDef();
    page->setPageSize({800, 500});
    page->setSiteKeywordsMetaData("maps, ideas");
    page->setShowSiteMapButton(true);
    page->setImageRootFolder("/templates/images");
    auto top = page->createNewTopBarDef();
    top->setBackgroundImage("top.png");
    top->setBackgroundColor(platform::Color::rgb(1, 0, 0));
    auto title = std::dynamic_pointer_cast<QXTextDef>(pom->createObjectWithStorageLabel("CTextDef", std::nullopt));
    title->setText("Line one\nline two", false);
    title->setTextIsFixed(true);
    title->setFontUnderline(false);
    title->setFont(templateFont("Arial", 400, 10, false));
    top->addChildItem(title);
    auto group = std::dynamic_pointer_cast<QXPageItemGroupDef>(pom->createObjectWithStorageLabel("CPageItemGroupDef", std::nullopt));
    // The arguments are the horizontal and vertical gap, the smallest and largest width, the
    // smallest and largest height, and the alignment. The width limit 90 and alignment 1 are
    // looked at again after loading.
    ASSERT_TRUE(group->setChildPosProperties(4, 2, 30, 90, 18, 24, 1));
    auto button = std::dynamic_pointer_cast<QXButtonDef>(pom->createObjectWithStorageLabel("CButtonDef", std::nullopt));
    // The backslashes are deliberate: the path comes back with forward slashes, as
    // "C:/buttons/up.png".
    button->setDefaultImagePath("C:\\buttons\\up.png");
    button->setHoveredTextColor(platform::Color::rgb(0, 0, 1));
    group->setChildItemDefinitionObject(button);
    top->addChildItem(group);
    auto left = page->createNewLeftBarDef();
    auto tree = std::dynamic_pointer_cast<QXTreeListDef>(pom->createObjectWithStorageLabel("CTreeListDef", std::nullopt));
    // Two levels of strings go in, but loading brings back the root text and its direct children x
    // and y, without their link ids. The string "deep" is there to show where reading stops.
    auto strings = std::make_shared<QXStringTree>("root", "id");
    strings->addChildStr("x", "1");
    strings->addChildStr("y", "2");
    strings->childAtIndex(0)->addChildStr("deep", "3");
    tree->setTreeStrings(strings);
    tree->setIconFile("icon.png");
    // The text takes index 0 and the tree list index 1, the index used to fetch the tree list
    // after loading.
    left->addChildItem(std::dynamic_pointer_cast<QXTextDef>(pom->createObjectWithStorageLabel("CTextDef", std::nullopt)));
    left->addChildItem(tree);
    auto area = page->createNewContentAreaDef();
    area->setShowWhereAmILocator(true);
    area->setWhereAmILocatorSeperatorText(" > ");
    area->linkDefinitionObject()->setPressedTextColor(platform::Color::rgb(0, 1, 0));

    // The built template is not compared with the loaded one as text, since a round trip changes
    // some of it: the line break in the title and the string below x do not come back. Stability
    // is checked from the loaded template onwards.
    auto loaded = QXPageDefinitionGenerator::loadFromXMLDocument(
        platform::XMLDocument::withXMLString(xmlText(*generator)), QXPageDefinitionGenerator::newTemplateManager());
    ASSERT_TRUE(loaded);
    // A loaded template saved and read back is the same.
    const std::string text = xmlText(*loaded);
    auto again = QXPageDefinitionGenerator::loadFromXMLDocument(platform::XMLDocument::withXMLString(text),
                                                               QXPageDefinitionGenerator::newTemplateManager());
    ASSERT_TRUE(again);
    EXPECT_EQ(xmlText(*again), text);
    auto p = loaded->page();
    EXPECT_EQ(p->pageSize().height, 500);
    EXPECT_EQ(p->siteKeywordsMetaData(), "maps, ideas");
    EXPECT_TRUE(p->showSiteMapButton());
    EXPECT_EQ(loaded->imageRootFolder(), "/templates/images");
    // The name comes back as it was set, relative and without the image root folder in front.
    EXPECT_EQ(loaded->topBar()->backgroundImage(), "top.png");
    EXPECT_TRUE(loaded->topBar()->hasBackgroundImage());
    EXPECT_EQ(loaded->topBar()->backgroundColor(), platform::Color::rgb(1, 0, 0));
    auto loadedTitle = std::dynamic_pointer_cast<QXTextDef>(loaded->topBar()->childItemAtIndex(0));
    ASSERT_TRUE(loadedTitle);
    EXPECT_EQ(loadedTitle->text(), "Line one line two"); // a line break is stored as a blank
    EXPECT_TRUE(loadedTitle->textIsFixed());
    EXPECT_FALSE(loadedTitle->fontUnderline());
    auto loadedGroup = std::dynamic_pointer_cast<QXPageItemGroupDef>(loaded->topBar()->childItemAtIndex(1));
    ASSERT_TRUE(loadedGroup);
    EXPECT_EQ(loadedGroup->childItemMaxWidth(), 90);
    EXPECT_EQ(loadedGroup->childItemAlignment(), 1);
    auto loadedButton = std::dynamic_pointer_cast<QXButtonDef>(loadedGroup->childItemDefinitionObject());
    ASSERT_TRUE(loadedButton);
    EXPECT_EQ(loadedButton->defaultImagePath(), "C:/buttons/up.png");
    EXPECT_EQ(loadedButton->hoveredTextColor(), platform::Color::rgb(0, 0, 1));
    // The definition object hangs on the group through a field of its own and not in the list of
    // children, so its owner needs a separate check.
    EXPECT_EQ(loadedButton->owner().get(), loadedGroup.get());
    auto loadedTree = std::dynamic_pointer_cast<QXTreeListDef>(loaded->leftBar()->childItemAtIndex(1));
    ASSERT_TRUE(loadedTree && loadedTree->treeStrings());
    EXPECT_EQ(loadedTree->treeStrings()->string(), "root");
    ASSERT_EQ(loadedTree->treeStrings()->childCount(), 2u);
    EXPECT_EQ(loadedTree->treeStrings()->childAtIndex(0)->string(), "x");
    EXPECT_EQ(loadedTree->treeStrings()->childAtIndex(0)->childCount(), 0u); // deeper levels are not read
    EXPECT_EQ(loadedTree->treeStrings()->childAtIndex(1)->linkId(), std::nullopt);
    // Use of icons was never switched on directly above; giving the tree list an icon file is
    // enough for it to be on after loading.
    EXPECT_TRUE(loadedTree->useIcons());
    EXPECT_EQ(loaded->determineTemplateType(), 4); // a tree list, and a top group that may carry links
    EXPECT_EQ(loaded->contentArea()->whereAmILocatorSeperatorText(), " > ");
    EXPECT_EQ(loaded->contentArea()->linkDefinitionObject()->pressedTextColor(), platform::Color::rgb(0, 1, 0));
}

TEST(TemplateFile, MissingAttributesTakeTheirReadingDefaults) {
    // The page has no height, and the text item has nothing but its id and owner, so each value
    // checked on them below except the width 800 comes from a reading default.
    auto generator = templateFromXML(generatorWithPage(
        "m_iWidth=\"800\" m_pTopBar=\"{T}\"",
        "<CBarDef OId=\"{T}\" Owner=\"" + P + "\" m_childItemsList=\"{X};\"/><CTextDef OId=\"{X}\" Owner=\"{T}\"/>"));
    ASSERT_TRUE(generator);
    auto page = generator->page();
    EXPECT_EQ(page->width(), 800);
    EXPECT_EQ(page->height(), 600);
    EXPECT_FALSE(page->showBackButton()); // though a new page starts with it set
    auto text = std::dynamic_pointer_cast<QXTextDef>(generator->topBar()->childItemAtIndex(0));
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->isVisible()); // though a new item is visible
    EXPECT_EQ(text->textColor(), platform::Color::rgb(0, 0, 0));
    EXPECT_EQ(text->textAlignment(), 0);
    EXPECT_FALSE(text->font());
    EXPECT_FALSE(generator->topBar()->barCanHaveRegularLinks());

    // Objects made by the manager start with other values than objects read from XML without
    // attributes: the back button and visibility are on instead of off, and alignment is 1 instead
    // of 0. Merging the two sets of defaults would change how sparse templates load.
    auto fresh = QXPageDefinitionGenerator::newTemplateManager();
    auto newPage = std::dynamic_pointer_cast<QXPageDef>(fresh->createObjectWithStorageLabel("CPageDef", std::nullopt));
    auto newText = std::dynamic_pointer_cast<QXTextDef>(fresh->createObjectWithStorageLabel("CTextDef", std::nullopt));
    EXPECT_TRUE(newPage->showBackButton());
    EXPECT_TRUE(newText->isVisible());
    EXPECT_EQ(newText->textAlignment(), 1);
    EXPECT_EQ(newText->linkId(), kID_NULL_OBJECT);

    // A stored height of 0 is treated like a missing one and becomes 600.
    auto zero = templateFromXML(generatorWithPage("m_iWidth=\"800\" m_iHeight=\"0\""));
    EXPECT_EQ(zero->page()->height(), 600);
}

TEST(TemplateFile, ValueEncodings) {
    // Numbers other than 0 count as true, and the words are recognised whatever their case. A word
    // that is not known, such as "maybe", reads as false and does not stop the load.
    const struct {
        const char* text;
        bool value;
    } bools[] = {{"1", true},   {"YES", true},  {"True", true}, {"7", true},   {"0", false},
                 {"no", false}, {"FALSE", false}, {"maybe", false}, {"", false}};
    for (const auto& c : bools) {
        auto generator = templateFromXML(generatorWithPage(std::string("m_bShowHomeButton=\"") + c.text + "\""));
        ASSERT_TRUE(generator);
        EXPECT_EQ(generator->page()->showHomeButton(), c.value) << c.text;
    }

    // A colour is stored as one decimal number with red in the highest byte: 255 * 65536 =
    // 16711680 is pure red and 255 is pure blue.
    const struct {
        const char* text;
        platform::Color color;
    } colors[] = {{"16711680", platform::Color::rgb(1, 0, 0)},
                  {"255", platform::Color::rgb(0, 0, 1)},
                  {"", platform::Color::rgb(0, 0, 0)}};
    for (const auto& c : colors) {
        platform::XMLElement element("CTextDef");
        // The empty text stands for an absent attribute. It reads as black, and black is written
        // back as "0", so this case does not return to its starting form.
        if (*c.text)
            element.setAttribute("m_textColor", c.text);
        EXPECT_EQ(templateColor(element, "m_textColor"), c.color) << c.text;
        platform::XMLElement written("CTextDef");
        setTemplateColor(written, c.color, "m_textColor");
        EXPECT_EQ(written.attributeValue("m_textColor"), *c.text ? c.text : "0");
    }

    // A whole size is written without a decimal point, while a fraction is kept.
    EXPECT_EQ(templateFontSize(14), "14");
    EXPECT_EQ(templateFontSize(10.5), "10.5");
    // The two weight conversions are not exact opposites at the heavy end: 950 becomes 15, yet 12
    // already becomes 900. A weight can therefore change on its way through both.
    EXPECT_EQ(platformFontWeight(700), 7);
    EXPECT_EQ(platformFontWeight(950), 15);
    EXPECT_EQ(templateFontWeight(5), 500);
    EXPECT_EQ(templateFontWeight(12), 900);

    // A size of 10.5 reads as 10 points; a text definition writes 10.5, a level list its whole part.
    auto generator = templateFromXML(generatorWithPage(
        "m_pTopBar=\"{T}\"", "<CBarDef OId=\"{T}\" Owner=\"" + P +
                                 "\" m_childItemsList=\"{X};{L};\"/><CTextDef OId=\"{X}\" Owner=\"{T}\" "
                                 "m_fontFace=\"Arial\" m_iFontSize=\"10.5\" m_iFontWeight=\"900\"/>"
                                 "<CLevelListDef OId=\"{L}\" Owner=\"{T}\" m_fontFace=\"Arial\" m_iFontSize=\"12\" "
                                 "m_iFontWeight_0=\"900\" m_iFontWeight_1=\"500\" m_bItalic_2=\"1\"/>"));
    auto text = std::dynamic_pointer_cast<QXTextDef>(generator->topBar()->childItemAtIndex(0));
    ASSERT_TRUE(text && text->font());
    EXPECT_EQ(text->fontSize(), 10);
    EXPECT_EQ(text->fontWeight(), 900);
    // Reading cut the size to 10, so the fraction has to be set on the font again before the
    // writing side can be checked.
    text->setFont(text->font()->withSize(10.5));
    platform::XMLElement element("CTextDef");
    text->saveToXMLElement(element, false);
    EXPECT_EQ(element.attributeValue("m_iFontSize"), "10.5");
    auto list = std::dynamic_pointer_cast<QXLevelListDef>(generator->topBar()->childItemAtIndex(1));
    ASSERT_TRUE(list);
    // Family and size are stored once for the whole list, whereas weight and italics have an
    // attribute for each level with the suffix _0, _1 or _2.
    for (int level = 0; level < 3; ++level) {
        EXPECT_EQ(list->fontFaceForLevel(level), text->fontFace()) << level; // level 0's family on every level
        EXPECT_EQ(list->fontSizeForLevel(level), 12) << level;
    }
    EXPECT_EQ(list->fontWeightForLevel(0), 900);
    EXPECT_EQ(list->fontWeightForLevel(1), 500);
    EXPECT_TRUE(list->fontItalicForLevel(2));
    // The font is set for level 0 alone and m_iFontSize becomes 10, so the one stored size follows
    // level 0 rather than the 12 of the others.
    list->setFont(list->fontForLevel(0)->withSize(10.5), 0);
    platform::XMLElement listElement("CLevelListDef");
    list->saveToXMLElement(listElement, false);
    EXPECT_EQ(listElement.attributeValue("m_iFontSize"), "10");
    // A freshly read level list has three left-aligned item definitions with the stored styles.
    for (int level = 0; level < 3; ++level) {
        ASSERT_TRUE(list->itemDefinitionForLevel(level));
        EXPECT_EQ(list->itemDefinitionForLevel(level)->textAlignment(), 0);
    }
    EXPECT_TRUE(list->itemDefinitionForLevel(2)->fontItalic());
}

TEST(TemplateFile, ImagePathsAndFileReferences) {
    // Both sources of the image folder are given with different values, which makes the precedence
    // visible: the plain path attribute beats the referenced file handle.
    auto generator = templateFromXML(generatorWithPage(
        "ImageFolderPath=\"{F}\" m_imageFolderPath=\"/wins\"",
        "<CFileHandle OId=\"{F}\" Owner=\"" + P + "\" FilePath=\"/loses\"/>"));
    ASSERT_TRUE(generator);
    EXPECT_EQ(generator->imageRootFolder(), "/wins");

    // Backslashes become slashes, and a leading $MMCDIR tag is dropped while the slash after it
    // stays. A missing path gives an empty string.
    EXPECT_EQ(QXFileHandle::removeTagFromFilePath(std::string("C:\\Pictures\\sky.png")), "C:/Pictures/sky.png");
    EXPECT_EQ(QXFileHandle::removeTagFromFilePath(std::string("$MMCDIR\\Nature\\tree.png")), "/Nature/tree.png");
    EXPECT_EQ(QXFileHandle::removeTagFromFilePath(std::nullopt), "");

    testsupport::TemporaryFolder folder;
    generator->setImageRootFolder(folder.path().string());
    // The folder is put in front only if the file exists there; otherwise the name comes back
    // untouched.
    EXPECT_EQ(generator->makeFullImagePath("missing.png"), "missing.png");
    { std::ofstream(folder.file("there.png")) << "x"; }
    // The stream above is a temporary, closed at the end of its statement, so the file exists by
    // the time the path is looked up.
    EXPECT_EQ(generator->makeFullImagePath("there.png"), folder.file("there.png"));
    auto bar = generator->page()->createNewTopBarDef();
    // Unlike makeFullImagePath, the bar joins folder and name without requiring the file to exist.
    EXPECT_EQ(bar->getAbsoluteFilePath("missing.png"), folder.file("missing.png"));
}

TEST(TemplateFile, CopiesAreDeepAndOwnedByTheCopy) {
    auto generator = standardTemplate();
    ASSERT_TRUE(generator);
    auto pom = generator->manager();
    auto bar = std::dynamic_pointer_cast<QXBarDef>(pom->createObjectWithStorageLabel("CBarDef", std::nullopt));
    bar->useBackgroundImage(true);
    auto barCopy = std::dynamic_pointer_cast<QXBarDef>(bar->copy());
    EXPECT_FALSE(barCopy->hasBackgroundImage()); // its image path is empty

    // The content area carries its flag over to the copy even with no image set, whereas the bar's
    // copy above reports no background image. Code that treats both alike would break one of the
    // two.
    auto area = std::dynamic_pointer_cast<QXContentAreaDef>(pom->createObjectWithStorageLabel("CContentAreaDef", std::nullopt));
    area->setUseBackgroundImage(true);
    EXPECT_TRUE(std::dynamic_pointer_cast<QXContentAreaDef>(area->copy())->useBackgroundImage());

    auto list = std::dynamic_pointer_cast<QXLevelListDef>(pom->createObjectWithStorageLabel("CLevelListDef", std::nullopt));
    // A list creates items from its item definitions, which a new list does not have until a style
    // is set. Without that step, creating an item throws.
    EXPECT_THROW(list->createNewChildItemWithLevel(0, "id", "text"), platform::InternalInconsistencyException);
    list->setTextColor(platform::Color::rgb(0, 0, 0)); // every style setter makes the item definitions
    // The root of this tree has no text, and only its two children become items.
    auto tree = std::make_shared<QXStringTree>();
    tree->addChildStr("a", "1");
    tree->addChildStr("b", "2");
    list->setTreeStrings(tree);
    auto listCopy = std::dynamic_pointer_cast<QXLevelListDef>(list->copy());
    // Copied items must name the new list as their owner; a link back to the source would tie the
    // copy to another object's lifetime and position.
    ASSERT_EQ(listCopy->childCount(), 2u);
    for (const auto& item : listCopy->childItems())
        EXPECT_EQ(item->owner().get(), listCopy.get());

    // The hierarchy is followed downwards, from generator to page to top bar, because each step
    // needs an object of its own and an owner inside the copy.
    auto copy = std::dynamic_pointer_cast<QXPageDefinitionGenerator>(generator->copy());
    ASSERT_TRUE(copy && copy->page());
    EXPECT_NE(copy->page(), generator->page());
    EXPECT_NE(copy->objectId(), generator->objectId());
    EXPECT_EQ(copy->page()->owner().get(), copy.get());
    EXPECT_EQ(copy->topBar()->owner().get(), copy->page().get());
    // Changing the copy and looking at the source shows that the bar is not shared, which
    // comparing values alone could not tell.
    copy->topBar()->setBackgroundColor(platform::Color::rgb(0, 1, 0));
    EXPECT_NE(generator->topBar()->backgroundColor(), platform::Color::rgb(0, 1, 0));
}

// A copy keeps every stored field: each bundled template and its copy store the same XML but for object ids.
TEST(TemplateFile, ACopyStoresWhatItsTemplateStores) {
    // Matches 36 hexadecimal digits or hyphens in braces. Ids are new in each copy, so they have
    // to be made equal before the texts can be compared.
    const std::regex ids("\\{[0-9A-Fa-f-]{36}\\}");
    for (const char* name : {"Standard", "Buttons", "Levels", "Tree"}) {
        auto generator = QXPageDefinitionGenerator::templateWithContentsOfFile(
            platform::Bundle::main().pathForResource(name, "tdf", "Html/Templates"));
        ASSERT_TRUE(generator) << name;
        auto copy = std::dynamic_pointer_cast<QXPageDefinitionGenerator>(generator->copy());
        ASSERT_TRUE(copy) << name;
        // Reduces a template to sorted lines, one for each element. The ids are replaced first
        // because the patterns after that look for the literal "{id}".
        auto stored = [&](QXPageDefinitionGenerator& each) {
            std::string xml = each.templateXMLDocument().XMLData().string();
            xml = std::regex_replace(xml, ids, "{id}");
            // Where the template has no background picture, a copy holds an empty picture file: neither shows one.
            xml = std::regex_replace(xml, std::regex(" m_pBckgImageFile=\"\\{id\\}\""), "");
            xml = std::regex_replace(xml,
                                     std::regex("<CFileHandle FilePath=\"\" RelFilePath=\"\" BaseDir=\"\" "
                                                "OId=\"\\{id\\}\" Owner=\"\\{id\\}\"/>"),
                                     "");
            // One element a line, in a stable order.
            std::vector<std::string> lines;
            std::istringstream in(std::regex_replace(xml, std::regex("><"), ">\n<"));
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            // set_difference requires both ranges to be sorted.
            std::sort(lines.begin(), lines.end());
            return lines;
        };
        const auto original = stored(*generator), copied = stored(*copy);
        // Both directions are needed, since a changed attribute appears as one lost and one added
        // line. Equal lines are matched by count, so an element that occurs once less in the copy
        // is reported too.
        std::vector<std::string> lost, added;
        std::set_difference(original.begin(), original.end(), copied.begin(), copied.end(), std::back_inserter(lost));
        std::set_difference(copied.begin(), copied.end(), original.begin(), original.end(), std::back_inserter(added));
        for (const auto& line : lost)
            ADD_FAILURE() << name << ": the copy lacks " << line;
        for (const auto& line : added)
            ADD_FAILURE() << name << ": the copy adds " << line;
    }
}

TEST(TemplateFile, DamagedTemplatesLoadAsNothing) {
    const std::string cases[] = {
        "",                                                                   // no generator
        "<CPageDef OId=\"{P}\"/>",                                             // not the root
        generatorWithPage("") + "<Other/>",                                    // other elements do not matter
    };
    // A template without a generator gives null instead of an exception, while an unknown element
    // beside a valid generator is ignored.
    EXPECT_FALSE(templateFromXML(cases[0]));
    EXPECT_FALSE(templateFromXML(cases[1]));
    EXPECT_TRUE(templateFromXML(cases[2]));
    // An owner that is not there.
    EXPECT_FALSE(templateFromXML("<CPageDefinitionGenerator OId=\"{G}\" Owner=\"{nobody}\"/>"));
    // A reference cycle ends instead of recursing for ever; an id with quotes is only compared.
    auto cyclic = templateFromXML(generatorWithPage(
        "m_pTopBar=\"{T}\"", "<CBarDef OId=\"{T}\" Owner=\"" + P + "\" m_childItemsList=\"{T};x' or '1'='1;\"/>"));
    // The bar {T} lists itself as a child, and the second entry matches no object. Loading has to
    // end and still deliver the bar.
    ASSERT_TRUE(cyclic);
    ASSERT_TRUE(cyclic->topBar());
    // A level list whose counts disagree gets a level for every item, so it can be laid out.
    auto mismatched = templateFromXML(generatorWithPage(
        "m_pLeftBar=\"{L}\"", "<CBarDef OId=\"{L}\" Owner=\"" + P +
                                   "\" m_childItemsList=\"{V};\"/><CLevelListDef OId=\"{V}\" Owner=\"{L}\" "
                                   "m_childItemsList=\"{a};{b};\" m_childItemLevels_count=\"1\" m_childItemLevels_0=\"9\"/>"
                                   "<CLinkDef OId=\"{a}\" Owner=\"{V}\"/><CLinkDef OId=\"{b}\" Owner=\"{V}\"/>"));
    ASSERT_TRUE(mismatched);
    // Two items meet a single stored level of 9. The 9 is limited to 2 and the item without a
    // level gets 0, which gives {2, 0}.
    auto levels = std::dynamic_pointer_cast<QXLevelListDef>(mismatched->leftBar()->childItemAtIndex(0));
    ASSERT_TRUE(levels);
    EXPECT_EQ(levels->childItemLevels(), (std::vector<int>{2, 0}));
    EXPECT_NO_THROW(levels->autoPositionChildItems());
    // A reference to an object of the wrong class leaves the field empty.
    auto wrong = templateFromXML(generatorWithPage("m_pTopBar=\"{X}\"", "<CTextDef OId=\"{X}\" Owner=\"" + P + "\"/>"));
    // The template itself still loads; only the field whose reference has the wrong class stays
    // null.
    ASSERT_TRUE(wrong);
    EXPECT_FALSE(wrong->topBar());
}

TEST(TemplateFile, TemplateTypes) {
    auto pom = QXPageDefinitionGenerator::newTemplateManager();
    // Builds a generator from two short strings, one letter for each bar item: t is a text, g a
    // group, r a tree list, and another letter a level list. A null string means that the bar is
    // not created at all.
    auto make = [&](const char* left, const char* top, bool topHome) {
        auto generator = std::dynamic_pointer_cast<QXPageDefinitionGenerator>(
            pom->createObjectWithStorageLabel("CPageDefinitionGenerator", std::nullopt));
        auto page = generator->createNewPageDef();
        auto fill = [&](const std::shared_ptr<QXBarDef>& bar, const char* items) {
            for (const char* c = items; *c; ++c)
                bar->addChildItem(std::dynamic_pointer_cast<QXPageItemDef>(pom->createObjectWithStorageLabel(
                    *c == 't' ? "CTextDef" : *c == 'g' ? "CPageItemGroupDef" : *c == 'r' ? "CTreeListDef" : "CLevelListDef",
                    std::nullopt)));
        };
        if (left)
            fill(page->createNewLeftBarDef(), left);
        if (top) {
            auto bar = page->createNewTopBarDef();
            fill(bar, top);
            // Regular links are switched off so that topHome alone decides whether a group in the
            // top bar may carry links.
            bar->setBarCanHaveRegularLinks(false);
            bar->setBarCanHaveHomeLink(topHome);
        }
        return generator->determineTemplateType();
    };
    // The list in the left bar sets the base, 1 for a level list and 3 for a tree list, and a top
    // group that may carry links adds 1. So "tr" with "tg" gives 4, or 3 without the home link.
    // Without a list the type is 0, whatever the top bar holds.
    EXPECT_EQ(make("tg", "tg", true), 0);
    EXPECT_EQ(make("tr", "tg", true), 4);
    EXPECT_EQ(make("tr", "tg", false), 3); // the top group may carry no links
    EXPECT_EQ(make("tr", "t", true), 3);
    EXPECT_EQ(make("tl", nullptr, false), 1);
    EXPECT_EQ(make("tl", "tg", true), 2);
    EXPECT_EQ(make("t", "tg", true), 0);
}

TEST(PersistentObjects, RegistryIdsAndLabels) {
    auto pom = QXPageDefinitionGenerator::newTemplateManager();
    // The null id asks for a fresh one: 36 characters and two braces make 38.
    auto first = pom->createObjectWithStorageLabel("CTextDef", kID_NULL_OBJECT);
    EXPECT_EQ(first->objectId().size(), 38u);
    EXPECT_EQ(first->objectId().front(), '{');
    // The manager accepts a second object with an id already in use, but looking up the id keeps
    // giving the first.
    auto a = pom->createObjectWithStorageLabel("CTextDef", "{same}");
    auto b = pom->createObjectWithStorageLabel("CTextDef", "{same}");
    EXPECT_EQ(pom->getObjectById("{same}"), a);
    // Removing works once for an object, and it leaves the entries of other ids alone.
    EXPECT_TRUE(pom->removeObject(*first));
    EXPECT_FALSE(pom->removeObject(*first));
    EXPECT_EQ(pom->getObjectById("{same}"), a);
    // The lookup goes from class name to storage label and covers some classes only: QXTextDef has
    // no entry although "CTextDef" can be created.
    EXPECT_EQ(pom->storageLabelForClassName("QXHTMLPage"), "CPageDef");
    EXPECT_EQ(pom->storageLabelForClassName("QXTextDef"), std::nullopt);
    // A label without a class of its own gives a plain base object that remembers the label, not
    // null.
    auto unknown = pom->createObjectWithStorageLabel("CSomethingElse", std::nullopt);
    EXPECT_STREQ(unknown->className(), "QXPersistentObject");
    EXPECT_EQ(unknown->originalStorageLabel(), "CSomethingElse");
    EXPECT_FALSE(a->isDirty());
    // Setting the owner to null when there is none is no change, so the object stays clean; a real
    // new owner marks it dirty.
    a->setOwner(nullptr);
    EXPECT_FALSE(a->isDirty());
    a->setOwner(b);
    EXPECT_TRUE(a->isDirty());
}
