/*
 * Checks whole sites page by page, once against stored pages and once by following links. The
 * first test exports a small map in memory, writes the site to disk and compares each page with
 * its golden copy after removing numbers that change from run to run. The second runs the program
 * once for each bundled template, walks the site from the start page and, where a headless browser
 * is installed, loads that page in it.
 */
#include "HTMLExportTestSupport.h"

#include "htmlexport/QXHTMLExport.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXReferenceNode.h"

#include "platform/foundation/FileWrapper.h"
#include "platform/text/AttributedString.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string sitePagesReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Class names carry numbers from process-wide counters: golden pages do not depend on what ran before.
std::string withoutCounters(const std::string& page) {
    // The number after one of these names becomes the letter N, so "treestyle12" and "treestyle7"
    // both read "treestyleN" and compare as equal.
    static const std::regex counters(
        R"((linkgroupstyle_|buttongroupstyle_|content_area_link_|treestyle|liststyle_)\d+)");
    return std::regex_replace(page, counters, "$1N");
}

// The relative .htm links of a page, decoded, without fragments.
std::vector<std::string> pageLinks(const std::string& html) {
    std::vector<std::string> links;
    // Leaving out the colon keeps addresses with a scheme from matching. The closing quote must
    // follow .htm directly, so a link such as "A.htm#top" is passed over as a whole, not cut down
    // to "A.htm".
    static const std::regex href(R"re(href="([^"#?:]+\.htm)")re", std::regex::icase);
    for (std::sregex_iterator it(html.begin(), html.end(), href), end; it != end; ++it) {
        std::string target = (*it)[1];
        std::string decoded;
        for (size_t i = 0; i < target.size(); ++i) {
            if (target[i] == '%' && i + 2 < target.size()) {
                decoded += static_cast<char>(std::stoi(target.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                decoded += target[i];
            }
        }
        links.push_back(decoded);
    }
    return links;
}

// Needs both a successful exit and no output, so warnings count as failures. The output is left in
// errors for the caller's message.
bool parsesAsHTML(const fs::path& page, std::string& errors) {
    bool parsed = false;
    errors = testsupport::commandOutput("xmllint --html --noout " + testsupport::shellQuoted(page.string()) + " 2>&1",
                                        &parsed);
    return parsed && errors.empty();
}

} // namespace

// A fixture template over a small map holding notes, links and connections, compared page by page with the
// golden pages in tests/data/htmlexport/golden (PLEXMORA_UPDATE_GOLDEN=1 writes them anew).
TEST(SitePages, FixtureTemplateMatchesGoldenPages) {
    MapFixture map;
    auto root = map.build("Map & more\n  Notes\n    Deeper\n  Links\n  Last one\n");
    auto notes = root->branches()[0];
    notes->addTextnote()->setText(platform::AttributedString("A note with <markup> & more\nin two lines"));
    auto web = notes->addAttachmentWithType(QXAttachmentWeb);
    web->setTitle("Example site");
    web->setTargetRef("http://example.com/?a=1&b=2");
    auto links = root->branches()[1];
    auto connection = links->addConnection();
    connection->setTitle("Back to the notes");
    connection->setTargetRef("branch:" + notes->uniqueId());
    links->setCommentText("A plain comment");

    auto generator =
        QXPageDefinitionGenerator::templateWithContentsOfFile(testsupport::fixturePath("htmlexport/fixture.tdf"));
    ASSERT_TRUE(generator);
    QXHTMLExport exporter;
    exporter.setPageGenerator(generator);
    auto site = platform::FileWrapper::directory();
    exporter.exportToHTMLForDocument(map.document, root.get(), *site, false);
    testsupport::TemporaryFolder folder;
    // The pages go to disk because xmllint reads them as files.
    ASSERT_TRUE(site->writeToPath((folder.path() / "site").string()));

    const fs::path golden = testsupport::fixturePath("htmlexport/golden");
    // Only the presence of the variable counts, so even an empty value or "0" switches to writing.
    // In that mode the pages are not compared, but the set of page names is still checked at the
    // end.
    const bool update = std::getenv("PLEXMORA_UPDATE_GOLDEN") != nullptr;
    std::set<std::string> pages;
    for (const auto& entry : fs::directory_iterator(folder.path() / "site")) {
        if (entry.path().extension() != ".htm" || entry.path().filename() == "_sitemap.htm")
            continue;
        const std::string name = entry.path().filename().string();
        pages.insert(name);
        // Counters are removed before the page is written or compared, so the golden files hold
        // the letter N as well.
        const std::string page = withoutCounters(sitePagesReadFile(entry.path()));
        if (update) {
            fs::create_directories(golden);
            std::ofstream(golden / name, std::ios::binary) << page;
            continue;
        }
        // A missing golden file reads as an empty string and so shows up as a difference.
        EXPECT_EQ(page, sitePagesReadFile(golden / name)) << name;
        if (testsupport::hasTool("xmllint")) {
            std::string errors;
            EXPECT_TRUE(parsesAsHTML(entry.path(), errors)) << name << "\n" << errors;
        }
    }
    // The loop sees just the pages that were written, so only this comparison notices one that is
    // missing. The root page is index.htm, whatever the title of the map.
    EXPECT_EQ(pages, (std::set<std::string>{"index.htm", "Notes.htm", "Deeper.htm", "Links.htm", "Last_one.htm",
                                            "sitemap.htm"}));
}

// Each bundled template exports the welcome map into a site that a browser engine loads without script
// errors, and whose links lead from the start page to every page.
TEST(SitePages, BundledTemplatesLoadInABrowser) {
    const bool browser = testsupport::hasTool("chromium-headless-shell");
    for (const char* name : {"Standard", "Tree", "Levels", "Buttons"}) {
        testsupport::TemporaryFolder folder;
        const fs::path site = folder.path() / "site";
        bool succeeded = false;
        const std::string output = testsupport::commandOutput(
            std::string(PLEXMORA_PROGRAM) + " examples/welcome.zvd --export " +
                testsupport::shellQuoted(site.string()) + " --type html --template " + name + " 2>&1",
            &succeeded);
        ASSERT_TRUE(succeeded) << name << "\n" << output;

        std::set<std::string> pages;
        for (const auto& entry : fs::directory_iterator(site))
            if (entry.path().extension() == ".htm" && entry.path().filename() != "_sitemap.htm")
                pages.insert(entry.path().filename().string());
        EXPECT_GE(pages.size(), 7u) << name;

        // Every page reached from the start page through the links of the pages.
        std::set<std::string> reached{"index.htm"};
        std::deque<std::string> pending{"index.htm"};
        // Walks the links breadth first. A page joins the queue only when insert reports it as
        // new, so pages that link to each other are read once and the loop ends.
        while (!pending.empty()) {
            const std::string page = pending.front();
            pending.pop_front();
            const std::string html = sitePagesReadFile(site / page);
            if (testsupport::hasTool("xmllint")) {
                std::string errors;
                EXPECT_TRUE(parsesAsHTML(site / page, errors)) << name << " " << page << "\n" << errors;
            }
            for (const auto& link : pageLinks(html)) {
                EXPECT_TRUE(fs::is_regular_file(site / link)) << name << ": " << page << " -> " << link;
                if (reached.insert(link).second)
                    pending.push_back(link);
            }
            // Every picture and script a page names is in the site.
            static const std::regex source(R"re(src=['"]([^'"]+)['"])re", std::regex::icase);
            for (std::sregex_iterator it(html.begin(), html.end(), source), end; it != end; ++it) {
                const std::string target = (*it)[1];
                if (target.empty() || target.find(':') != std::string::npos)
                    continue;
                EXPECT_TRUE(fs::is_regular_file(site / target)) << name << ": " << page << " -> " << target;
            }
        }
        // Equality works both ways: a page that no link leads to fails, and so does a link to a
        // page outside the set, such as _sitemap.htm, which was left out above.
        EXPECT_EQ(reached, pages) << name;

        if (!browser)
            continue;
        // The browser runs the start page's scripts (tree lists open their blocks) without errors.
        for (const std::string page : {"index.htm"}) {
            bool loaded = false;
            // --dump-dom prints the document after its scripts have run, and console messages go
            // to standard error. Both end up in log, which is why it is searched for "CONSOLE" and
            // for the closing tag alike. A browser that hangs is ended after 60 seconds.
            const std::string log = testsupport::commandOutput(
                "timeout 60 chromium-headless-shell --no-sandbox --disable-gpu --enable-logging=stderr --log-level=0 "
                "--dump-dom " +
                    testsupport::shellQuoted("file://" + (site / page).string()) + " 2>&1",
                &loaded);
            EXPECT_TRUE(loaded) << name << " " << page;
            EXPECT_EQ(log.find("CONSOLE"), std::string::npos) << name << " " << page << "\n" << log;
            EXPECT_NE(log.find("</html>"), std::string::npos) << name << " " << page;
            std::set<std::string> linked;
            // These links come from the document as the browser holds it, so they include what
            // scripts have added or changed.
            for (const auto& link : pageLinks(log)) {
                EXPECT_TRUE(pages.count(link)) << name << ": " << link;
                linked.insert(link);
            }
            EXPECT_GE(linked.size(), 3u) << name;
        }
    }
    // The skip stands at the end so that the checks that need no browser have run for every
    // template by then.
    if (!browser)
        GTEST_SKIP() << "chromium-headless-shell is not installed: pages were checked without a browser";
}
