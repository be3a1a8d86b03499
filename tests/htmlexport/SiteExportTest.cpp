/*
 * Exports small maps to HTML sites and checks the result in two ways. Fixture tests build a map
 * from an indented outline, where two more spaces mean one level deeper, run the exporter on it
 * and read the site from file wrappers in memory. Command line tests start the program, let it
 * write a site into a temporary folder and check the files there. Runs on the welcome map name it
 * by a relative path, so they need a working directory that holds the examples folder.
 */
#include "HTMLExportTestSupport.h"

#include "htmlexport/HTMLStringProcessing.h"
#include "htmlexport/QXHTMLExport.h"
#include "htmlexport/QXBarDef.h"
#include "htmlexport/QXLevelListDef.h"
#include "htmlexport/QXPageDef.h"
#include "model/QXCommentNode.h"

#include "platform/text/AttributedString.h"

#include "platform/foundation/FileWrapper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string and no error, so a check that some text is
// absent would also pass on a missing file.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Turns %XX into the byte it stands for, so that a link can be used as a file name: "a%20b"
// becomes "a b". Two characters must follow the percent sign; in "a%2" it is copied as it stands.
// Characters such as "zz" make std::stoi throw, which fails the test.
std::string percentDecoded(const std::string& text) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            result += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            result += text[i];
        }
    }
    return result;
}

// The order of the entities matters: &amp; comes last, so that "&amp;lt;" ends as the text "&lt;"
// and is not decoded a second time to "<".
std::string htmlDecoded(std::string text) {
    for (const auto& [entity, character] : std::vector<std::pair<std::string, std::string>>{
             {"&quot;", "\""}, {"&#39;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
        // The search goes on one past the character just written, so a new ampersand cannot join
        // what follows: "&amp;amp;" becomes "&amp;" and stays so.
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, entity.size(), character);
    }
    return text;
}

// Every href and src of the pages of a site folder that is not a link out of the site.
std::vector<std::pair<fs::path, std::string>> relativeLinks(const fs::path& site) {
    // Pairs the page with the target, once for each place it stands in. Targets are freed of HTML
    // entities but still percent-encoded, so callers must decode them before looking for a file.
    std::vector<std::pair<fs::path, std::string>> links;
    // The value must stand in double quotes, and case is ignored, so HREF counts as well. An empty
    // value matches too and is kept as an empty target.
    const std::regex attribute(R"re((href|src)\s*=\s*"([^"]*)")re", std::regex::icase);
    for (const auto& entry : fs::directory_iterator(site)) {
        if (entry.path().extension() != ".htm")
            continue;
        const std::string text = readFile(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), attribute), end; it != end; ++it) {
            const std::string target = htmlDecoded((*it)[2]);
            if (target.starts_with("http:") || target.starts_with("https:") || target.starts_with("mailto:") ||
                target.starts_with("#") || target.starts_with("file:"))
                continue;
            links.emplace_back(entry.path(), target);
        }
    }
    return links;
}

// Each test gets a new exporter and an empty site folder. The exporter keeps the page names it
// gave, so tests read them through getFileNameDictionary() after run().
struct SiteTest : ::testing::Test, MapFixture {
    QXHTMLExport exporter;
    std::shared_ptr<platform::FileWrapper> site = platform::FileWrapper::directory();

    void run(QXBranchNode* branch, bool preview = false) {
        exporter.setPageGenerator(standardTemplate());
        exporter.exportToHTMLForDocument(document, branch, *site, preview);
    }

    std::set<std::string> files(const platform::FileWrapper& folder) const {
        std::set<std::string> names;
        for (const auto& [name, child] : folder.fileWrappers())
            names.insert(name);
        return names;
    }

    std::string page(const std::string& name) const {
        return std::string(site->fileWrappers().at(name)->regularFileContents().view());
    }
};

} // namespace

// Letters beyond ASCII, dots, brackets, semicolons and # stay in a file name, while slash, blank,
// tab, ?, & and % become one underscore each: the three signs in "?&%" give three underscores.
TEST(SiteNames, InvalidCharactersBecomeUnderscores) {
    EXPECT_EQ(stringByReplacingInvalidCharacters("a/b c"), "a_b_c");
    EXPECT_EQ(stringByReplacingInvalidCharacters("../etc/passwd"), ".._etc_passwd");
    EXPECT_EQ(stringByReplacingInvalidCharacters("Äpfel-[1];#x"), "Äpfel-[1];#x");
    EXPECT_EQ(stringByReplacingInvalidCharacters("tab\there?&%"), "tab_here___");
    EXPECT_EQ(escapedHTMLString("<b a=\"1\">&'"), "&lt;b a=&quot;1&quot;&gt;&amp;&#39;");
    // The # that a file name may keep has to be encoded in a link, where it would start a
    // fragment. The slash stays, as it separates folders.
    EXPECT_EQ(percentEncodedPath("zvfiles/a b#c?.png"), "zvfiles/a%20b%23c%3F.png");
}

TEST_F(SiteTest, PageNamesAreUniqueInDocumentOrder) {
    std::string outline = "Root\n";
    // Seventeen equal titles take the child indexes 0 to 16, enough to carry the suffix, which
    // counts in hex, past one digit: the second is Title1, the sixteenth Titlef and the
    // seventeenth Title10.
    for (int i = 0; i < 17; ++i)
        outline += "  Title\n";
    // These children start at index 17: two names that the start page and the site map use, two
    // that differ in case only, a title that gets cut and two with characters that are replaced.
    outline += "  index\n  sitemap\n  A\n  a\n  " + std::string(60, 'x') + "\n  a/b c\n  ../../outside\n";
    auto root = build(outline);
    run(root.get());
    const auto& names = exporter.getFileNameDictionary();
    auto nameOf = [&](size_t index) { return names.at(root->branches()[index]->uniqueId()); };
    EXPECT_EQ(names.at(root->uniqueId()), "index.htm");
    EXPECT_EQ(nameOf(0), "Title.htm");
    EXPECT_EQ(nameOf(1), "Title1.htm");
    EXPECT_EQ(nameOf(15), "Titlef.htm");
    EXPECT_EQ(nameOf(16), "Title10.htm");
    EXPECT_EQ(nameOf(17), "index1.htm");
    // The branch gets the plain name, and the site map moves to sitemap1.htm, as checked below.
    EXPECT_EQ(nameOf(18), "sitemap.htm");
    EXPECT_EQ(nameOf(19), "A.htm");
    EXPECT_EQ(nameOf(20), "a.htm");
    EXPECT_EQ(nameOf(21), std::string(44, 'x') + ".htm");
    EXPECT_EQ(nameOf(22), "a_b_c.htm");
    EXPECT_EQ(nameOf(23), ".._.._outside.htm");
    // The site map gives way to the page that took its name; its links follow.
    auto all = files(*site);
    EXPECT_TRUE(all.count("sitemap1.htm"));
    EXPECT_TRUE(all.count("_sitemap.htm"));
    EXPECT_NE(page("index.htm").find("href=\"sitemap1.htm\""), std::string::npos);
    for (const auto& name : all)
        EXPECT_TRUE(platform::FileWrapper::isSafeFilename(name)) << name;
    EXPECT_EQ(exporter.getNewUniqueFilename("", false, 50), "untitled.htm");
    EXPECT_EQ(exporter.getNewUniqueFilename("", false, 3), "unti.htm"); // the limit is at least 10
}

TEST_F(SiteTest, SiteFilesAndEscapedTitles) {
    // The branch titled Hidden is exported, as the child of the quoted one. The excluded branch is
    // Third, at index 1 below the root.
    auto root = build("Plans <script>alert(1)</script>\n  \"Quotes\" & 'apostrophes'\n    Hidden\n  Third\n");
    root->branches()[1]->setIncludeInExport(false);
    root->branches()[0]->branches()[0]->addTextnote()->setText(platform::AttributedString("a <b>note</b>\nline 2"));
    run(root.get());
    auto all = files(*site);
    EXPECT_TRUE(all.count("index.htm"));
    EXPECT_TRUE(all.count("obj_embed_functions.js"));
    EXPECT_TRUE(all.count("sitemap.htm"));
    EXPECT_TRUE(all.count("_sitemap.htm"));
    ASSERT_TRUE(all.count("zvfiles"));
    auto zvfiles = files(*site->fileWrappers().at("zvfiles"));
    EXPECT_TRUE(zvfiles.count("blank.png"));
    EXPECT_TRUE(zvfiles.count("sitemapjpg.png"));
    EXPECT_FALSE(all.count("Third.htm")); // excluded from the export
    // The search takes in the word alert, so that script elements the page has by itself do not
    // count.
    EXPECT_EQ(page("index.htm").find("<script>alert"), std::string::npos);
    EXPECT_NE(page("index.htm").find("Plans &lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_EQ(page("index.htm").find("Third"), std::string::npos);
    const std::string child = page(exporter.getFileNameDictionary().at(root->branches()[0]->uniqueId()));
    EXPECT_NE(child.find("&quot;Quotes&quot; &amp; &#39;apostrophes&#39;"), std::string::npos);
    const std::string hidden = page(exporter.getFileNameDictionary().at(root->branches()[0]->branches()[0]->uniqueId()));
    EXPECT_NE(hidden.find("a &lt;b&gt;note&lt;/b&gt;"), std::string::npos) << hidden;
    EXPECT_EQ(hidden.find("<b>note"), std::string::npos);
    // The image map has one area per page, each leading to that page.
    const std::string map = page("_sitemap.htm");
    EXPECT_NE(map.find("src=\"zvfiles/sitemapjpg.png\""), std::string::npos);
    size_t areas = 0;
    for (size_t at = map.find("<area"); at != std::string::npos; at = map.find("<area", at + 1))
        ++areas;
    // The three are Plans, the quoted title and Hidden; Third has no page and so no area.
    EXPECT_EQ(areas, 3u);
    auto picture = platform::Image::withData(site->fileWrappers().at("zvfiles")->fileWrappers().at("sitemapjpg.png")->regularFileContents());
    ASSERT_TRUE(picture);
    EXPECT_GT(picture->size().width, 10);
}

TEST_F(SiteTest, PreviewsAndExcludedRoots) {
    auto root = build("Root\n  Child\n");
    run(root.get(), true);
    // The whole set is compared, so a page for Child or a site map would fail the test as well.
    EXPECT_EQ(files(*site), (std::set<std::string>{"index.htm", "obj_embed_functions.js", "zvfiles"}));

    QXHTMLExport second;
    auto other = platform::FileWrapper::directory();
    // Excluding the root takes the whole tree with it: Child itself is not excluded, yet the image
    // map ends up with no area.
    root->setIncludeInExport(false);
    second.setPageGenerator(standardTemplate());
    second.exportToHTMLForDocument(document, root.get(), *other, false);
    auto all = files(*other);
    EXPECT_FALSE(all.count("index.htm"));
    EXPECT_TRUE(all.count("sitemap.htm"));
    EXPECT_EQ(std::string(other->fileWrappers().at("_sitemap.htm")->regularFileContents().view()).find("<area"),
              std::string::npos);
}

TEST_F(SiteTest, ResourcesAreCopiedOnceUnderUniqueNames) {
    testsupport::TemporaryFolder folder;
    fs::create_directories(folder.path() / "one");
    fs::create_directories(folder.path() / "two");
    { std::ofstream(folder.path() / "one" / "logo.png") << "first"; }
    { std::ofstream(folder.path() / "two" / "logo.png") << "second"; }
    auto root = build("Root\n");
    run(root.get());
    const std::string one = (folder.path() / "one" / "logo.png").string();
    EXPECT_EQ(exporter.addResourceToResourceFolder(2, one), "zvfiles/logo.png");
    EXPECT_EQ(exporter.addResourceToResourceFolder(2, one), "zvfiles/logo.png");
    // Names are unique across the resource folders: this file goes to img and the first logo went
    // to zvfiles, yet it becomes logo1.png.
    EXPECT_EQ(exporter.addResourceToResourceFolder(3, (folder.path() / "two" / "logo.png").string()), "img/logo1.png");
    EXPECT_TRUE(exporter.isResourceAdded(one));
    // There is no resource folder 9, as the next line shows, but a source added before is answered
    // with the path it already has.
    EXPECT_EQ(exporter.addResourceToResourceFolder(9, one), "zvfiles/logo.png");
    EXPECT_EQ(QXHTMLExport::getResourceFolder(9), std::nullopt);

    platform::Image image({4, 4});
    EXPECT_EQ(exporter.addImage(image, "sitemap.jpg", std::string("empty"), 2), "");
}

TEST(SiteCommandLine, WelcomeSiteParsesAndEveryLinkResolves) {
    testsupport::TemporaryFolder folder;
    const fs::path site = folder.path() / "site";
    bool succeeded = false;
    const std::string output = testsupport::commandOutput(
        std::string(PLEXMORA_PROGRAM) + " examples/welcome.zvd --export " + testsupport::shellQuoted(site.string()) +
            " --type html 2>&1",
        &succeeded);
    ASSERT_TRUE(succeeded) << output;
    EXPECT_TRUE(fs::exists(site / "index.htm"));
    EXPECT_TRUE(fs::exists(site / "sitemap.htm"));
    EXPECT_TRUE(fs::exists(site / "_sitemap.htm"));
    EXPECT_TRUE(fs::exists(site / "obj_embed_functions.js"));
    EXPECT_TRUE(fs::is_directory(site / "zvfiles"));
    EXPECT_TRUE(fs::exists(site / "zvfiles" / "sitemapjpg.png"));
    EXPECT_TRUE(fs::exists(site / "zvfiles" / "blank.png"));

    size_t pages = 0;
    for (const auto& entry : fs::directory_iterator(site)) {
        if (entry.path().extension() != ".htm")
            continue;
        ++pages;
        if (testsupport::hasTool("xmllint")) {
            bool parsed = false;
            const std::string errors = testsupport::commandOutput(
                "xmllint --html --noout " + testsupport::shellQuoted(entry.path().string()) + " 2>&1", &parsed);
            // Any output counts as an error, so a warning fails the test even when xmllint ends
            // with success.
            EXPECT_TRUE(parsed && errors.empty()) << entry.path() << "\n" << errors;
        }
    }
    // The count takes in index.htm and both site map pages, so it asks for at least two further
    // pages.
    EXPECT_GE(pages, 5u);
    size_t links = 0;
    for (const auto& [page, target] : relativeLinks(site)) {
        ++links;
        const fs::path file = page.parent_path() / percentDecoded(target);
        EXPECT_TRUE(fs::is_regular_file(file)) << page.filename() << " -> " << target;
        // rfind with start 0 tests for a prefix. Both paths are made canonical first, so a target
        // such as "../x" that climbs out of the site is noticed even if that file exists.
        EXPECT_EQ(fs::weakly_canonical(file).string().rfind(fs::weakly_canonical(site).string(), 0), 0u) << target;
    }
    // This also shows that links were found at all, since the loop above would pass on an empty
    // list.
    EXPECT_GT(links, pages);
    // The image map leads to every branch page.
    const std::string map = readFile(site / "_sitemap.htm");
    for (const auto& entry : fs::directory_iterator(site)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".htm" && name != "_sitemap.htm" && name != "sitemap.htm") {
            EXPECT_NE(map.find("href=\"" + percentEncodedPath(name) + "\""), std::string::npos) << name;
        }
    }

    // Exporting again replaces the site's files; a link standing in their place is replaced, never followed.
    const fs::path outside = folder.path() / "outside.txt";
    { std::ofstream(outside) << "keep"; }
    // The page has to go first, because create_symlink fails on a name that exists.
    fs::remove(site / "index.htm");
    fs::create_symlink(outside, site / "index.htm");
    // The program's own output is thrown away and echo prints its exit status, so the captured
    // text is "0" and a line end on success.
    ASSERT_TRUE(testsupport::commandOutput(std::string(PLEXMORA_PROGRAM) + " examples/welcome.zvd --export " +
                                               testsupport::shellQuoted(site.string()) + " --type html >/dev/null 2>&1; echo $?") ==
                "0\n");
    EXPECT_EQ(readFile(outside), "keep");
    EXPECT_FALSE(fs::is_symlink(site / "index.htm"));

    // Bad template names are clear errors.
    bool failed = true;
    // The last argument receives whether the run succeeded. It starts as true, so the check below
    // holds only once the call has set it to false.
    const std::string message = testsupport::commandOutput(
        std::string(PLEXMORA_PROGRAM) + " examples/welcome.zvd --export " + testsupport::shellQuoted(site.string()) +
            " --type html --template NoSuchTemplate 2>&1",
        &failed);
    EXPECT_FALSE(failed);
    EXPECT_NE(message.find("NoSuchTemplate"), std::string::npos) << message;
}

// Template options and include switches on the command line reach the written site; a name outside the template's
// options or a value of the wrong kind is refused with its reason and writes nothing.
TEST(SiteCommandLine, OptionsOfTheTemplateAndThePages) {
    testsupport::TemporaryFolder folder;
    // XDG_DATA_HOME names the base folder for a user's data. Pointing it into the temporary folder
    // keeps the data of whoever runs the test out of these exports.
    testsupport::ScopedEnvironment data("XDG_DATA_HOME", folder.file("data"));
    const std::string program = std::string(PLEXMORA_PROGRAM) + " examples/welcome.zvd --type html --export ";
    auto run = [&](const std::string& name, const std::string& options, bool* succeeded) {
        // The order of the redirections matters: standard error goes to the captured output first,
        // then standard output is dropped, so just the messages are returned.
        return testsupport::commandOutput(program + testsupport::shellQuoted(folder.file(name)) + " " + options +
                                              " 2>&1 >/dev/null",
                                          succeeded);
    };
    bool succeeded = false;
    run("plain", "", &succeeded);
    ASSERT_TRUE(succeeded);
    run("custom", "--option html.TopBarBackgroundColor=#336699 --option html.SiteMetadataKeywords=harbour-words "
                  "--option notes=no", &succeeded);
    ASSERT_TRUE(succeeded);
    const std::string plain = readFile(fs::path(folder.file("plain")) / "Ideas.htm");
    const std::string custom = readFile(fs::path(folder.file("custom")) / "Ideas.htm");
    EXPECT_EQ(plain.find("#336699"), std::string::npos);
    EXPECT_NE(custom.find("#336699"), std::string::npos);
    EXPECT_NE(custom.find("harbour-words"), std::string::npos);
    // The welcome map's notes are on the pages unless the switch is off.
    const std::string note = readFile(fs::path(folder.file("plain")) / "Notes_and_comments.htm");
    const std::string without = readFile(fs::path(folder.file("custom")) / "Notes_and_comments.htm");
    // Only sizes are compared, so the wording of the notes does not matter. The custom site
    // carries the other two options as well, so the notes left out must outweigh anything those
    // add.
    EXPECT_GT(note.size(), without.size());

    const std::pair<const char*, const char*> refused[] = {
        {"--option html.NoSuchOption=1", "is no option of the site template"},
        {"--option html.TopBarBackgroundColor=green", "cannot be set to 'green'"},
        {"--option html.IncludeHomeButton=maybe", "cannot be set to 'maybe'"},
        {"--option depth=2", "is no option of the HTML export"}};
    // The same folder name serves all cases, so a case that wrote a site would make the later ones
    // fail too.
    for (const auto& [options, reason] : refused) {
        const std::string message = run("refused", options, &succeeded);
        EXPECT_FALSE(succeeded) << options;
        EXPECT_NE(message.find(reason), std::string::npos) << options << ": " << message;
        EXPECT_FALSE(fs::exists(folder.file("refused"))) << options;
    }
}

// Every regular file under the folder with its size.
std::map<std::string, uintmax_t> fileSizes(const fs::path& folder) {
    std::map<std::string, uintmax_t> sizes;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            sizes[fs::relative(entry.path(), folder).string()] = entry.file_size();
    return sizes;
}

// A map of another program links to "tmp/pp.mm" beside it. While that file is missing, the site keeps the link as the
// map gives it, writes nothing for it and the run names it; once it exists, it is copied and linked in the site.
TEST(SiteCommandLine, LinksToMissingFilesStayLinksToTheirTargets) {
    const std::string map = testsupport::sharedDataPath("freemind/freemind-mmx/presentationmap.mm");
    if (map.empty())
        GTEST_SKIP() << "shared samples missing";
    testsupport::TemporaryFolder folder;
    // The copy stands alone in the temporary folder, so the target of its link is missing until
    // the test creates it.
    fs::copy_file(map, folder.path() / "map.mm");
    const fs::path target = folder.path() / "tmp" / "pp.mm";
    // Exports the map to the named folder and returns that folder with the text of its pages
    // joined, as the link may be on any of them. The messages of the run replace what errors held
    // before.
    auto exportSite = [&](const std::string& name, std::string& errors) {
        const fs::path site = folder.path() / name;
        bool succeeded = false;
        errors = testsupport::commandOutput(
            std::string(PLEXMORA_PROGRAM) + " " + testsupport::shellQuoted((folder.path() / "map.mm").string()) +
                " --export " + testsupport::shellQuoted(site.string()) + " --type html 2>&1 >/dev/null",
            &succeeded);
        EXPECT_TRUE(succeeded) << errors;
        std::string pages;
        for (const auto& entry : fs::directory_iterator(site))
            if (entry.path().extension() == ".htm")
                pages += readFile(entry.path());
        return std::make_pair(site, pages);
    };

    std::string errors;
    const auto [missingSite, missingPages] = exportSite("missing", errors);
    EXPECT_NE(errors.find("File tmp/pp.mm not found."), std::string::npos) << errors;
    for (const auto& [name, size] : fileSizes(missingSite))
        EXPECT_GT(size, 0u) << name;
    EXPECT_FALSE(fs::exists(missingSite / "pp.mm"));
    EXPECT_NE(missingPages.find("href=\"tmp/pp.mm\""), std::string::npos);

    fs::create_directories(target.parent_path());
    { std::ofstream(target) << "<map/>"; }
    const auto [presentSite, presentPages] = exportSite("present", errors);
    EXPECT_EQ(errors.find("not found"), std::string::npos) << errors;
    // The file lands at the top of the site without its tmp folder, so the link changes from
    // "tmp/pp.mm" to "pp.mm".
    EXPECT_EQ(readFile(presentSite / "pp.mm"), "<map/>");
    EXPECT_NE(presentPages.find("href=\"pp.mm\""), std::string::npos);
    EXPECT_EQ(presentPages.find("file://"), std::string::npos);
}

TEST_F(SiteTest, LevelListAndTreeListNavigation) {
    auto root = build("Root\n  A\n    A1\n      A1a\n  B\n");
    for (const char* label : {"CLevelListDef", "CTreeListDef"}) {
        auto generator = standardTemplate();
        ASSERT_TRUE(generator);
        auto left = generator->leftBar();
        auto group = left->childItemAtIndex(1);
        left->removeChild(group.get());
        auto list = std::dynamic_pointer_cast<QXPageItemDef>(
            generator->manager()->createObjectWithStorageLabel(label, std::nullopt));
        list->setFrame({14, 52, 192, 400});
        left->addChildItem(list);
        if (auto levels = std::dynamic_pointer_cast<QXLevelListDef>(list))
            levels->setTextColor(platform::Color::rgb(0, 0, 0));
        // This exporter hides the fixture's run method. A new one in each round keeps the names
        // given for the first list out of the second.
        QXHTMLExport run;
        run.setPageGenerator(generator);
        auto folder = platform::FileWrapper::directory();
        run.exportToHTMLForDocument(document, root.get(), *folder, false);
        // Finds a page by branch title, going through the branch's id to its file name. An unknown
        // title gives an empty string, on which the link searches below fail.
        auto pageOf = [&](const std::string& title) {
            for (const auto& branch : root->allSubbranches())
                if (branch->title() == title)
                    return std::string(
                        folder->fileWrappers().at(run.getFileNameDictionary().at(branch->uniqueId()))->regularFileContents().view());
            return std::string();
        };
        const std::string a1 = pageOf("A1");
        // Both show the way down to A1 and its sub-branch; the level list leaves B's branches closed.
        for (const char* link : {"href=\"A.htm\"", "href=\"A1.htm\"", "href=\"A1a.htm\"", "href=\"B.htm\""})
            EXPECT_NE(a1.find(link), std::string::npos) << label << " " << link;
        if (std::string(label) == "CTreeListDef") {
            EXPECT_NE(a1.find("CLASS=\"foldertext_treestyle"), std::string::npos);
        }
        EXPECT_NE(std::string(folder->fileWrappers().at("index.htm")->regularFileContents().view()).find("href=\"A.htm\""),
                  std::string::npos);
    }
}
