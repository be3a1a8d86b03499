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

    // Null with the error when the outline is nested too deep. The source is let go once read, before the
    // intermediate XML is parsed, so that the two trees are not held at once where the caller hands over its
    // only handle.
    static platform::XMLDocument intermediateXML(platform::XMLDocument source, platform::Error* error);
};
