#include "officexml/LibreOfficeConversion.h"

#include "officexml/LibreOfficeSession.h"

#include "platform/foundation/FileManager.h"
#include "utilities/ExtendedFileCreation.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

using platform::Data;
using platform::FileManager;
using namespace officexml::libreoffice;

namespace officexml {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kRegistryFile[] = "/user/registrymodifications.xcu";
// LibreOffice runs a graphics self-test of several seconds on every start whose profile has not recorded
// the version last seen, which headless runs never record. A version above any release marks the kept
// profile as seen, so the test runs only while it is made.
constexpr char kLastVersionName[] = "oor:name=\"ooSetupLastVersion\"";
constexpr char kLastVersionItem[] = "<item oor:path=\"/org.openoffice.Setup/Product\"><prop "
                                    "oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\"><value>99.9</value></prop></item>\n";

// A private folder removed with everything in it when this goes away.
class WorkFolder {
public:
    WorkFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "plexmora-office-XXXXXX").string();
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

// An exclusive lock on a file, waited for until the deadline and released when this goes away.
class ProfileLock {
public:
    ProfileLock(const std::string& path, Clock::time_point deadline) {
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || Clock::now() > deadline) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        m_locked = true;
    }
    ~ProfileLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;
    bool locked() const { return m_locked; }

private:
    int m_fd = -1;
    bool m_locked = false;
};

bool isProfileReady(const std::string& profile) {
    Data registry;
    return Data::readFile(profile + kRegistryFile, registry) &&
           registry.view().find(kLastVersionName) != std::string_view::npos;
}

void removeProfile(const std::string& profile) {
    std::error_code code;
    if (std::filesystem::exists(profile, code))
        recursiveRemoveFileAtPath(FileManager::defaultManager(), profile);
}

// Makes the profile afresh: LibreOffice writes it and stops, then it is marked as seen.
RunResult makeProfile(const std::string& profile, const std::string& temporaryFolder, std::string& reason) {
    removeProfile(profile);
    RunResult result = runProgram({kProgram, "--headless", "--norestore", "--nolockcheck", profileArgument(profile),
                                   "--terminate_after_init"},
                                  temporaryFolder, kConversionTimeoutSeconds);
    if (result == RunResult::Succeeded) {
        Data registry;
        std::string text;
        if (Data::readFile(profile + kRegistryFile, registry))
            text = registry.string();
        const size_t end = text.rfind("</oor:items>");
        if (end != std::string::npos) {
            text.insert(end, kLastVersionItem);
            if (Data(text).writeToFile(profile + kRegistryFile))
                return RunResult::Succeeded;
        }
        result = RunResult::Failed;
    }
    removeProfile(profile);
    if (result == RunResult::NotStarted)
        reason = kMissingReason;
    else if (result == RunResult::TimedOut)
        reason = "LibreOffice did not finish setting up within " + std::to_string(kConversionTimeoutSeconds) +
                 " seconds and was stopped.";
    else
        reason = "LibreOffice could not set up its profile in " + profile + ".";
    return result;
}

} // namespace

std::string libreOfficeProfilePath() {
    return FileManager::cachesDirectory() + "/libreoffice-profile";
}

std::optional<Data> convertWithLibreOffice(const Data& data, const std::string& inputExtension,
                                           const std::string& format, const std::string& outputExtension,
                                           std::string& reason) {
    if (data.length() > kMaximumBinaryDocumentSize) {
        reason = "The document is too large.";
        return std::nullopt;
    }
    WorkFolder work;
    if (work.path().empty()) {
        reason = "No work folder could be made.";
        return std::nullopt;
    }
    // A fixed name in a private folder: the user's file name never reaches LibreOffice's command line.
    const std::string input = work.path() + "/document." + inputExtension;
    const std::string temporaryFolder = work.path() + "/tmp";
    if (!data.writeToFile(input, false) || !FileManager::defaultManager().createDirectory(temporaryFolder)) {
        reason = "The document could not be written to the work folder.";
        return std::nullopt;
    }
    const std::string profile = libreOfficeProfilePath();
    const auto lockDeadline = [] { return Clock::now() + std::chrono::seconds(kConversionTimeoutSeconds); };
    constexpr char kBusyReason[] = "LibreOffice is still busy with another conversion; try again later.";
    const std::string output = work.path() + "/out";
    // The kept LibreOffice of this run, started from a copy of the kept profile on first use.
    bool fresh = false;
    auto copyProfile = [&](const std::string& destination, std::string& copyReason) {
        ProfileLock lock(profile + ".lock", lockDeadline());
        if (!lock.locked()) {
            copyReason = kBusyReason;
            return RunResult::Failed;
        }
        if (!isProfileReady(profile)) {
            const RunResult made = makeProfile(profile, temporaryFolder, copyReason);
            if (made != RunResult::Succeeded)
                return made;
            fresh = true;
        }
        std::error_code code;
        std::filesystem::copy(profile, destination, std::filesystem::copy_options::recursive, code);
        return code ? RunResult::Failed : RunResult::Succeeded;
    };
    std::optional<RunResult> sessionResult = LibreOfficeSession::shared().convert(
        input, format, output, temporaryFolder, kConversionTimeoutSeconds, copyProfile);
    RunResult result = sessionResult.value_or(RunResult::Failed);
    if (!sessionResult) {
        // Without it, LibreOffice runs alone on the kept profile.
        ProfileLock lock(profile + ".lock", lockDeadline());
        if (!lock.locked()) {
            reason = kBusyReason;
            return std::nullopt;
        }
        if (!isProfileReady(profile)) {
            if (makeProfile(profile, temporaryFolder, reason) != RunResult::Succeeded)
                return std::nullopt;
            fresh = true;
        }
        const std::vector<std::string> arguments = {kProgram, "--headless", "--norestore", "--nolockcheck",
                                                    profileArgument(profile), "--convert-to", format,
                                                    "--outdir", output, input};
        result = runProgram(arguments, temporaryFolder, kConversionTimeoutSeconds);
        // A kept profile that LibreOffice fails with may be damaged: it is made again for one more try.
        if (result == RunResult::Failed && !fresh) {
            if (makeProfile(profile, temporaryFolder, reason) != RunResult::Succeeded)
                return std::nullopt;
            result = runProgram(arguments, temporaryFolder, kConversionTimeoutSeconds);
        }
        if (result == RunResult::TimedOut) {
            // Stopped in the middle, it may have left the profile half written.
            removeProfile(profile);
        }
    }
    switch (result) {
    case RunResult::NotStarted:
        reason = kMissingReason;
        return std::nullopt;
    case RunResult::TimedOut:
        reason = "LibreOffice did not finish within " + std::to_string(kConversionTimeoutSeconds) +
                 " seconds and was stopped.";
        return std::nullopt;
    case RunResult::Failed:
        reason = "LibreOffice failed while converting it.";
        return std::nullopt;
    case RunResult::Succeeded:
        break;
    }
    Data converted;
    if (!Data::readFile(work.path() + "/out/document." + outputExtension, converted)) {
        reason = "LibreOffice could not read it as a document.";
        return std::nullopt;
    }
    return converted;
}

} // namespace officexml
