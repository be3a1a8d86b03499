#include "converter/office/OfficeXMLSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(OfficeXMLSupport, TargetsOutsideThePackage) {
    struct Case {
        const char* target;
        bool outside;
    };
    const Case cases[] = {
        {"media/image1.png", false},   {"/word/media/image1.png", false},  {"../customXml/item1.xml", false},
        {"../../secret.png", true},    {"/../secret.png", true},           {"file:///etc/passwd", true},
        {"C:\\pictures\\a.png", true}, {"\\\\server\\share\\a.png", true}, {"", true},
        {"media/../../../x", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(office::leavesPackage(c.target), c.outside) << c.target;
    EXPECT_EQ(office::resolvePartPath("/word", "media/a.png"), "word/media/a.png");
    EXPECT_EQ(office::resolvePartPath("/word", "/html/n.html"), "html/n.html");
    EXPECT_EQ(office::resolvePartPath("customXml/", "../customXml/itemProps1.xml"), "customXml/itemProps1.xml");
}

TEST(OfficeXMLSupport, FileNamesStayInTheirFolder) {
    const std::pair<const char*, const char*> cases[] = {{"picture.png", "picture.png"},
                                                         {"../../evil.png", "evil.png"},
                                                         {"dir\\sub\\x.png", "x.png"},
                                                         {"..", "unnamed"},
                                                         {"", "unnamed"},
                                                         {"a:b.png", "ab.png"},
                                                         {"line\nbreak.png", "linebreak.png"}};
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(office::safeFileName(name, "unnamed"), safe) << name;
}

TEST(OfficeXMLSupport, PercentEscapes) {
    EXPECT_EQ(office::percentDecoded("a%20b%C3%A9"), "a b\xC3\xA9");
    EXPECT_EQ(office::percentDecoded("100%"), "100%");
    EXPECT_EQ(office::percentDecoded("%zz%2"), "%zz%2");
}

} // namespace
