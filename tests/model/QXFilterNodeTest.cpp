#include "model/QXFilterNode.h"
#include "model/QXBranchNode.h"
#include "model/QXFilterSetNode.h"

#include "model/ModelTestSupport.h"
#include "model/PackageTestSupport.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

using namespace packagetest;

namespace {

// A branch as filters see it.
class FilterBranch : public QXNode {
public:
    QXFilterBranchValues values;
    bool isBranch() const override { return true; }
};

struct FilterTest : ::testing::Test {
    FilterTest() {
        m_defaultReader =
            QXFilterNode::setBranchValuesReader([](const QXNode& node) -> std::optional<QXFilterBranchValues> {
                if (auto* branch = dynamic_cast<const FilterBranch*>(&node))
                    return branch->values;
                return std::nullopt;
            });
    }
    ~FilterTest() override {
        QXFilterNode::setBranchValuesReader(std::move(m_defaultReader));
        platform::RunLoop::main().runUntilIdle();
    }
    QXFilterNode::BranchValuesReader m_defaultReader;
};

std::shared_ptr<QXFilterNode> filter(int32_t type, int32_t op, QXFilterValue value = {},
                                     std::optional<std::string> name = std::nullopt) {
    auto node = QXFilterNode::withTypeOp(type, 0);
    node->setOp(op);
    node->setValue(value);
    node->setName(name);
    return node;
}

std::shared_ptr<FilterBranch> branch(const std::string& title, std::optional<HSDateTime> begin = std::nullopt,
                                     std::vector<std::string> icons = {}) {
    auto node = std::make_shared<FilterBranch>();
    node->values.title = title;
    node->values.beginDate = begin;
    node->values.icons = std::move(icons);
    return node;
}

HSDateTime date(const std::string& text) {
    return *HSDateTime::dateWithString(text);
}

} // namespace

TEST_F(FilterTest, MatchesByTypeAndOperator) {
    using T = QXFilterNode;
    auto titled = branch("Project Plan", date("Y2026/3/14"), {"flag", "star"});
    auto untitled = branch("");
    auto other = std::make_shared<TestOwnerNode>();
    struct Case {
        const char* name;
        std::shared_ptr<QXFilterNode> filter;
        bool titled, untitled, other;
    };
    const Case cases[] = {
        {"contains", filter(T::QXFilterBranchTitleType, 0, std::string("PLAN")), true, false, false},
        {"begins", filter(T::QXFilterBranchTitleType, 1, std::string("proj")), true, false, false},
        {"ends", filter(T::QXFilterBranchTitleType, 2, std::string("plan")), true, false, false},
        {"longer pattern", filter(T::QXFilterBranchTitleType, 2, std::string("A Project Plan")), false, false, false},
        {"equals", filter(T::QXFilterBranchTitleType, 3, std::string("project plan")), true, false, false},
        {"after",
         QXFilterNode::withParentXMLElement(
             nullptr, platform::XMLElement::withXMLString("<filter type=\"1\" op=\"4\" value=\"apple\"/>")),
         true, false, false},
        {"not contains", filter(T::QXFilterBranchTitleType, 100, std::string("plan")), false, true, true},
        {"empty pattern", filter(T::QXFilterBranchTitleType, 0, std::string()), true, true, true},
        {"note", filter(T::QXFilterBranchNoteType, 0, std::string("x")), false, false, false},
        {"same date", filter(T::QXFilterBranchBeginDateType, 3, date("Y2026/3/14")), true, false, false},
        {"later", filter(T::QXFilterBranchBeginDateType, 4, date("Y2026/1/1")), true, false, false},
        {"not later", filter(T::QXFilterBranchBeginDateType, 104, date("Y2027/1/1")), true, false, false},
        {"end date unset", filter(T::QXFilterBranchEndDateType, 5, date("Y2027/1/1")), false, false, false},
        {"all icons", filter(T::QXFilterBranchIconsType, 0, QXFilterIconNames{"star", "flag"}), true, false, false},
        {"icons equal", filter(T::QXFilterBranchIconsType, 3, QXFilterIconNames{"star", "flag"}), false, false, false},
        {"not all icons", filter(T::QXFilterBranchIconsType, 100, QXFilterIconNames{"moon"}), true, false, false},
        {"no icons listed", filter(T::QXFilterBranchIconsType, 100, QXFilterIconNames{}), true, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.filter->matchesNode(titled.get()), c.titled) << c.name;
        EXPECT_EQ(c.filter->matchesNode(untitled.get()), c.untitled) << c.name;
        EXPECT_EQ(c.filter->matchesNode(other.get()), c.other) << c.name;
    }

    auto any = filter(T::QXFilterAggregateType, 0, {}, "any");
    any->addFilter(filter(T::QXFilterBranchTitleType, 0, std::string("plan")));
    any->addFilter(filter(T::QXFilterBranchIconsType, 0, QXFilterIconNames{"moon"}));
    EXPECT_TRUE(any->matchesNode(titled.get()));
    EXPECT_FALSE(any->matchesNode(untitled.get()));
    EXPECT_TRUE(any->matchesNode(nullptr));
    any->setOp(1);
    EXPECT_FALSE(any->matchesNode(titled.get()));
    any->setOp(2);
    EXPECT_TRUE(any->matchesNode(untitled.get()));

    auto lonelyGroup = filter(T::QXFilterAggregateType, 0);
    lonelyGroup->addFilter(filter(T::QXFilterBranchTitleType, 0));
    EXPECT_TRUE(lonelyGroup->isEmpty());
    EXPECT_TRUE(lonelyGroup->matchesNode(untitled.get()));
}

TEST_F(FilterTest, OperatorsAreClampedToTheType) {
    using T = QXFilterNode;
    struct Case {
        int32_t type, op, stored;
    };
    for (const Case& c : {Case{T::QXFilterBranchBeginDateType, 7, 5}, Case{T::QXFilterBranchEndDateType, 0, 4},
                          Case{T::QXFilterBranchBeginDateType, 101, 103}, Case{T::QXFilterAggregateType, 101, 1},
                          Case{T::QXFilterAggregateType, 5, 2}, Case{T::QXFilterBranchTitleType, 105, 103},
                          Case{T::QXFilterBranchIconsType, 2, 2}, Case{9, 42, 42}}) {
        auto node = QXFilterNode::withTypeOp(c.type, -1);
        node->setOp(c.op);
        EXPECT_EQ(node->op(), c.stored) << c.type << " " << c.op;
    }
}

TEST_F(FilterTest, ChangingTheTypeConvertsTheValueAndUndoesInOneGroup) {
    auto document = std::make_shared<QXDocumentNode>();
    auto undo = std::make_shared<platform::UndoManager>();
    document->setUndoManager(undo);
    auto set = document->filterSet();
    auto node = filter(QXFilterNode::QXFilterBranchTitleType, 102, std::string("Y2026/5/1"), "dated");
    set->addFilter(node);
    platform::RunLoop::main().runUntilIdle();

    node->setType(QXFilterNode::QXFilterBranchBeginDateType);
    EXPECT_EQ(node->op(), 103);
    ASSERT_TRUE(std::holds_alternative<HSDateTime>(node->value()));
    EXPECT_EQ(QXFilterNode::textOfValue(node->value()), "Y2026/5/1");
    EXPECT_EQ(undo->undoActionName(), "Filter");
    platform::RunLoop::main().runUntilIdle();
    undo->undo();
    EXPECT_EQ(node->type(), QXFilterNode::QXFilterBranchTitleType);
    EXPECT_EQ(node->op(), 102);
    EXPECT_EQ(node->value(), QXFilterValue(std::string("Y2026/5/1")));

    auto words = filter(QXFilterNode::QXFilterBranchTitleType, 0, std::string("not a date"));
    words->setType(QXFilterNode::QXFilterBranchEndDateType);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(words->value()));
    set->removeFilter(node);
    EXPECT_EQ(node->parentNode(), nullptr);
}

TEST_F(FilterTest, UnnamedGroupTakesItsFirstSubfiltersValueAsName) {
    auto group = filter(QXFilterNode::QXFilterAggregateType, 0);
    auto icons = filter(QXFilterNode::QXFilterBranchIconsType, 0);
    group->addFilter(icons);
    EXPECT_FALSE(group->name());
    icons->addIconName("flag");
    icons->addIconName("star");
    icons->addIconName("flag");
    EXPECT_EQ(group->name(), "flag");
    icons->removeIconName("flag");
    EXPECT_EQ(icons->iconNames(), QXFilterIconNames{"star"});
    EXPECT_EQ(group->filterForName("flag"), nullptr);
    EXPECT_THROW(icons->addFilter(group), platform::InternalInconsistencyException);
    EXPECT_THROW(group->addIconName("x"), platform::InternalInconsistencyException);
    EXPECT_EQ(icons->parentFilter(), group.get());
}

TEST_F(FilterTest, ReadsAndWritesTheFiltersPart) {
    auto set = QXFilterSetNode::filterSetFromData(platform::Data(fixture("model/document.filters.xml")));
    ASSERT_TRUE(set);
    auto filters = set->filters();
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[0]->filters().size(), 4u);
    EXPECT_EQ(filters[0]->filters()[1]->name(), "unnamed");
    EXPECT_EQ(filters[0]->filters()[2]->iconNames(), (QXFilterIconNames{"flag-red", "priority-1"}));
    EXPECT_TRUE(std::holds_alternative<HSDateTime>(filters[0]->filters()[3]->filters()[1]->value()));
    EXPECT_EQ(filters[0]->filters()[3]->filters()[1]->parentFilter(), filters[0]->filters()[3].get());
    EXPECT_FALSE(filters[2]->isEmpty()); // "unnamed", without a value

    platform::XMLDocument written = set->XMLDocument();
    auto root = written.rootElement();
    EXPECT_EQ(root.name(), "filters");
    EXPECT_EQ(*root.attributeValue("version"), "1");
    EXPECT_EQ(*root.attributeValue("revision"), "1");
    EXPECT_EQ(*root.attributeValue("xsi:noNamespaceSchemaLocation"), "filters.xsd");
    EXPECT_EQ(root.childElements()[0].childElements()[2].XMLString(),
              "<filter uid=\"{F1170000-0000-4000-8000-000000000004}\" name=\"flag-red,priority-1\" type=\"5\" op=\"0\" "
              "value=\"flag-red,priority-1\"/>");
    platform::Error error;
    EXPECT_TRUE(written.validate(platform::Bundle::main().pathForResource("filters", "xsd", "XMLSchema"), &error))
        << error.localizedDescription();

    auto reread = QXFilterSetNode::filterSetFromData(written.XMLData());
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->XMLDocument().XMLString(), written.XMLString());
    EXPECT_FALSE(QXFilterSetNode::filterSetFromData(platform::Data()));
    EXPECT_FALSE(QXFilterSetNode::filterSetFromData(platform::Data(std::string("no xml"))));
}

TEST_F(FilterTest, DocumentReadsItsSetOnFirstUseAndWritesItOnlyOnceMade) {
    auto untouched = open(package({{"contents.xml", EmptyContents}}));
    EXPECT_EQ(entry(save(*untouched), "document.filters.xml"), "<none>");

    auto document = open(
        package({{"contents.xml", EmptyContents}, {"document.filters.xml", fixture("model/document.filters.xml")}}));
    auto set = document->filterSet();
    ASSERT_EQ(set->filters().size(), 3u);
    EXPECT_EQ(set->parentNode(), document.get());
    EXPECT_EQ(set->filters()[0]->documentNode(), document.get());
    set->removeFilter(set->filters()[2]);
    auto saved = QXFilterSetNode::filterSetFromData(platform::Data(entry(save(*document), "document.filters.xml")));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->filters().size(), 2u);

    auto broken = open(package({{"contents.xml", EmptyContents},
                                {"document.filters.xml", "<filters><filter type=\"0\"><x/></filter></filters>"}}));
    EXPECT_TRUE(broken->filterSet());
}

// Without any set-up, filters read the branches of a document.
TEST(QXFilterNodeBranches, MatchBranchesOfAnOpenedDocument) {
    auto document = open(package({{"contents.xml", fixture("model/contents.xml")}}));
    ASSERT_TRUE(document);
    auto set = document->filterSet();
    ASSERT_TRUE(set);
    struct Case {
        std::shared_ptr<QXFilterNode> filter;
        std::vector<std::string> titles;
    };
    auto dated = [](const std::string& text) { return *HSDateTime::dateWithString(text); };
    const std::vector<Case> cases = {
        {filter(QXFilterNode::QXFilterBranchTitleType, 0, std::string("HIDDEN")), {"Hidden from export"}},
        {filter(QXFilterNode::QXFilterBranchTitleType, 1, std::string("second map")),
         {"Second map, titled by attribute"}},
        {filter(QXFilterNode::QXFilterBranchNoteType, 0, std::string("two lines")), {"Welcome  to\nthe map"}},
        {filter(QXFilterNode::QXFilterBranchIconsType, 0, QXFilterIconNames{"flag-red"}), {"History"}},
        {filter(QXFilterNode::QXFilterBranchIconsType, 100, QXFilterIconNames{"flag-red"}), {"Welcome  to\nthe map"}},
        {filter(QXFilterNode::QXFilterBranchBeginDateType, 3, dated("Y2026/3/14")), {"Welcome  to\nthe map"}},
        {filter(QXFilterNode::QXFilterBranchBeginDateType, 5, dated("Y1")), {"History"}},
        // The second end date counts where there is one.
        {filter(QXFilterNode::QXFilterBranchEndDateType, 3, dated("H5")), {"Hidden from export"}},
    };
    auto matches = [&document](const QXFilterNode& filter) {
        std::vector<std::string> titles;
        for (const auto& branch : document->allBranches())
            if (filter.matchesNode(branch.get()))
                titles.push_back(branch->storedTitle());
        return titles;
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        set->addFilter(cases[i].filter);
        EXPECT_EQ(matches(*cases[i].filter), cases[i].titles) << "case " << i;
    }

    // A group of the set combines its tests; a node that is no branch never passes a test.
    auto group = filter(QXFilterNode::QXFilterAggregateType, 1);
    group->addFilter(filter(QXFilterNode::QXFilterBranchTitleType, 0, std::string("o")));
    group->addFilter(filter(QXFilterNode::QXFilterBranchIconsType, 0, QXFilterIconNames{"flag-red"}));
    set->addFilter(group);
    EXPECT_EQ(matches(*group), std::vector<std::string>{"History"});
    EXPECT_FALSE(cases[0].filter->matchesNode(document.get()));
    EXPECT_EQ(set->filters().size(), cases.size() + 1);
}
