#include "importexport/QXProjectDocumentImporter.h"

#include "importexport/QXIntermediateXML.h"
#include "importexport/QXProjectXMLReader.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"

#include <algorithm>

namespace {

// "a", "a and b", "a, b and c"; after ten names, how many more.
std::string listOfNames(const std::vector<std::string>& names) {
    const size_t shown = std::min<size_t>(names.size(), 10);
    std::string text;
    for (size_t i = 0; i < shown; ++i) {
        if (i > 0)
            text += (i + 1 == shown && shown == names.size()) ? " and " : ", ";
        text += "\u201C" + names[i] + "\u201D";
    }
    if (shown < names.size())
        text += " and " + std::to_string(names.size() - shown) + " more";
    return text;
}

} // namespace

bool QXProjectDocumentImporter::isValidSourceData(const platform::Data& data, platform::Error* error) {
    return transformSourceData(data, "Project", QXFormatProjectXML, QXProjectXMLReader::intermediateXML, false, error);
}

void QXProjectDocumentImporter::didImportBranch(const platform::XMLElement& element, QXBranchNode& branch) {
    using namespace QXIntermediateXML;
    if (attributeValue(element, "Split").value_or("") == "1")
        m_splitTasks.push_back(branch.title());
    // The reader gives a branch at most one task.
    if (attributeValue(findChild(findChild(element, "TimeInfo"), "Task"), "Manual").value_or("") == "1")
        m_manualTasks.push_back(branch.title());
}

std::shared_ptr<QXDocumentNode> QXProjectDocumentImporter::generateDocumentNode() {
    const bool first = !documentNode();
    auto document = QXZVXMLDocumentImporter::generateDocumentNode();
    if (!document || !first)
        return document;
    for (const auto& [names, what] :
         {std::pair{&m_manualTasks, " scheduled manually in the file; here every task is planned from its links and "
                                    "constraints."},
          std::pair{&m_splitTasks, " split into parts in the file; each is imported as one piece without its breaks."}})
        if (!names->empty())
            document->warningInfo((names->size() == 1 ? "The task " : "The tasks ") + listOfNames(*names) +
                                  (names->size() == 1 ? " is" : " are") + what);
    return document;
}
