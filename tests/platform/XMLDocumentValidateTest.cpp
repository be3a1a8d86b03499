#include "platform/xml/XMLDocument.h"

#include "platform/xml/XMLElement.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using platform::Error;
using platform::XMLDocument;

namespace {

const char* const SchemaHead = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">";

void write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

struct ValidateTest : ::testing::Test {
    testsupport::TemporaryFolder folder;
    std::filesystem::path schemas = folder.path() / "schemas";

    ValidateTest() {
        write(schemas / "types.xsd", std::string(SchemaHead) +
                                         "<xs:simpleType name=\"flag\"><xs:restriction base=\"xs:string\">"
                                         "<xs:enumeration value=\"1\"/><xs:enumeration value=\"0\"/>"
                                         "</xs:restriction></xs:simpleType></xs:schema>");
        write(schemas / "doc.xsd", std::string(SchemaHead) +
                                       "<xs:include schemaLocation=\"types.xsd\"/>"
                                       "<xs:element name=\"doc\"><xs:complexType><xs:sequence>"
                                       "<xs:element name=\"item\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>"
                                       "</xs:sequence><xs:attribute name=\"packed\" type=\"flag\"/>"
                                       "<xs:anyAttribute namespace=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                       "processContents=\"skip\"/></xs:complexType></xs:element></xs:schema>");
    }

    bool validate(const std::string& xml, const std::filesystem::path& schema, Error* error) {
        XMLDocument document = XMLDocument::withXMLString(xml);
        EXPECT_TRUE(document);
        return document.validate(schema.string(), error);
    }
};

} // namespace

TEST_F(ValidateTest, AcceptsValidAndReportsTheFirstProblem) {
    Error error;
    EXPECT_TRUE(validate("<doc packed=\"1\"><item/><item/></doc>", schemas / "doc.xsd", &error))
        << error.localizedDescription();
    EXPECT_FALSE(validate("<doc packed=\"yes\"><other/></doc>", schemas / "doc.xsd", &error));
    EXPECT_EQ(error.description, "The XML document is not valid.");
    EXPECT_NE(error.failureReason.find("packed"), std::string::npos) << error.failureReason;
}

TEST_F(ValidateTest, DocumentsThatUseEntitiesAreRefusedUnvalidated) {
    const struct {
        const char* kind;
        const char* xml;
        bool usesEntities;
        bool tidy = false;
    } cases[] = {
        {"plain", "<doc packed=\"1\"><item/></doc>", false},
        {"character references only", "<doc packed=\"&#49;\"><item>&amp;&lt;</item></doc>", false},
        {"external entity", "<!DOCTYPE doc [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><doc><item>&e;</item></doc>", true},
        {"internal entity declared, unused", "<!DOCTYPE doc [<!ENTITY e \"x\">]><doc/>", true},
        {"reference in an attribute", "<!DOCTYPE doc [<!ENTITY e \"1\">]><doc packed=\"&e;\"/>", true},
        {"undeclared, with an external subset", "<!DOCTYPE doc SYSTEM \"doc.dtd\"><doc><item>&e;</item></doc>", true},
        {"undeclared, repaired without a document type", "<doc packed=\"&f;\"><item>&e;</item></doc>", false, true},
    };
    for (const auto& c : cases) {
        XMLDocument document = XMLDocument::withXMLString(c.xml, c.tidy ? platform::XMLDocumentTidyXML : 0u);
        ASSERT_TRUE(document) << c.kind;
        EXPECT_EQ(document.usesEntities(), c.usesEntities) << c.kind;
        testing::internal::CaptureStderr();
        Error error;
        const bool valid = document.validate((schemas / "doc.xsd").string(), &error);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.kind;
        if (c.usesEntities) {
            EXPECT_FALSE(valid) << c.kind;
            EXPECT_NE(error.failureReason.find("entities"), std::string::npos) << c.kind << ": " << error.failureReason;
        }
    }
}

TEST_F(ValidateTest, NeverFollowsTheDocumentsOwnSchemaHints) {
    write(folder.path() / "loose.xsd", std::string(SchemaHead) + "<xs:element name=\"doc\"/></xs:schema>");
    Error error;
    const std::string hinted = "<doc xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                               "xsi:noNamespaceSchemaLocation=\"" +
                               (folder.path() / "loose.xsd").string() + "\"><other/></doc>";
    EXPECT_FALSE(validate(hinted, schemas / "doc.xsd", &error));
}

TEST_F(ValidateTest, ReadsSchemaFilesOnlyFromTheSchemasFolder) {
    write(folder.path() / "outside.xsd", std::string(SchemaHead) + "<xs:element name=\"doc\"/></xs:schema>");
    const std::pair<const char*, std::string> cases[] = {
        {"parent folder", "../outside.xsd"},
        {"absolute", (folder.path() / "outside.xsd").string()},
        {"network", "http://192.0.2.1/outside.xsd"},
    };
    for (const auto& [name, location] : cases) {
        write(schemas / "climbing.xsd",
              std::string(SchemaHead) + "<xs:include schemaLocation=\"" + location + "\"/></xs:schema>");
        Error error;
        EXPECT_FALSE(validate("<doc/>", schemas / "climbing.xsd", &error)) << name;
        EXPECT_EQ(error.description, "The schema cannot be read.") << name;
    }
    Error error;
    EXPECT_FALSE(validate("<doc/>", schemas / "missing.xsd", &error));
}
