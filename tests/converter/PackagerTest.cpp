/*
 * Checks the packager base class and the registry that finds a packager by format name. The static
 * registrations add test formats before any test runs, and the registry test looks them up next to
 * the native ones. The other tests mostly build a packager over a small in-memory zip, ask it for
 * parsed parts and commit them. They also cover the URI helpers, reference types that depend on
 * the job's resources, and loading a native package from a path.
 */
#include "ConverterTestSupport.h"

#include "converter/QXDPackager.h"
#include "converter/QXPackager.h"
#include "core/CLData.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableString.h"
#include "core/CLZipFileWrapper.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

// A factory that yields no object, used to show that the registry checks what a factory returns.
QXPackager* makeNothing() {
    return nullptr;
}

// Names that sort around the native ones.
const QXPackagerRegistration registration({"DOCXTEST", "application/test", "ZV3TEST"}, &QXPackager::alloc);
// Registering does not call the factory, so this entry is accepted; only a lookup of BROKEN
// raises.
const QXPackagerRegistration broken({"BROKEN"}, &makeNothing);

// The job exists only so that packagers can be created; apart from the reference type test, no
// test prepares it.
class PackagerTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        job = QXConverter::alloc()->init()->autorelease();
    }
    // A packager over a zip package holding the given parts.
    QXPackager* packagerWith(std::initializer_list<std::pair<const char*, const char*>> parts) {
        // Starts from an empty directory wrapper, so the package holds only the given parts. An
        // empty text makes a part that exists but has no bytes, which the cache treats differently
        // from an absent one.
        auto* package = static_cast<CLZipFileWrapper*>(
            CLZipFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr)->autorelease());
        for (const auto& [name, text] : parts)
            package->addRegularFileWithContentsPreferredFilename(CLData::dataWithBytesLength(text, std::strlen(text)),
                                                                 name);
        package->setPreferredFilename("package.zvd");
        // Uses the base class directly and not the registry, so that no native subclass changes
        // the behaviour. The file name set above is the one quoted in load errors.
        QXPackager* packager = QXPackager::alloc()->initWithFormatConverter("ZVD", job)->autorelease();
        packager->setFileWrapper(package);
        return packager;
    }
    // Reads the bytes stored in the package and not the parsed document, so an edit shows here
    // only after a commit. "(none)" stands for a part that is absent or has no contents.
    static std::string contents(QXPackager* packager, const char* path) {
        CLFileWrapper* file = packager->fileWrapper()->lookupFileWrapperAtPath(path);
        CLData* data = file ? file->regularFileContents() : nullptr;
        return data ? std::string(static_cast<const char*>(data->bytes()), data->length()) : "(none)";
    }
    QXConverter* job = nullptr;
};

} // namespace

TEST_F(PackagerTest, RegistryLooksUpExactNames) {
    // The native format is registered under a short name and a MIME type, and both lead to the
    // same packager class.
    EXPECT_NE(dynamic_cast<QXDPackager*>(QXPackager::packagerWithFormatConverter("ZVD", job)), nullptr);
    EXPECT_NE(dynamic_cast<QXDPackager*>(QXPackager::packagerWithFormatConverter("application/plexmoramac", job)),
              nullptr);
    EXPECT_STREQ(QXPackager::packagerWithFormatConverter("QXD", job)->fileFormat()->UTF8String(), "QXD");
    // Names must match exactly, including case: "zvd" is unknown although "ZVD" is registered.
    EXPECT_EQ(raisedText([&] { QXPackager::packagerWithFormatConverter("zvd", job); }),
              "ConverterException: packager has not been registered for format zvd");
    EXPECT_EQ(raisedText([&] { QXPackager::packagerWithFormatConverter("", job); }), invalidArgument("format"));
    EXPECT_EQ(raisedText([&] { QXPackager::packagerWithFormatConverter("ZVD", nullptr); }),
              invalidArgument("converter"));
    EXPECT_EQ(raisedText([&] { QXPackager::packagerWithFormatConverter("BROKEN", job); }), invalidArgument("packager"));
    // A name can be registered only once; a second factory is refused and does not replace the
    // first.
    EXPECT_EQ(raisedText([&] { QXPackager::registerFormatFactoryFunc("ZVD", &QXPackager::alloc); }),
              "ConverterException: packager has already been registered for format ZVD");
    EXPECT_EQ(raisedText([&] { QXPackager::registerFormatFactoryFunc("X", nullptr); }), invalidArgument("func"));

    // Byte order: upper case before lower case, a prefix before its extensions.
    std::vector<std::string> names = texts(QXPackager::availableFormats());
    // Gives the position of a name in the list, or the list's size if it is absent, so an absent
    // name on the left of a comparison below fails it.
    auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_LT(at("DOCXTEST"), at("application/test"));
    // The names first differ at the third character, and "3" (0x33) sorts before "D" (0x44).
    EXPECT_LT(at("ZV3TEST"), at("ZVD"));
    EXPECT_LT(at("QXD"), at("ZVD"));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST_F(PackagerTest, ThePartCache) {
    QXPackager* packager = packagerWith({{"a.xml", "<a>1</a>"}, {"empty.xml", ""}, {"bad.xml", "<a>"}});
    // A missing part without default contents: nothing, and nothing made.
    EXPECT_EQ(packager->documentAtPath("new.xml"), nullptr);
    // Looking up an absent part must not leave an empty entry behind in the package.
    EXPECT_EQ(contents(packager, "new.xml"), "(none)");
    // With default contents the part is made and parsed from them.
    CLData* fallback = CLData::dataWithBytesLength("<d/>", 4);
    XMLDocument* made = packager->documentAtPathDefaultContents("sub/new.xml", fallback);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->rootElement()->name()->UTF8String(), "d");
    // The part is cached by now, so the same document comes back even without default contents.
    EXPECT_EQ(packager->documentAtPathDefaultContents("sub/new.xml", nullptr), made);
    // An empty part is parsed from the default contents.
    EXPECT_STREQ(packager->documentAtPathDefaultContents("empty.xml", fallback)->rootElement()->name()->UTF8String(),
                 "d");
    XMLDocument* a = packager->documentAtPath("a.xml");
    EXPECT_STREQ(packager->pathForDocument(a)->UTF8String(), "a.xml");
    // Only the start of the message is compared, because text from the XML parser follows the line
    // break.
    EXPECT_EQ(raisedText([&] {
                  packager->documentAtPath("bad.xml");
              }).rfind("ConverterException: Failed to load XML from package.zvd/bad.xml\n", 0),
              0u);
    EXPECT_EQ(raisedText([&] { packager->documentAtPath(""); }), invalidArgument("filepath"));

    // The value comes first and the name second, so this writes changed="x". The edit stays in the
    // cached document until the commit.
    a->rootElement()->setStringValueForAttributeName("x", "changed");
    // An empty part read as an empty document does not stop the others from being written back.
    EXPECT_NE(packager->documentAtPathDefaultContents("blank.xml", CLData::dataWithBytesLength("", 0)), nullptr);
    packager->commitAllDocuments();
    // The empty document had nothing to write, so its part has no contents after the commit, while
    // the other parts are written.
    EXPECT_EQ(contents(packager, "blank.xml"), "(none)");
    EXPECT_NE(contents(packager, "a.xml").find("<a changed=\"x\">1</a>"), std::string::npos);
    EXPECT_NE(contents(packager, "sub/new.xml").find("<d/>"), std::string::npos);

    // Without a package, each call raises an exception that names the field it lacks, and
    // writeToFile does so too.
    QXPackager* empty = QXPackager::alloc()->initWithFormatConverter("ZVD", job)->autorelease();
    EXPECT_EQ(raisedText([&] { empty->documentAtPath("a.xml"); }), invalidArgument("_fileWrapper"));
    EXPECT_EQ(raisedText([&] { empty->pathForDocument(a); }), invalidArgument("_xmlDocuments"));
    EXPECT_EQ(raisedText([&] { empty->writeToFile("/tmp/x"); }), invalidArgument("_fileWrapper"));
    // The base class offers no conversion. Asking first gives false; calling convertToDocument
    // anyway ends in an assertion, so a subclass must override both.
    EXPECT_FALSE(empty->canConvertToDocument());
    EXPECT_TRUE(isAssertion(raisedText([&] { empty->convertToDocument(nullptr); }), "Subclass responsibility"));
}

TEST_F(PackagerTest, ForbiddenSymbolsAndFileURIs) {
    // These characters may stand in a URI as they are. A "%" counts as forbidden, so text that is
    // already escaped is reported too.
    EXPECT_FALSE(QXPackager::hasForbiddenSymbols("AZaz09-_.~!$&'()*+,/:=?@"));
    for (const char* text : {"a b", "100%", "caf\xC3\xA9", "a\"b", "x#y", "a\\b", "{x}", "a|b", "a^b", "`"})
        EXPECT_TRUE(QXPackager::hasForbiddenSymbols(text)) << text;

    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/tmp/a b.doc", "file:///tmp/a%20b.doc"},
        {"file:/tmp/x", "file:///tmp/x"},
        // Windows separators are kept as separators, not escaped.
        {"C:\\dir\\a.doc", "file://C:/dir/a.doc"},
        {"C:\\my dir\\a.doc", "file://C:/my%20dir/a.doc"},
        {"D:/x.txt", "file://D:/x.txt"},
        {"file:///tmp/a b", "file:///tmp/a b"},
        {"http://host/a\\b", "http://host/a/b"},
        {"say \"hi\"", "say hi"},
    };
    for (const auto& test : cases)
        EXPECT_STREQ(QXPackager::validate_uri(test.in)->UTF8String(), test.out) << test.in;
}

TEST_F(PackagerTest, ReferenceTypesComeFromTheResources) {
    QXPackager* packager = packagerWith({});
    // The table of types comes from the job's resources. Before the job is prepared, even png
    // falls back to "file".
    EXPECT_STREQ(packager->referenceTypeForFileExtension("png")->UTF8String(), "file");
    // Once the job has opened its resources.
    job->setPropertyString(qxcvt::ResourcesFilePath, converterResources().c_str());
    job->setPropertyString(qxcvt::InputFilePath, welcomeDocument().c_str());
    // The output folder does not exist, yet preparation succeeds; this path is not written to
    // here.
    job->setPropertyString(qxcvt::OutputFilePath, "/nonexistent/out.zvd");
    EXPECT_EQ(job->prepare(), 0) << job->propertyString(qxcvt::Error)->UTF8String();
    // The extension matches without regard to case.
    EXPECT_STREQ(packager->referenceTypeForFileExtension("PNG")->UTF8String(), "picture");
    EXPECT_STREQ(packager->referenceTypeForFileExtension("mp3")->UTF8String(), "sound");
    // An extension the table does not list gets the same "file" as before preparation.
    EXPECT_STREQ(packager->referenceTypeForFileExtension("xyz")->UTF8String(), "file");
}

TEST_F(PackagerTest, NativePackagerSharesThePackage) {
    // Creates the packager by format name and loads the package at the path in one call; the
    // wrapper takes the file's name.
    QXPackager* input = QXPackager::packagerWithFormatConverterPath("ZVD", job, welcomeDocument());
    EXPECT_STREQ(input->fileWrapper()->preferredFilename()->UTF8String(), "welcome.zvd");
    EXPECT_TRUE(input->canConvertToDocument());
    // A template is optional, and the input's own packager is accepted as one.
    EXPECT_TRUE(input->canConvertFromDocumentUsingTemplate(nullptr));
    EXPECT_TRUE(input->canConvertFromDocumentUsingTemplate(input));
}
