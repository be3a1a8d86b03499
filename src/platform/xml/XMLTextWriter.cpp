#include "platform/xml/XMLTextWriter.h"

#include "platform/foundation/Exception.h"
#include "platform/xml/XMLElement.h"
#include "platform/xml/XMLStorage.h"

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

constexpr std::string_view declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Bytes that libxml2 replaces when it saves a document encoded as UTF-8: in text, in attribute values, or
// in both. Every other byte, non-ASCII and control bytes included, is written as it is. A NUL ends the
// value, as the C string that libxml2 keeps does.
enum : uint8_t { inText = 1, inAttribute = 2 };

constexpr std::array<uint8_t, 256> escapedBytes = [] {
    std::array<uint8_t, 256> table{};
    table['\0'] = inText | inAttribute;
    table['&'] = inText | inAttribute;
    table['<'] = inText | inAttribute;
    table['>'] = inText | inAttribute;
    table['\r'] = inText | inAttribute;
    table['"'] = inAttribute;
    table['\n'] = inAttribute;
    table['\t'] = inAttribute;
    return table;
}();

// The length of the text's longest beginning that holds no byte escaped where `where` says.
size_t plainLength(const char* text, size_t length, uint8_t where) {
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time, each compared with every byte escaped there; the last sixteen are read again from
    // the end rather than byte by byte.
    if (length >= 16) {
        const bool attribute = where & inAttribute;
        const auto escapedIn = [attribute](__m128i bytes) {
            __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')),
                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<')));
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('>')));
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
            if (attribute) {
                hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')));
                hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
                hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')));
            }
            return static_cast<unsigned>(_mm_movemask_epi8(hit));
        };
        for (; i + 16 <= length; i += 16)
            if (const unsigned hits = escapedIn(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i))))
                return i + static_cast<size_t>(__builtin_ctz(hits));
        if (i == length)
            return length;
        const size_t last = length - 16;
        const unsigned hits = escapedIn(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + last)));
        return hits ? last + static_cast<size_t>(__builtin_ctz(hits)) : length;
    }
#endif
    while (i < length && !(escapedBytes[static_cast<uint8_t>(text[i])] & where))
        ++i;
    return i;
}

std::string_view replacement(char byte) {
    switch (byte) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case '\r':
        return "&#13;";
    case '\n':
        return "&#10;";
    default:
        return "&#9;";
    }
}

// A namespace URI quoted as libxml2 quotes it: in single quotes when it holds a double quote, unless it
// holds both kinds.
void appendQuoted(std::string& out, std::string_view text) {
    const bool hasDouble = text.find('"') != std::string_view::npos;
    if (hasDouble && text.find('\'') == std::string_view::npos) {
        out.append("'").append(text).append("'");
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    out += '"';
}

bool declaresNamespace(xmlNodePtr node) {
    if (node->type != XML_ELEMENT_NODE)
        return false;
    if (node->nsDef)
        return true;
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (declaresNamespace(child))
            return true;
    }
    return false;
}

} // namespace

XMLTextWriter::XMLTextWriter() {
    m_bindings.push_back({"xml", reinterpret_cast<const char*>(XML_XML_NAMESPACE)});
    append(declaration);
}

void XMLTextWriter::reserve(size_t bytes) {
    if (bytes > m_capacity)
        resize(bytes);
}

void XMLTextWriter::grow(size_t more) {
    resize(std::max({m_capacity * 2, m_size + more, size_t{4096}}));
}

void XMLTextWriter::resize(size_t capacity) {
    auto buffer = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    if (m_size)
        std::memcpy(buffer.get(), m_out.get(), m_size);
    m_out = std::move(buffer);
    m_capacity = capacity;
}

void XMLTextWriter::insert(size_t offset, std::string_view text) {
    if (m_capacity - m_size < text.size())
        grow(text.size());
    std::memmove(m_out.get() + offset + text.size(), m_out.get() + offset, m_size - offset);
    std::memcpy(m_out.get() + offset, text.data(), text.size());
    m_size += text.size();
}

void XMLTextWriter::appendEscaped(std::string_view text, bool attribute) {
    const uint8_t where = attribute ? inAttribute : inText;
    // Copied run by run between the bytes replaced.
    while (!text.empty()) {
        const size_t plain = plainLength(text.data(), text.size(), where);
        append(text.substr(0, plain));
        if (plain == text.size() || text[plain] == '\0')
            return;
        append(replacement(text[plain]));
        text.remove_prefix(plain + 1);
    }
}

Data XMLTextWriter::data() {
    if (m_state == State::Spent)
        assertionFailure("The XML text was handed over already");
    if (m_state != State::Done)
        assertionFailure("The XML text is not finished: its root element is not closed");
    m_state = State::Spent;
    return Data::adopt(std::move(m_out), m_size);
}

void XMLTextWriter::misused(const char* operation) const {
    if (m_open.empty())
        assertionFailure(std::string("Cannot ") + operation + " with no XML element open");
    assertionFailure(std::string("Cannot ") + operation + " after the XML element's content");
}

void XMLTextWriter::closePendingTag() {
    if (!m_pending)
        return;
    append('>');
    m_pending = false;
}

void XMLTextWriter::startElement(const std::string& name) {
    if (m_state == State::Done || m_state == State::Spent)
        assertionFailure("An XML document has only one root element");
    closePendingTag();
    m_open.push_back({m_names.size(), name.size(), m_bindings.size()});
    m_names += name;
    append('<');
    append(name);
    m_declarationsEnd = m_size;
    m_attributes.clear();
    m_pending = true;
    m_state = State::Root;
}

void XMLTextWriter::endElement() {
    if (m_open.empty())
        assertionFailure("Cannot end an XML element: none is open");
    const OpenElement& element = m_open.back();
    if (m_pending) {
        append("/>");
        m_pending = false;
    } else {
        append("</");
        append(std::string_view(m_names).substr(element.nameOffset, element.nameLength));
        append('>');
    }
    m_names.resize(element.nameOffset);
    m_bindings.resize(element.bindingCount);
    m_open.pop_back();
    if (m_open.empty()) {
        append('\n');
        m_state = State::Done;
    }
}

ptrdiff_t XMLTextWriter::bindingForPrefix(std::string_view prefix) const {
    // "xml" is never declared again: it is always the first binding.
    if (prefix == "xml")
        return 0;
    for (size_t i = m_bindings.size(); i-- > 0;) {
        if (m_bindings[i].prefix == prefix)
            return static_cast<ptrdiff_t>(i);
    }
    return -1;
}

ptrdiff_t XMLTextWriter::bindingForURI(std::string_view URI) const {
    if (URI == m_bindings.front().URI)
        return 0;
    // Element by element from the innermost, each one's declarations in order, as libxml2 searches.
    size_t end = m_bindings.size();
    for (size_t k = m_open.size(); k-- > 0;) {
        const size_t begin = m_open[k].bindingCount;
        for (size_t i = begin; i < end; ++i) {
            if (m_bindings[i].URI == URI && bindingForPrefix(m_bindings[i].prefix) == static_cast<ptrdiff_t>(i))
                return static_cast<ptrdiff_t>(i);
        }
        end = begin;
    }
    return -1;
}

std::string_view XMLTextWriter::attributeName(const Attribute& attribute) const {
    return written(m_declarationsEnd + attribute.nameOffset, attribute.nameLength);
}

const std::string* XMLTextWriter::attributeURI(const Attribute& attribute) const {
    ptrdiff_t binding = attribute.binding;
    if (binding < 0) {
        // A prefix unknown when the attribute came can only have been declared on its element since.
        std::string_view prefix = detail::splitName(attributeName(attribute)).first;
        if (prefix.empty())
            return nullptr;
        binding = bindingForPrefix(prefix);
    }
    return binding < 0 ? nullptr : &m_bindings[static_cast<size_t>(binding)].URI;
}

bool XMLTextWriter::hasAttribute(std::string_view name, std::string_view localName, const std::string& URI) const {
    for (const Attribute& attribute : m_attributes) {
        std::string_view existing = attributeName(attribute);
        if (existing == name)
            return true;
        if (URI.empty())
            continue;
        const std::string* existingURI = attributeURI(attribute);
        if (existingURI && *existingURI == URI && detail::splitName(existing).second == localName)
            return true;
    }
    return false;
}

bool XMLTextWriter::declare(std::string_view prefix, std::string_view URI) {
    if (prefix == "xml")
        return false;
    for (size_t i = m_open.back().bindingCount; i < m_bindings.size(); ++i) {
        if (m_bindings[i].prefix == prefix)
            return false;
    }
    m_bindings.push_back({std::string(prefix), std::string(URI)});
    std::string text = " xmlns";
    if (!prefix.empty())
        text.append(":").append(prefix);
    text += '=';
    appendQuoted(text, URI);
    insert(m_declarationsEnd, text);
    m_declarationsEnd += text.size();
    return true;
}

void XMLTextWriter::addNamespace(const std::string& prefix, const std::string& URI) {
    requirePendingTag("declare an XML namespace");
    declare(prefix, URI);
}

void XMLTextWriter::addAttribute(const std::string& name, const std::string& value, const std::string& URI) {
    requirePendingTag("add an XML attribute");
    if (name.empty())
        return;
    auto [prefix, localName] = detail::splitName(std::string_view(name));
    if (std::string_view(name) == "xmlns" || prefix == "xmlns") {
        declare(prefix.empty() ? std::string_view() : localName, value);
        return;
    }
    if (hasAttribute(name, localName, URI))
        return;
    ptrdiff_t binding = -1;
    std::string_view writtenPrefix = prefix;
    if (!prefix.empty()) {
        binding = bindingForPrefix(prefix);
        if (!URI.empty() && (binding < 0 || m_bindings[static_cast<size_t>(binding)].URI != URI)) {
            if (declare(prefix, URI)) {
                binding = static_cast<ptrdiff_t>(m_bindings.size()) - 1;
            } else {
                // The element binds the prefix to another namespace: any prefix of the URI in scope serves.
                binding = bindingForURI(URI);
                if (binding >= 0)
                    writtenPrefix = m_bindings[static_cast<size_t>(binding)].prefix;
            }
        }
    }
    append(' ');
    const size_t nameOffset = m_size;
    if (binding >= 0 && writtenPrefix != prefix) {
        if (!writtenPrefix.empty()) {
            append(writtenPrefix);
            append(':');
        }
        append(localName);
    } else {
        append(name);
    }
    m_attributes.push_back({nameOffset - m_declarationsEnd, m_size - nameOffset, binding});
    append("=\"");
    appendEscaped(value, true);
    append('"');
}

void XMLTextWriter::addText(const std::string& text) {
    requireOpenElement("add XML text");
    if (text.empty())
        return;
    closePendingTag();
    appendEscaped(text, false);
}

void XMLTextWriter::addElement(const XMLElement& element) {
    PLATFORM_PARAMETER_ASSERT(element);
    requireOpenElement("add an XML element");
    closePendingTag();
    xmlNodePtr node = element.xmlNode();
    // A standalone tree refers only to its own declarations and lives in a document encoded as UTF-8 (in
    // one without an encoding libxml2 writes non-ASCII attribute bytes as references). Any other tree is
    // written as the copy that a tree would take; declarations that the scope makes redundant are dropped
    // from it as they are when the copy is linked.
    XMLElement scope;
    XMLElement copy;
    if (node->parent || !node->doc || !node->doc->encoding || (scopeDeclares() && declaresNamespace(node))) {
        scope = XMLElement("scope");
        for (size_t i = m_bindings.size(); i-- > 1;)
            scope.addNamespace(m_bindings[i].prefix, m_bindings[i].URI); // the innermost of a prefix is kept
        copy = element.copy().asElement();
        scope.addChild(copy);
        node = copy.xmlNode();
    }
    const auto appendBytes = [](void* context, const char* bytes, int length) {
        static_cast<XMLTextWriter*>(context)->append(std::string_view(bytes, static_cast<size_t>(length)));
        return length;
    };
    xmlSaveCtxtPtr save = xmlSaveToIO(appendBytes, nullptr, this, "UTF-8", XML_SAVE_AS_XML | XML_SAVE_NO_DECL);
    if (!save)
        assertionFailure("Cannot write an XML element");
    xmlSaveTree(save, node);
    xmlSaveClose(save);
}

} // namespace platform
