/*
 * Compiles stylesheets with libxslt and runs them over documents. A document, bytes or a file all
 * end in compile(), which takes over a parsed tree; both transform() overloads and
 * transformToString() run through apply(), then wrap the result tree or serialize it. Failures
 * come back as a null or empty result with the caller's error set, and libxslt's own messages are
 * collected in a log through handlers that are swapped in for the duration of a call.
 */
#include "platform/xml/XSLTStylesheet.h"

#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLStorage.h"

#include <libxml/parser.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <climits>
#include <vector>

namespace platform {

using detail::XMLErrorLog;
using detail::XMLStorage;

namespace {

// Routes libxslt's and libxml2's global error reports into a log while it lives.
class ErrorCapture {
public:
    // The handlers in force are saved before being replaced, so captures may nest as long as they
    // end in reverse order. Each log is declared before its capture, and so outlives the handlers
    // that point to it.
    explicit ErrorCapture(XMLErrorLog& log)
        : m_xsltFunc(xsltGenericError), m_xsltContext(xsltGenericErrorContext), m_xmlFunc(xmlGenericError),
          m_xmlContext(xmlGenericErrorContext), m_structured(xmlStructuredError),
          m_structuredContext(xmlStructuredErrorContext) {
        xsltSetGenericErrorFunc(&log, XMLErrorLog::generic);
        xmlSetGenericErrorFunc(&log, XMLErrorLog::generic);
        xmlSetStructuredErrorFunc(&log, XMLErrorLog::structured);
    }
    ~ErrorCapture() {
        xsltSetGenericErrorFunc(m_xsltContext, m_xsltFunc);
        xmlSetGenericErrorFunc(m_xmlContext, m_xmlFunc);
        xmlSetStructuredErrorFunc(m_structuredContext, m_structured);
    }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

private:
    xmlGenericErrorFunc m_xsltFunc;
    void* m_xsltContext;
    xmlGenericErrorFunc m_xmlFunc;
    void* m_xmlContext;
    xmlStructuredErrorFunc m_structured;
    void* m_structuredContext;
};

// As libxslt reads stylesheets, without loading a DTD or touching the network.
constexpr int stylesheetOptions = XML_PARSE_NOENT | XML_PARSE_NOCDATA | XML_PARSE_NONET;
// Documents that document() reads are outside input.
constexpr int documentOptions = XML_PARSE_NONET;

using ResultDoc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// Runs the stylesheet over a private copy of the document, since libxslt marks the source tree and strips its
// white space; or over the document itself when `inPlace` (its caller lets it go after).
ResultDoc apply(xsltStylesheetPtr style, const XMLDocument& document, const XSLTStylesheet::Parameters& parameters,
                Error* error, bool inPlace = false) {
    ResultDoc none(nullptr, xmlFreeDoc);
    auto* source = reinterpret_cast<xmlDocPtr>(document.xmlNode());
    if (!source || !style) {
        setError(error, Error(detail::XMLErrorDomain, 1, "There is no document or stylesheet to transform."));
        return none;
    }
    XMLErrorLog log;
    ErrorCapture capture(log);
    // Declared before the context, so that the context is freed while the tree it works on still
    // exists. With `inPlace` this stays null and the caller's document keeps ownership.
    ResultDoc copy(inPlace ? nullptr : xmlCopyDoc(source, 1), xmlFreeDoc);
    xmlDocPtr input = inPlace ? source : copy.get();
    std::unique_ptr<xsltTransformContext, decltype(&xsltFreeTransformContext)> context(
        xsltNewTransformContext(style, input), xsltFreeTransformContext);
    if (!input || !context) {
        setError(error, Error(detail::XMLErrorDomain, 1, "The transformation cannot be set up."));
        return none;
    }
    xsltSetCtxtSecurityPrefs(xsltGetDefaultSecurityPrefs(), context.get());
    xsltSetCtxtParseOptions(context.get(), documentOptions);
    // A context has an error handler of its own; pointing it to the same log keeps all messages
    // for makeError() together.
    xsltSetTransformErrorFunc(context.get(), &log, XMLErrorLog::generic);

    // libxslt takes a flat array of alternating names and values ended by a null: {"a": "1"}
    // becomes "a", "1", null. The pointers borrow from `parameters`, which must stay unchanged
    // until they have been used.
    std::vector<const char*> list;
    for (const auto& [name, value] : parameters) {
        list.push_back(name.c_str());
        list.push_back(value.c_str());
    }
    list.push_back(nullptr);
    // Quoting makes each value a string; otherwise it would be evaluated as an XPath expression,
    // and "1+1" would arrive as 2.
    if (xsltQuoteUserParams(context.get(), list.data()) != 0) {
        setError(error, log.makeError("The stylesheet parameters cannot be set."));
        return none;
    }
    // The parameters are already set in the context, so none are passed here.
    ResultDoc result(xsltApplyStylesheetUser(style, input, nullptr, nullptr, nullptr, context.get()), xmlFreeDoc);
    // A run that failed or was stopped, as by a terminating xsl:message, can still leave a partial
    // tree. The state is checked too, so that such a tree is freed here and not returned as a
    // success.
    if (!result || context->state == XSLT_STATE_ERROR || context->state == XSLT_STATE_STOPPED) {
        setError(error, log.makeError("The stylesheet cannot be applied."));
        return none;
    }
    return result;
}

} // namespace

// Takes ownership of `doc` whatever the outcome. When libxslt returns no stylesheet the tree is
// still ours to free; once there is a stylesheet, the tree belongs to it and freeing both would
// free it twice. A null `doc`, as from a failed copy, ends in the first branch.
XSLTStylesheet XSLTStylesheet::compile(xmlDocPtr doc, Error* error) {
    XMLErrorLog log;
    ErrorCapture capture(log);
    xsltStylesheetPtr style = xsltParseStylesheetDoc(doc);
    if (!style) {
        xmlFreeDoc(doc);
        setError(error, log.makeError("The stylesheet cannot be read."));
        return {};
    }
    if (style->errors > 0) {
        xsltFreeStylesheet(style); // frees the document too
        setError(error, log.makeError("The stylesheet cannot be read."));
        return {};
    }
    XSLTStylesheet stylesheet;
    // Copies of an XSLTStylesheet share this one compiled stylesheet; the last to go frees it
    // together with its document.
    stylesheet.m_stylesheet.reset(style, xsltFreeStylesheet);
    return stylesheet;
}

XSLTStylesheet XSLTStylesheet::withDocument(const XMLDocument& stylesheet, Error* error) {
    detail::initializeXML();
    auto* source = reinterpret_cast<xmlDocPtr>(stylesheet.xmlNode());
    if (!source) {
        setError(error, Error(detail::XMLErrorDomain, 1, "There is no stylesheet document."));
        return {};
    }
    // Compiling alters the tree and takes it over, so the caller's document is copied first.
    return compile(xmlCopyDoc(source, 1), error);
}

XSLTStylesheet XSLTStylesheet::withData(const Data& stylesheet, const std::string& baseURL, Error* error) {
    detail::initializeXML();
    // xmlReadMemory takes the length as an int, so a larger size would not survive the cast below.
    if (stylesheet.length() > INT_MAX) {
        setError(error, Error(detail::XMLErrorDomain, 1, "The stylesheet is too large."));
        return {};
    }
    // Collects the parser's messages only; compile() installs a log of its own for what follows.
    XMLErrorLog log;
    ErrorCapture capture(log);
    xmlDocPtr doc =
        xmlReadMemory(reinterpret_cast<const char*>(stylesheet.bytes()), static_cast<int>(stylesheet.length()),
                      baseURL.empty() ? nullptr : baseURL.c_str(), nullptr, stylesheetOptions);
    if (!doc) {
        setError(error, log.makeError("The stylesheet cannot be read."));
        return {};
    }
    return compile(doc, error);
}

XSLTStylesheet XSLTStylesheet::withContentsOfFile(const std::string& path, Error* error) {
    Data data;
    if (!Data::readFile(path, data, false, error))
        return {};
    // The path doubles as the base URL, so relative xsl:include references resolve beside the
    // file.
    return withData(data, path, error);
}

namespace {

// The result tree as a document of its own.
XMLDocument resultDocument(ResultDoc result) {
    // Kept with libxslt's dictionary: a tree that moves to another document takes its strings out of it.
    xmlDocPtr kept = result.release();
    detail::clearPrivate(reinterpret_cast<xmlNodePtr>(kept));
    // The storage takes over the tree released above.
    auto storage = std::make_shared<XMLStorage>(kept);
    return XMLDocument(detail::refFor(reinterpret_cast<xmlNodePtr>(kept), storage));
}

} // namespace

XMLDocument XSLTStylesheet::transform(const XMLDocument& document, const Parameters& parameters, Error* error) const {
    ResultDoc result = apply(m_stylesheet.get(), document, parameters, error);
    return result ? resultDocument(std::move(result)) : XMLDocument();
}

XMLDocument XSLTStylesheet::transform(XMLDocument&& document, const Parameters& parameters, Error* error) const {
    // Any other handle could observe libxslt's changes to the tree, so the document is used in
    // place only when it is the sole one and is copied otherwise.
    ResultDoc result = apply(m_stylesheet.get(), document, parameters, error, document.isSoleHandle());
    // Let go after apply(), which works on its tree, and on failure as well, since a run in place
    // may already have changed it.
    document = XMLDocument();
    return result ? resultDocument(std::move(result)) : XMLDocument();
}

std::optional<std::string> XSLTStylesheet::transformToString(const XMLDocument& document, const Parameters& parameters,
                                                             Error* error) const {
    ResultDoc result = apply(m_stylesheet.get(), document, parameters, error);
    if (!result)
        return std::nullopt;
    xmlChar* text = nullptr;
    int length = 0;
    if (xsltSaveResultToString(&text, &length, result.get(), m_stylesheet.get()) != 0) {
        setError(error, Error(detail::XMLErrorDomain, 1, "The result of the transformation cannot be written."));
        return std::nullopt;
    }
    // An empty result succeeds with null text, which gives an empty string, not nullopt. The
    // buffer is libxml2's, so it is copied and then released with xmlFree.
    std::string output(reinterpret_cast<const char*>(text), text ? static_cast<size_t>(length) : 0);
    xmlFree(text);
    return output;
}

} // namespace platform
