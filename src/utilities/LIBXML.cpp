#include "utilities/LIBXML.h"

#include "platform/foundation/Exception.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>

#include <climits>
#include <memory>
#include <mutex>

namespace {

using DocumentPointer = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

DocumentPointer parse(const platform::Data& data) {
    if (data.length() > static_cast<size_t>(INT_MAX))
        return DocumentPointer(nullptr, xmlFreeDoc);
    // No network, no external entities: the text comes from outside the application.
    return DocumentPointer(xmlReadMemory(reinterpret_cast<const char*>(data.bytes()), static_cast<int>(data.length()),
                                         nullptr, "UTF-8", XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                           xmlFreeDoc);
}

std::optional<platform::Data> xsltTransform(const platform::Data& xml, const platform::Data& xsltData) {
    DocumentPointer document = parse(xml);
    DocumentPointer stylesheetDocument = parse(xsltData);
    if (!document || !stylesheetDocument)
        return std::nullopt;
    // The stylesheet owns its document once it compiles.
    std::unique_ptr<xsltStylesheet, decltype(&xsltFreeStylesheet)> stylesheet(
        xsltParseStylesheetDoc(stylesheetDocument.get()), xsltFreeStylesheet);
    if (!stylesheet)
        return std::nullopt;
    stylesheetDocument.release();
    if (stylesheet->errors != 0)
        return std::nullopt;

    // Stylesheets may read local files but never the network, and never write.
    std::unique_ptr<xsltSecurityPrefs, decltype(&xsltFreeSecurityPrefs)> security(xsltNewSecurityPrefs(),
                                                                                  xsltFreeSecurityPrefs);
    std::unique_ptr<xsltTransformContext, decltype(&xsltFreeTransformContext)> context(
        xsltNewTransformContext(stylesheet.get(), document.get()), xsltFreeTransformContext);
    if (!security || !context)
        return std::nullopt;
    for (xsltSecurityOption option : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY, XSLT_SECPREF_READ_NETWORK,
                                      XSLT_SECPREF_WRITE_NETWORK})
        xsltSetSecurityPrefs(security.get(), option, xsltSecurityForbid);
    xsltSetCtxtSecurityPrefs(security.get(), context.get());

    DocumentPointer result(
        xsltApplyStylesheetUser(stylesheet.get(), document.get(), nullptr, nullptr, nullptr, context.get()),
        xmlFreeDoc);
    if (!result || context->state != XSLT_STATE_OK)
        return std::nullopt;
    xmlChar* bytes = nullptr;
    int length = 0;
    xmlDocDumpMemory(result.get(), &bytes, &length);
    if (!bytes)
        return std::nullopt;
    platform::Data out(bytes, static_cast<size_t>(length));
    xmlFree(bytes);
    return out;
}

} // namespace

std::optional<platform::Data> xmlLibDataByApplyingXSLT(const platform::Data& xml, const platform::Data* xsltData,
                                                       const std::map<std::string, std::string>& arguments) {
    PLATFORM_PARAMETER_ASSERT(xsltData);
    (void)arguments; // no stylesheet of the system takes parameters
    // libxslt's globals are cleaned after every call; calls from several threads take turns so that no
    // transformation runs while another cleans up.
    static std::mutex libxsltGlobals;
    std::lock_guard<std::mutex> lock(libxsltGlobals);
    std::optional<platform::Data> result = xsltTransform(xml, *xsltData);
    xsltCleanupGlobals();
    return result;
}

std::optional<platform::Data> xmlLibDataByApplyingXSLTString(const platform::Data& xml, const std::string& xslt,
                                                             const std::map<std::string, std::string>& arguments) {
    platform::Data data(xslt);
    return xmlLibDataByApplyingXSLT(xml, &data, arguments);
}

platform::XMLDocument objectFromXMLLibByApplyingXSLTArguments(const platform::XMLDocument& document,
                                                              const platform::Data* xsltData,
                                                              const std::map<std::string, std::string>& arguments,
                                                              platform::Error* error) {
    PLATFORM_PARAMETER_ASSERT(xsltData);
    std::optional<platform::Data> result = xmlLibDataByApplyingXSLT(document.XMLData(), xsltData, arguments);
    if (!result)
        return {};
    return platform::XMLDocument::withData(*result, platform::XMLDocumentTidyXML, error);
}

platform::XMLDocument objectFromXMLLibByApplyingXSLTStringArguments(const platform::XMLDocument& document,
                                                                    const std::string& xslt,
                                                                    const std::map<std::string, std::string>& arguments,
                                                                    platform::Error* error) {
    platform::Data data(xslt);
    return objectFromXMLLibByApplyingXSLTArguments(document, &data, arguments, error);
}
