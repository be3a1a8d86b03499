#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Reads XML text element by element without keeping a tree, for files too large to hold as one: outside input
// as XMLDocument parses it (no network, no DTD, no entity expansion, nesting bounded by XMLDocumentMaximumDepth)
// and failing with the same errors. Text, comments and processing instructions are passed over; an empty
// element gives its start and then its end.
class XMLStreamReader {
public:
    enum class Event { StartElement, EndElement, End, Error };

    // The data must outlive the reader.
    explicit XMLStreamReader(const Data& data);
    ~XMLStreamReader();
    XMLStreamReader(const XMLStreamReader&) = delete;
    XMLStreamReader& operator=(const XMLStreamReader&) = delete;

    // The next start or end of an element; End after the last, Error when the text is not well-formed (error()
    // says why), and so on for every later call.
    Event next();
    // Of the element just started or ended: its qualified name, whether it has a namespace, its depth (0 for the
    // root).
    const std::string& name() const { return m_name; }
    bool hasNamespace() const { return m_hasNamespace; }
    size_t depth() const { return m_depth; }
    // The attributes of the element just started, in the order of the text: qualified names and values.
    const std::vector<std::pair<std::string, std::string>>& attributes() const { return m_attributes; }
    // How far through the text the reader is, from 0 to 1.
    double fractionRead() const;
    const Error& error() const { return m_error; }

private:
    struct State;
    std::unique_ptr<State> m_state;
    const Data& m_data;
    std::string m_name;
    bool m_hasNamespace = false;
    size_t m_depth = 0;
    std::vector<std::pair<std::string, std::string>> m_attributes;
    bool m_pendingEnd = false;
    bool m_finished = false;
    Error m_error;
};

} // namespace platform
