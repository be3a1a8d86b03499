#pragma once

#include "platform/foundation/Error.h"
#include "platform/xml/XMLDocument.h"

#include <cstddef>

// Turns a Project XML document into the intermediate XML in one pass over its tasks, resources, assignments and
// calendars, with lookups by identifier in hash tables: tasks become branches nested by their outline levels (the
// project summary task, level 0, left out) with names, notes, dates, durations, completion, priority, constraints,
// deadlines, bar colours and links with their lags; resources with their assignments; the project settings, its
// calendar with week days and exception periods, and the calendars of the resources. Values keep the text forms
// of XPath numbers ("12.5", "NaN"), as the intermediate XML has always carried them.
class QXProjectXMLReader {
public:
    // Outlines nest at most this deep; a deeper file is refused.
    static constexpr size_t MaximumOutlineDepth = 1000;

    // The intermediate XML, built as a tree straight from the source's nodes; null with the error when the
    // outline is nested too deep. Where the caller hands over its only handle, the source's tasks are freed as they
    // are read, so that the two trees are not held whole at once.
    static platform::XMLDocument intermediateXML(platform::XMLDocument source, platform::Error* error);
};
