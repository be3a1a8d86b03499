#pragma once

#include "platform/foundation/Data.h"
#include "platform/xml/XMLWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Writes the text that XMLDocument(root).XMLData() gives for the tree it receives, straight into one
// buffer and without building the tree. A start tag stays open until the element's first content or its
// end, since declarations are written before attributes whichever came first. Misuse (an attribute after
// content, closing with nothing open, a second root) is an internal inconsistency.
class XMLTextWriter final : public XMLWriter {
public:
    XMLTextWriter();

    void startElement(const std::string& name) override;
    void addAttribute(const std::string& name, const std::string& value, const std::string& URI = {}) override;
    void addNamespace(const std::string& prefix, const std::string& URI) override;
    void addText(const std::string& text) override;
    void addElement(const XMLElement& element) override;
    void endElement() override;

    // Room for a text of `bytes` bytes in all.
    void reserve(size_t bytes);
    // The whole text: declaration, root element and a newline. Only once the root element is closed; it is
    // handed over without a copy and the writer is spent afterwards.
    Data data();

private:
    struct OpenElement {
        size_t nameOffset; // in m_names
        size_t nameLength;
        size_t bindingCount; // bindings in scope before the element's own
    };
    struct Attribute {
        size_t nameOffset; // from m_declarationsEnd, which moves with the attributes
        size_t nameLength;
        ptrdiff_t binding; // the namespace in m_bindings, or -1
    };
    struct Binding {
        std::string prefix; // empty for the default namespace
        std::string URI;
    };
    enum class State { Prolog, Root, Done, Spent };

    // The text goes into one buffer grown by doubling; appending is a copy after a test of the room left.
    void append(std::string_view text) {
        if (m_capacity - m_size < text.size())
            grow(text.size());
        copyBytes(m_out.get() + m_size, text.data(), text.size());
        m_size += text.size();
    }
    // Most pieces are names and short values: up to sixteen bytes are copied without calling memcpy, by two
    // copies of a fixed size that may overlap.
    static void copyBytes(uint8_t* to, const char* from, size_t length) {
        if (length > 16) {
            std::memcpy(to, from, length);
        } else if (length >= 8) {
            uint64_t head, tail;
            std::memcpy(&head, from, 8);
            std::memcpy(&tail, from + length - 8, 8);
            std::memcpy(to, &head, 8);
            std::memcpy(to + length - 8, &tail, 8);
        } else if (length >= 4) {
            uint32_t head, tail;
            std::memcpy(&head, from, 4);
            std::memcpy(&tail, from + length - 4, 4);
            std::memcpy(to, &head, 4);
            std::memcpy(to + length - 4, &tail, 4);
        } else if (length > 0) {
            to[0] = static_cast<uint8_t>(from[0]);
            to[length / 2] = static_cast<uint8_t>(from[length / 2]);
            to[length - 1] = static_cast<uint8_t>(from[length - 1]);
        }
    }
    void append(char byte) {
        if (m_size == m_capacity)
            grow(1);
        m_out[m_size++] = static_cast<uint8_t>(byte);
    }
    // Room for `more` bytes after the text.
    void grow(size_t more);
    void resize(size_t capacity);
    // `text` inserted at `offset`, the text after it moved along.
    void insert(size_t offset, std::string_view text);
    // Text escaped as in a text node, or as in an attribute value.
    void appendEscaped(std::string_view text, bool attribute);
    std::string_view written(size_t offset, size_t length) const {
        return {reinterpret_cast<const char*>(m_out.get()) + offset, length};
    }
    void requireOpenElement(const char* operation) const {
        if (m_open.empty()) [[unlikely]]
            misused(operation);
    }
    // The open element whose start tag is still being written.
    void requirePendingTag(const char* operation) const {
        if (m_open.empty() || !m_pending) [[unlikely]]
            misused(operation);
    }
    // An operation out of order: an internal inconsistency.
    [[noreturn]] void misused(const char* operation) const;
    void closePendingTag();

    // The innermost binding of the prefix, or -1.
    ptrdiff_t bindingForPrefix(std::string_view prefix) const;
    // The innermost binding of the URI whose prefix is not redeclared further in, or -1.
    ptrdiff_t bindingForURI(std::string_view URI) const;
    std::string_view attributeName(const Attribute& attribute) const;
    // The namespace an attribute of the pending tag is in now; null when none.
    const std::string* attributeURI(const Attribute& attribute) const;
    bool hasAttribute(std::string_view name, std::string_view localName, const std::string& URI) const;
    // Declares the prefix on the pending tag unless it declares it already; "xml" is never declared.
    bool declare(std::string_view prefix, std::string_view URI);
    // Whether an open element declares a namespace.
    bool scopeDeclares() const { return m_bindings.size() > 1; }

    std::unique_ptr<uint8_t[]> m_out;
    size_t m_size = 0;
    size_t m_capacity = 0;
    std::string m_names;
    std::vector<OpenElement> m_open;
    std::vector<Attribute> m_attributes;
    std::vector<Binding> m_bindings; // in scope, outermost first; the first is "xml"
    size_t m_declarationsEnd = 0;    // where the pending tag's next declaration goes
    bool m_pending = false;
    State m_state = State::Prolog;
};

} // namespace platform
