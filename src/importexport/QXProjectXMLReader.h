#pragma once

#include "platform/foundation/Error.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"

#include <cstddef>
#include <functional>
#include <memory>

// Turns a Project XML document into the intermediate XML, with lookups by identifier in hash tables: tasks
// become branches nested by their outline levels (the project summary task, level 0, left out) with names, notes,
// dates, durations, completion, priority, constraints, deadlines, bar colours and links with their lags;
// resources with their assignments; the project settings, its calendar with week days and exception periods, and
// the calendars of the resources. Values keep the text forms of XPath numbers ("12.5", "NaN"), as the
// intermediate XML has always carried them.
//
// A large file is read in two readings of its text, each parse handing its elements over as they are read
// (XMLDocument::withData with HandOverDepth): the first keeps all but the tasks and assignments, of which it
// keeps what the branches need in brief; the second hands on the branches one at a time, in the order of the
// outline, each as a document of its own. Neither the file's tree nor the intermediate XML is then held whole.
class QXProjectXMLReader {
public:
    // Outlines nest at most this deep; a deeper file is refused.
    static constexpr size_t MaximumOutlineDepth = 1000;
    // Tasks and assignments lie this many levels below the root.
    static constexpr size_t HandOverDepth = 2;

    // The whole intermediate XML from a tree of the file; null with the error when the outline is nested too
    // deep. Where the caller hands over its only handle, the source's tasks are freed as they are read, so that
    // the two trees are not held whole at once.
    static platform::XMLDocument intermediateXML(platform::XMLDocument source, platform::Error* error);

    QXProjectXMLReader();
    ~QXProjectXMLReader();
    QXProjectXMLReader(const QXProjectXMLReader&) = delete;
    QXProjectXMLReader& operator=(const QXProjectXMLReader&) = delete;

    // The first reading: each element handed over by the parse; answers whether it may leave the tree.
    bool firstRead(const platform::XMLElement& element);
    // With the tree the first parse made: false with the error when the outline is nested too deep.
    bool finishFirstReading(const platform::XMLDocument& source, platform::Error* error);
    // The intermediate XML without branches: its root, the task resources and the project.
    platform::XMLDocument head();

    // A branch (a "Branch" element without its sub-branches) with its depth in the outline, 0 for a root.
    using BranchRead = std::function<void(const platform::XMLElement& branch, size_t depth)>;
    // The second reading, over the same text: each element handed over by the parse, each branch handed on to
    // `read` in the order of the outline; answers whether the element may leave the tree.
    bool secondRead(const platform::XMLElement& element, const BranchRead& read);
    // With the tree the second parse made, once it has ended.
    void finishSecondReading(const platform::XMLDocument& source, const BranchRead& read);

private:
    class Reader;
    std::unique_ptr<Reader> m_reader;
    bool m_handedOver = false;
    bool m_handedOverAgain = false;
};
