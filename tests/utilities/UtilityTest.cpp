#include "utilities/Utility.h"

#include "AssertionReason.h"

#include <gtest/gtest.h>

using platform::XMLElement;
using platform::XMLNode;

namespace {

std::string childNames(const XMLElement& element) {
    std::string names;
    for (const XMLNode& child : element.children())
        names += child.kind() == XMLNode::Kind::Element ? child.name() : "'" + child.stringValue() + "'";
    return names;
}

XMLElement abc() {
    return XMLElement::withXMLString("<r><A/><B/><C/></r>");
}

} // namespace

TEST(Utility, ReplaceChildAtIndexWithArray) {
    struct Case {
        size_t index;
        std::vector<std::string> inserted; // element names; "text:" makes a text node
        std::string expected;
    } cases[] = {
        {1, {"X", "Y"}, "AXYC"},
        {0, {"X"}, "XBC"},
        {2, {"X", "text:t"}, "ABX't'"},
        {1, {}, "AC"},
    };
    for (const Case& c : cases) {
        XMLElement element = abc();
        XMLNode removed = element.childAtIndex(c.index);
        std::vector<XMLNode> nodes;
        for (const std::string& name : c.inserted)
            nodes.push_back(name.rfind("text:", 0) == 0 ? XMLNode::text(name.substr(5)) : XMLElement(name));
        replaceChildAtIndexWithArray(element, c.index, nodes);
        EXPECT_EQ(childNames(element), c.expected) << c.index;
        EXPECT_FALSE(removed.parent()); // the replaced child is detached, and its handle still valid
    }
}

TEST(Utility, ReplaceChildAtIndexWithArrayRefusesBadArgumentsWithoutChanging) {
    XMLElement element = abc();
    EXPECT_EQ(assertionReason([&] { replaceChildAtIndexWithArray(element, 3, {XMLElement("X")}); }),
              "Invalid parameter not satisfying: index < element.childCount()");
    XMLElement other = abc();
    EXPECT_EQ(assertionReason([&] {
                  replaceChildAtIndexWithArray(element, 0, {XMLElement("X"), other.childAtIndex(0)});
              }),
              "Invalid parameter not satisfying: standalone");
    EXPECT_EQ(childNames(element), "ABC");
    EXPECT_EQ(childNames(other), "ABC");
}
