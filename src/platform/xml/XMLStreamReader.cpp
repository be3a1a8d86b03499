/*
 * Pulls element starts and ends out of an in-memory XML text through libxml2's streaming text
 * reader. The constructor opens the reader, and each call of next() advances it to the following
 * element boundary, copying name, depth and attributes into members that the accessors return
 * until a later call replaces them. An error or the end of the text is remembered, so later calls
 * repeat that result without reading on.
 */
#include "platform/xml/XMLStreamReader.h"

#include "platform/foundation/Format.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLStorage.h"

#include <libxml/xmlreader.h>

#include <algorithm>
#include <climits>

namespace platform {

// The reader is given the address of `log`, so both live here, and the destructor frees the reader
// before the log goes.
struct XMLStreamReader::State {
    xmlTextReaderPtr reader = nullptr;
    detail::XMLErrorLog log;
    ~State() {
        if (reader)
            xmlFreeTextReader(reader);
    }
};

namespace {

std::string streamText(const xmlChar* text) {
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

} // namespace

XMLStreamReader::XMLStreamReader(const Data& data) : m_state(std::make_unique<State>()), m_data(data) {
    detail::initializeXML();
    // libxml2 takes the length as an int, so a longer text would be cut by the cast below.
    if (data.length() > INT_MAX) {
        m_error = Error(detail::XMLErrorDomain, 1, "The XML text is too large.");
        m_finished = true;
        return;
    }
    m_state->reader = xmlReaderForMemory(reinterpret_cast<const char*>(data.bytes()), static_cast<int>(data.length()),
                                         nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_BIG_LINES);
    if (!m_state->reader) {
        m_error = Error(detail::XMLErrorDomain, 1, "The XML parser cannot be created.");
        m_finished = true;
        return;
    }
    xmlTextReaderSetStructuredErrorHandler(m_state->reader, detail::XMLErrorLog::structured, &m_state->log);
}

XMLStreamReader::~XMLStreamReader() = default;

XMLStreamReader::Event XMLStreamReader::next() {
    if (!m_error.domain.empty())
        return Event::Error;
    // libxml2 reports no end for `<a/>`, so it is made up here; name and depth still hold the
    // values of the start.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_attributes.clear();
        return Event::EndElement;
    }
    if (m_finished)
        return Event::End;
    xmlTextReaderPtr reader = m_state->reader;
    for (;;) {
        const int read = xmlTextReaderRead(reader);
        if (read < 0) {
            m_error = m_state->log.makeError("The XML text cannot be read.");
            return Event::Error;
        }
        if (read == 0) {
            m_finished = true;
            return Event::End;
        }
        const int type = xmlTextReaderNodeType(reader);
        if (type != XML_READER_TYPE_ELEMENT && type != XML_READER_TYPE_END_ELEMENT)
            continue;
        m_depth = static_cast<size_t>(std::max(xmlTextReaderDepth(reader), 0));
        m_name = streamText(xmlTextReaderConstName(reader));
        m_hasNamespace = xmlTextReaderConstNamespaceUri(reader) != nullptr;
        m_attributes.clear();
        if (type == XML_READER_TYPE_END_ELEMENT)
            return Event::EndElement;
        // The root has depth 0, so a limit of 3 would admit depths 0, 1 and 2.
        if (m_depth >= XMLDocumentMaximumDepth) {
            m_error = Error(detail::XMLErrorDomain, XMLDocumentTooDeepError, "The XML text cannot be read.",
                            format("Elements are nested more than %zu levels deep.", XMLDocumentMaximumDepth));
            return Event::Error;
        }
        for (int more = xmlTextReaderMoveToFirstAttribute(reader); more == 1;
             more = xmlTextReaderMoveToNextAttribute(reader))
            if (!xmlTextReaderIsNamespaceDecl(reader))
                m_attributes.emplace_back(streamText(xmlTextReaderConstName(reader)),
                                          streamText(xmlTextReaderConstValue(reader)));
        // The emptiness test answers for the current node: left on an attribute, it would say no,
        // and the end of `<a b="1"/>` would be lost.
        xmlTextReaderMoveToElement(reader);
        m_pendingEnd = xmlTextReaderIsEmptyElement(reader) == 1;
        return Event::StartElement;
    }
}

double XMLStreamReader::fractionRead() const {
    if (!m_state->reader || m_data.length() == 0)
        return m_finished ? 1.0 : 0.0;
    // 50 bytes consumed of 200 give 0.25; a negative result, libxml2's failure value, counts as 0.
    const long consumed = xmlTextReaderByteConsumed(m_state->reader);
    return consumed <= 0 ? 0.0 : std::min(1.0, double(consumed) / double(m_data.length()));
}

} // namespace platform
