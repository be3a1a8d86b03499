#include "officexml/QXWORDBINARYDocumentImporter.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/FileManager.h"
#include "platform/text/TextUtilities.h"
#include "utilities/ExtendedFileCreation.h"
#include "utilities/QuennixErrors.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace platform;

namespace {

constexpr unsigned char kCompoundFileSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// A private folder removed with everything in it when this goes away.
class WorkFolder {
public:
    WorkFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "plexmora-doc-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~WorkFolder() {
        if (!m_path.empty())
            recursiveRemoveFileAtPath(FileManager::defaultManager(), m_path);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Runs the program with the arguments (no shell), its output discarded; false when it cannot start, fails or
// outlives the timeout (it is then killed).
bool runProgram(std::vector<std::string> arguments, int timeoutSeconds) {
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    int started = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (started != 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    while (true) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0)
            return false;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool isTitleEnd(char32_t c) {
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0xA0: case 0x1680:
    case 0x202F: case 0x205F: case 0x3000: case 0x2028: case 0x2029:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

} // namespace

std::string wordBinaryTitleFromText(const std::string& text) {
    size_t offset = 0;
    while (offset < text.size()) {
        size_t start = offset;
        if (isTitleEnd(decodeUtf8(text, offset)))
            return text.substr(0, start);
    }
    return text;
}

std::unique_ptr<QXWORDBINARYDocumentImporter>
QXWORDBINARYDocumentImporter::importerWithWordBinaryDocumentData(const Data& data, Error* error) {
    auto fail = [&](const std::string& reason) -> std::unique_ptr<QXWORDBINARYDocumentImporter> {
        if (error)
            *error = errorWithFailureReason("failed to open Word binary file. " + reason);
        return nullptr;
    };
    if (data.length() < sizeof(kCompoundFileSignature) ||
        std::memcmp(data.bytes(), kCompoundFileSignature, sizeof(kCompoundFileSignature)) != 0)
        return fail("The data is not a Word binary document.");
    if (data.length() > kMaximumDocumentSize)
        return fail("The document is too large.");
    WorkFolder work;
    if (work.path().empty())
        return fail("No work folder could be made.");
    const std::string input = work.path() + "/document.doc";
    if (!data.writeToFile(input, false))
        return fail("The document could not be written to the work folder.");
    if (!runProgram({"soffice", "--headless", "--norestore", "-env:UserInstallation=file://" + work.path() + "/profile",
                     "--convert-to", "rtf", "--outdir", work.path() + "/out", input},
                    kConversionTimeoutSeconds))
        return fail("LibreOffice could not convert it (is LibreOffice installed?).");
    Data rtf;
    if (!Data::readFile(work.path() + "/out/document.rtf", rtf))
        return fail("LibreOffice wrote no converted document.");
    DocumentReadingOptions options;
    options.documentType = DocumentType::RTF;
    auto text = AttributedString::fromData(rtf, options);
    if (!text)
        return fail("The converted document could not be read.");
    return std::unique_ptr<QXWORDBINARYDocumentImporter>(new QXWORDBINARYDocumentImporter(std::move(*text)));
}

std::shared_ptr<QXDocumentNode> QXWORDBINARYDocumentImporter::generateDocumentNode() {
    auto document = std::make_shared<QXDocumentNode>();
    auto root = std::make_shared<QXBranchNode>();
    root->setTitle(wordBinaryTitleFromText(_attrString.string()));
    document->addRootBranch(root);
    root->addTextnote()->setText(_attrString);
    return document;
}
