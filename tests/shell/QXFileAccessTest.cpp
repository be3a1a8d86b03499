/*
 * Checks how QXFileAccessController groups resource paths by folder and when it puts up its modal
 * window about folders that cannot be read. The grouping test looks only at the map that folders()
 * returns. The other two install a modal responder on the shared Application to play the user: it
 * is handed the window, can inspect the controller or click its buttons, and returns the code that
 * the waiting call then answers with. The responder is taken away again at the end, because the
 * Application outlives the test.
 */
#include "ShellTestSupport.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableColumn.h"
#include "shell/QXFileAccessController.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Folders = std::map<std::string, std::vector<std::string>>;

TEST(QXFileAccessTest, FilesAreGroupedUnderTheOuterFolder) {
    struct Case {
        std::vector<std::string> files;
        Folders folders;
    };
    const Case cases[] = {
        // A subfolder's files follow the outer folder's, whichever comes first.
        {{"/d/a/sub/2", "/d/a/1"}, {{"/d/a", {"/d/a/1", "/d/a/sub/2"}}}},
        {{"/d/a/1", "/d/a/sub/2", "/d/a/sub/deeper/3"}, {{"/d/a", {"/d/a/1", "/d/a/sub/2", "/d/a/sub/deeper/3"}}}},
        // A plain prefix of the text: "b" takes "bc" too.
        {{"/d/b/1", "/d/bc/2"}, {{"/d/b", {"/d/b/1", "/d/bc/2"}}}},
        {{"/d/x/1", "/d/y/2"}, {{"/d/x", {"/d/x/1"}}, {"/d/y", {"/d/y/2"}}}},
    };
    for (const Case& test : cases) {
        auto controller = std::make_shared<QXFileAccessController>();
        controller->setResources(test.files);
        EXPECT_EQ(controller->folders(), test.folders);
    }
}

TEST(QXFileAccessTest, NothingIsShownWhenEveryFolderCanBeRead) {
    testsupport::TemporaryFolder folder;
    std::filesystem::create_directories(folder.path() / "a");
    int shown = 0;
    // The 0 returned here differs from the 1 expected below, so a window shown by mistake would
    // fail the return checks as well as the count.
    platform::Application::shared().setModalResponder([&](platform::Window&) -> std::optional<int64_t> {
        ++shown;
        return 0;
    });
    auto controller = std::make_shared<QXFileAccessController>();
    EXPECT_EQ(controller->showModalPaneIfNeedForResources({folder.file("a/one.png"), folder.file("two.png")}), 1);
    // "missing" is never created. A folder that does not exist is no reason to ask: the answer is
    // 1, as for a readable one.
    EXPECT_EQ(controller->showModalPaneIfNeedForFolders({folder.file("missing")}), 1);
    EXPECT_EQ(shown, 0);
    platform::Application::shared().setModalResponder(nullptr);
}

namespace {

// An unreadable folder shows the window, every folder listed with whether it can be read; "Check Again" reads
// them again, Continue answers 1 and Cancel 0.
void listUnreadableFolders() {
    testsupport::TemporaryFolder folder;
    const std::string locked = folder.file("locked"), open = folder.file("open");
    std::filesystem::create_directories(locked);
    std::filesystem::create_directories(open);
    ::chmod(locked.c_str(), 0);
    auto controller = std::make_shared<QXFileAccessController>();
    // Refilled at each showing, before the responder clicks anything. The checks after the call
    // therefore see the table as it first appeared, with the locked folder still "Not readable"
    // although it has been opened up since.
    std::vector<std::vector<std::string>> rows;
    // Also selects what the responder does: 1 repairs the folder and checks again before
    // continuing, 0 leaves it locked and cancels.
    int64_t answer = 1;
    platform::Application::shared().setModalResponder([&](platform::Window&) -> std::optional<int64_t> {
        auto& outline = controller->outline();
        rows.clear();
        for (int64_t row = 0; row < outline.numberOfRows(); ++row) {
            std::vector<std::string> cells;
            for (const auto& column : outline.tableColumns()) {
                auto value = controller->objectValueForTableColumnByItem(outline, *column, outline.itemAtRow(row));
                // A cell without a string becomes "", which is how the second column of a file row
                // appears in the expected rows.
                cells.push_back(value.isString() ? value.stringValue() : "");
            }
            rows.push_back(cells);
        }
        if (answer == 1) {
            // The user makes the folder readable and checks again.
            ::chmod(locked.c_str(), 0755);
            controller->checkButton().performClick();
            EXPECT_TRUE(controller->blockedFolders().empty());
        }
        return answer;
    });
    EXPECT_EQ(controller->showModalPaneIfNeedForResources({locked + "/a.png", open + "/b.png"}), 1);
    const std::vector<std::vector<std::string>> expected = {
        {locked, "Not readable"}, {"a.png", ""}, {open, "Accessible"}, {"b.png", ""}};
    EXPECT_EQ(rows, expected);
    EXPECT_FALSE(controller->shouldSelectItem(controller->outline(), controller->outline().itemAtRow(1)));

    ::chmod(locked.c_str(), 0);
    answer = 0;
    EXPECT_EQ(controller->showModalPaneIfNeedForFolders({locked}), 0);
    // A folder asked about directly brings no file rows, so there is one row. The assertion also
    // protects the access to rows[0].
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{locked, "Not readable"}));
    ::chmod(locked.c_str(), 0755);
    platform::Application::shared().setModalResponder(nullptr);
}

} // namespace

TEST(QXFileAccessTest, UnreadableFoldersAreListedWithTheirReadability) {
    if (::geteuid() != 0) {
        listUnreadableFolders();
        return;
    }
    // Root reads every folder: the check runs as an unprivileged user in a child process.
    const int status = testsupport::statusInChild(
        [] {
            listUnreadableFolders();
            // Expectations that fail in the child are recorded in the child's memory only, so its
            // exit status has to carry the result to the parent.
            return ::testing::Test::HasFailure() ? 1 : 0;
        },
        true);
    // WEXITSTATUS means something only after a normal exit, hence the order. A child ended by a
    // signal fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
}
