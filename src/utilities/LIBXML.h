#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/xml/XMLDocument.h"

#include <map>
#include <optional>
#include <string>

// XSLT through libxslt over serialised XML.

// Applies the stylesheet to the XML text and answers the result document as libxml2 dumps it; null when the
// stylesheet does not compile or the transformation fails. A missing stylesheet raises
// InternalInconsistencyException. The arguments are accepted and, as the callers pass none, not applied.
std::optional<platform::Data> xmlLibDataByApplyingXSLT(const platform::Data& xml, const platform::Data* xsltData,
                                                       const std::map<std::string, std::string>& arguments = {});
// The same with the stylesheet given as text (taken as UTF-8).
std::optional<platform::Data> xmlLibDataByApplyingXSLTString(const platform::Data& xml, const std::string& xslt,
                                                             const std::map<std::string, std::string>& arguments = {});

// The document's XML text transformed by the stylesheet and read back as a document with
// XMLDocumentTidyXML. Null without an error when the stylesheet does not compile or apply; null or a
// repaired document with the parse error when the result is not well-formed XML.
platform::XMLDocument objectFromXMLLibByApplyingXSLTArguments(const platform::XMLDocument& document,
                                                              const platform::Data* xsltData,
                                                              const std::map<std::string, std::string>& arguments = {},
                                                              platform::Error* error = nullptr);
platform::XMLDocument
objectFromXMLLibByApplyingXSLTStringArguments(const platform::XMLDocument& document, const std::string& xslt,
                                              const std::map<std::string, std::string>& arguments = {},
                                              platform::Error* error = nullptr);
