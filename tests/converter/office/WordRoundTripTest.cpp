#include "WordTestSupport.h"

#include <algorithm>

using namespace wordtest;

namespace {

// What a map holds, read from a native package the same way for the original and the round trip.
struct Node {
    std::string title, comment, note, start, end, picture;
    int level = 0, percent = 0, priority = 500;
    std::vector<std::string> resources, connections, floatingComments, floatingPictures;
    std::vector<Node> children;
};

std::string trimmed(std::string value) {
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
        value.pop_back();
    size_t start = value.find_first_not_of(" \n\r\t");
    return start == std::string::npos ? "" : value.substr(start);
}

std::string childTitle(XMLElement* element) {
    XMLElement* title = element ? element->firstElementForName("title") : nullptr;
    return title ? text(title->stringValue()) : text(element ? element->stringValueForAttributeName("title") : nullptr);
}

class MapReader {
public:
    explicit MapReader(const std::string& package) : _package(package) {
        _contents = part(package, "contents.xml");
        XMLElement* root = _contents->rootElement();
        CLArray* resources = root->elementsForName("taskresource");
        for (size_t i = 0; i < resources->count(); ++i) {
            auto* resource = static_cast<XMLElement*>(resources->objectAtIndex(i));
            _resourceNames[text(resource->stringValueForAttributeName("uid"))] =
                text(resource->stringValueForAttributeName("name"));
        }
        index(root);
    }

    std::vector<Node> roots() {
        std::vector<Node> result;
        CLArray* branches = _contents->rootElement()->elementsForName("branch");
        for (size_t i = 0; i < branches->count(); ++i)
            result.push_back(read(static_cast<XMLElement*>(branches->objectAtIndex(i))));
        return result;
    }

private:
    void index(XMLElement* element) {
        CLArray* branches = element->elementsForName("branch");
        for (size_t i = 0; i < branches->count(); ++i) {
            auto* branch = static_cast<XMLElement*>(branches->objectAtIndex(i));
            _titles[text(branch->stringValueForAttributeName("uid"))] = childTitle(branch);
            index(branch);
        }
    }

    std::string fileBytes(const std::string& target) {
        CLData* data = target.starts_with("local:") ? bytes(_package, target.substr(6)) : nullptr;
        return data ? std::string(static_cast<const char*>(data->bytes()), data->length()) : "";
    }

    // Floating items of the root joined to the branch.
    std::vector<std::string> floating(const char* name, const std::string& uid, bool picture) {
        std::vector<std::string> result;
        CLArray* items = _contents->rootElement()->elementsForName(name);
        for (size_t i = 0; i < items->count(); ++i) {
            auto* item = static_cast<XMLElement*>(items->objectAtIndex(i));
            XMLElement* connection = item->firstElementForName("connection");
            if (connection && text(connection->stringValueForAttributeName("target")) == "branch:" + uid)
                result.push_back(picture ? fileBytes(text(item->stringValueForAttributeName("target")))
                                         : childTitle(item));
        }
        return result;
    }

    Node read(XMLElement* branch) {
        Node node;
        auto attribute = [&](const char* name) { return text(branch->stringValueForAttributeName(name)); };
        std::string uid = attribute("uid");
        node.title = childTitle(branch);
        node.level = std::atoi(attribute("level").c_str());
        node.start = attribute("start");
        node.end = attribute("end");
        node.percent = std::atoi(attribute("percentcomplete").c_str());
        node.priority = attribute("priority").empty() ? 500 : std::atoi(attribute("priority").c_str());
        node.comment = childTitle(branch->firstElementForName("comment"));
        if (XMLElement* note = branch->firstElementForName("note")) {
            CLData* rtf = bytes(_package, text(note->stringValueForAttributeName("target")).substr(6));
            node.note = trimmed(text(rtf ? CLRTFUtility::stringFromRTFData(rtf) : nullptr));
        }
        if (XMLElement* picture = branch->firstElementForName("picture"))
            node.picture = fileBytes(text(picture->stringValueForAttributeName("target")));
        CLArray* resources = branch->elementsForName("taskresource");
        for (size_t i = 0; i < resources->count(); ++i) {
            std::string id =
                text(static_cast<XMLElement*>(resources->objectAtIndex(i))->stringValueForAttributeName("target"))
                    .substr(9);
            node.resources.push_back(_resourceNames.count(id) && !_resourceNames[id].empty() ? _resourceNames[id] : id);
        }
        CLArray* connections = branch->elementsForName("connection");
        for (size_t i = 0; i < connections->count(); ++i) {
            std::string target =
                text(static_cast<XMLElement*>(connections->objectAtIndex(i))->stringValueForAttributeName("target"));
            node.connections.push_back(_titles[target.substr(7)]);
        }
        node.floatingComments = floating("comment", uid, false);
        node.floatingPictures = floating("picture", uid, true);
        CLArray* children = branch->elementsForName("branch");
        for (size_t i = 0; i < children->count(); ++i)
            node.children.push_back(read(static_cast<XMLElement*>(children->objectAtIndex(i))));
        return node;
    }

    std::string _package;
    XMLDocument* _contents = nullptr;
    std::map<std::string, std::string> _resourceNames, _titles;
};

void expectSame(const Node& original, const Node& back, const std::string& where) {
    SCOPED_TRACE(where + " / " + original.title);
    EXPECT_EQ(original.title, back.title);
    EXPECT_EQ(original.level, back.level);
    EXPECT_EQ(original.comment, back.comment);
    EXPECT_EQ(original.note, back.note);
    EXPECT_EQ(original.start, back.start);
    EXPECT_EQ(original.end, back.end);
    EXPECT_EQ(original.percent, back.percent);
    EXPECT_EQ(original.priority, back.priority);
    EXPECT_EQ(original.resources, back.resources);
    EXPECT_EQ(original.picture, back.picture);
    EXPECT_EQ(original.connections, back.connections);
    EXPECT_EQ(original.floatingComments, back.floatingComments);
    EXPECT_EQ(original.floatingPictures, back.floatingPictures);
    ASSERT_EQ(original.children.size(), back.children.size());
    for (size_t i = 0; i < original.children.size(); ++i)
        expectSame(original.children[i], back.children[i], where + "/" + std::to_string(i));
}

class WordRoundTripTest : public CoreTest {
protected:
    testsupport::TemporaryFolder folder;
};

TEST_F(WordRoundTripTest, ExportThenImportRestoresEveryKindOfContent) {
    const std::string docx = folder.file("map.docx"), back = folder.file("back.zvd");
    JobResult exported = convert(wordFixture("fixture.zvd"), docx, AllContent);
    ASSERT_EQ(exported.result, 0) << exported.error;
    JobResult imported = convert(docx, back);
    ASSERT_EQ(imported.result, 0) << imported.error;

    std::vector<Node> original = MapReader(wordFixture("fixture.zvd")).roots();
    std::vector<Node> restored = MapReader(back).roots();
    ASSERT_EQ(original.size(), 1u);
    ASSERT_EQ(restored.size(), 1u);
    expectSame(original[0], restored[0], "root");
    // The fixture does hold each kind, so equality above means each came back.
    EXPECT_EQ(original[0].children[0].note, "First note line.\nSecond line.");
    EXPECT_EQ(original[0].children[0].resources, (std::vector<std::string>{"r1", "Ann"}));
    EXPECT_FALSE(original[0].children[0].picture.empty());
    EXPECT_EQ(original[0].children[1].connections, (std::vector<std::string>{"Alpha one"}));
    EXPECT_EQ(original[0].children[1].floatingComments, (std::vector<std::string>{"Floating note"}));
    EXPECT_EQ(original[0].children[1].floatingPictures.size(), 1u);
    EXPECT_EQ(text(part(back, "contents.xml")
                       ->rootElement()
                       ->firstElementForName("timescale")
                       ->stringValueForAttributeName("type")),
              "taskmanagement");
}

TEST_F(WordRoundTripTest, LongBookmarkNamesStayWithinWordsLimitAndReadBack) {
    // A resource name longer than a Word bookmark name may be.
    const std::string source = folder.file("long.zvd");
    std::string name = "A resource whose name is far longer than forty characters";
    writeTree(source, {{"contents.xml",
                        "<document uid=\"{1}\"><timescale type=\"taskmanagement\"/><branch uid=\"{R}\" level=\"0\">"
                        "<title>Root</title><branch uid=\"{C}\" level=\"1\"><title>Child</title>"
                        "<taskresource target=\"resource:x\"/></branch></branch>"
                        "<taskresource uid=\"x\" name=\"" +
                            name + "\"/></document>"}});
    const std::string docx = folder.file("long.docx"), back = folder.file("long-back.zvd");
    ASSERT_EQ(convert(source, docx, {{"msword-branch-resources", 1}}).result, 0);
    for (const std::string& bookmark : xpath(part(docx, "word/document.xml"), "//w:bookmarkStart/@w:name"))
        EXPECT_LE(bookmark.size(), 40u) << bookmark;
    ASSERT_EQ(convert(docx, back).result, 0);
    std::vector<Node> restored = MapReader(back).roots();
    ASSERT_EQ(restored.at(0).children.size(), 1u);
    EXPECT_EQ(restored[0].children[0].resources, (std::vector<std::string>{name}));
}

} // namespace
