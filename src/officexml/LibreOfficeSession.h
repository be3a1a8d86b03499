#pragma once

#include "officexml/LibreOfficeProgram.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>

namespace officexml {

// One headless LibreOffice kept running for the rest of the program's run, so that each conversion after the
// first costs a short-lived `soffice --convert-to`, which hands its request to it, instead of a whole start.
// It runs in a private folder (a copy of the kept profile, a document held open so that it does not end after a
// conversion, its temporary files) in a process group of its own. A watcher process started beside it kills
// that group and removes the folder and the sockets it listened on once this program closes its end of a pipe,
// which happens in `stop()` and, when this program ends in any other way, by the system.
class LibreOfficeSession {
public:
    // Copies the kept profile (made first when needed) into the folder it is given; `NotStarted` when the
    // program is missing.
    using ProfileCopier = std::function<libreoffice::RunResult(const std::string& destination, std::string& reason)>;

    static LibreOfficeSession& shared();
    ~LibreOfficeSession();

    // Converts the input into the output folder through the kept LibreOffice, started first when it is not
    // running. None when it could not be started (the caller then runs LibreOffice alone) or failed in a way
    // that leaves it in doubt (it is then stopped); `NotStarted` when the program is missing.
    std::optional<libreoffice::RunResult> convert(const std::string& input, const std::string& format,
                                                  const std::string& outputFolder,
                                                  const std::string& temporaryFolder, int timeoutSeconds,
                                                  const ProfileCopier& copyProfile);

    // Ends the kept LibreOffice (if any) and removes what it left; the next conversion starts one again.
    void stop();

    // The process group of the kept LibreOffice, 0 when none runs.
    pid_t processGroup() const;

private:
    LibreOfficeSession() = default;
    enum class Start { Running, Unavailable, Missing };
    Start start(int timeoutSeconds, const ProfileCopier& copyProfile);
    void stopLocked();
    void recordSockets();
    bool isServing() const;

    mutable std::mutex m_mutex;
    pid_t m_server = 0;
    pid_t m_watcher = 0;
    int m_watcherPipe = -1;
    std::string m_folder;
    std::string m_acceptSocket;
    bool m_unavailable = false;
};

} // namespace officexml
