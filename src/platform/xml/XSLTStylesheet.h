#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

struct _xmlDoc;
struct _xsltStylesheet;

namespace platform {

class XMLDocument;

// A compiled XSLT stylesheet (libxslt, with the EXSLT extensions). Transformations may read local files
// (xsl:include, xsl:import, document()) but never the network, and never write files or folders.
// Stylesheets are the application's own resources: they are read with their internal entities expanded.
class XSLTStylesheet {
public:
    // Parameter name to value; each value reaches the stylesheet as a literal string.
    using Parameters = std::map<std::string, std::string>;

    XSLTStylesheet() = default; // null
    static XSLTStylesheet withDocument(const XMLDocument& stylesheet, Error* error = nullptr);
    // `baseURL` resolves relative xsl:include and document() references.
    static XSLTStylesheet withData(const Data& stylesheet, const std::string& baseURL = {}, Error* error = nullptr);
    static XSLTStylesheet withContentsOfFile(const std::string& path, Error* error = nullptr);

    explicit operator bool() const { return m_stylesheet != nullptr; }

    // The result tree as a document; null with the error when the transformation fails.
    XMLDocument transform(const XMLDocument& document, const Parameters& parameters = {}, Error* error = nullptr) const;
    // The same for a document handed over, which is let go: transformed where it lies, without a copy, when no
    // other handle refers to it or into it.
    XMLDocument transform(XMLDocument&& document, const Parameters& parameters = {}, Error* error = nullptr) const;
    // The output as xsl:output describes it (method, encoding, indentation); nullopt with the error when
    // the transformation fails.
    std::optional<std::string> transformToString(const XMLDocument& document, const Parameters& parameters = {},
                                                 Error* error = nullptr) const;

private:
    static XSLTStylesheet compile(_xmlDoc* doc, Error* error);

    std::shared_ptr<_xsltStylesheet> m_stylesheet;
};

} // namespace platform
