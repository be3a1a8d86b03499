#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct QXCvtContext;

// Runs a conversion job to its end on the calling thread, answering its requests: missing files and
// images are looked up by name in the search folders, note text is converted between HTML, Word RTF, plain
// text and WordprocessingML by the note-text classes, and every other request gets the "no answer" reply
// (the result reset alone).
class ConvertHost {
public:
    explicit ConvertHost(std::vector<std::string> searchFolders) : m_searchFolders(std::move(searchFolders)) {}

    // The job's final result, 0 or -1. Progress goes to standard error when `verbose`.
    int64_t run(QXCvtContext* context, bool verbose);
    // Answers one pending request; the result is reset to running afterwards.
    void answer(QXCvtContext* context, int64_t request);
    // The first regular file named like the last component of `path` in the search folders, or "".
    std::string find(const std::string& path) const;

private:
    std::vector<std::string> m_searchFolders;
};
