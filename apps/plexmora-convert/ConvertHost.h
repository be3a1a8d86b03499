#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct QXCvtContext;

// Runs a conversion job to its end on the calling thread, answering its requests: missing files and
// images are looked up by name in the search folders, attached files go to the folder given for them, note text
// is converted between HTML, Word RTF, plain
// text and WordprocessingML by the note-text classes, and every other request gets the "no answer" reply
// (the result reset alone).
class ConvertHost {
public:
    explicit ConvertHost(std::vector<std::string> searchFolders) : m_searchFolders(std::move(searchFolders)) {}

    // The job's final result, 0 or -1. Progress goes to standard error when `verbose`.
    int64_t run(QXCvtContext* context, bool verbose);
    // The folder that answers the request for a folder to extract attached files into; none: no answer.
    void setResourcesFolder(std::string folder) { m_resourcesFolder = std::move(folder); }
    // Answers one pending request; the result is reset to running afterwards.
    void answer(QXCvtContext* context, int64_t request);
    // The first regular file named like the last component of `path` in the search folders, or "".
    std::string find(const std::string& path) const;
    // What reading the file at `path` as the input format `format` (a name the packagers register, any case) meets.
    struct InputCheck {
        // Why it is not read: what the application refuses it for, a format the converter does not read, or that
        // its content is another known format or no package of that format. Empty when it may be read.
        std::string refusal;
        // The repairs a native document needs, as the application names them.
        std::vector<std::string> warnings;
    };
    static InputCheck checkInput(const std::string& path, const std::string& format);

private:
    std::vector<std::string> m_searchFolders;
    std::string m_resourcesFolder;
};
