/*
 * Imports project XML in two parses of the same text, so that the branches need not all be held as
 * XML at once. isValidSourceData() must come first: it runs the first parse and keeps the reader,
 * the head without branches and the text. generateDocumentNode() then parses the text again,
 * builds the branches one by one and adds warnings from the titles that didImportBranch()
 * collected.
 */
#include "importexport/QXProjectDocumentImporter.h"

#include "importexport/QXIntermediateXML.h"
#include "importexport/QXProjectXMLReader.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"

#include <algorithm>
#include <vector>

namespace {

// "a", "a and b", "a, b and c"; after ten names, how many more.
std::string listOfNames(const std::vector<std::string>& names) {
    const size_t shown = std::min<size_t>(names.size(), 10);
    std::string text;
    for (size_t i = 0; i < shown; ++i) {
        // With 3 names the last is joined by "and"; with 12, ten are shown, all joined by commas,
        // and " and 2 more" follows.
        if (i > 0)
            text += (i + 1 == shown && shown == names.size()) ? " and " : ", ";
        text += "\u201C" + names[i] + "\u201D";
    }
    if (shown < names.size())
        text += " and " + std::to_string(names.size() - shown) + " more";
    return text;
}

} // namespace

QXProjectDocumentImporter::QXProjectDocumentImporter() = default;

QXProjectDocumentImporter::~QXProjectDocumentImporter() = default;

bool QXProjectDocumentImporter::isValidSourceData(const platform::Data& data, platform::Error* error) {
    // What an earlier validation kept goes first, so that a failed one leaves no reader and
    // generation takes the base class's path.
    m_sourceRepairs.clear();
    m_projectReader.reset();
    m_source = {};
    if (refusedByRootName(data, "Project", QXFormatProjectXML, error))
        return false;
    auto reader = std::make_unique<QXProjectXMLReader>();
    auto source = parseSourceXML(
        data, false, error, &m_sourceRepairs,
        [&](const platform::XMLElement& element) { return reader->firstRead(element); },
        QXProjectXMLReader::HandOverDepth);
    if (!source)
        return false;
    if (source.rootElement().name() != "Project") {
        setLastError(wrongFormatError(QXFormatProjectXML));
        if (error)
            *error = lastError();
        return false;
    }
    if (!reader->finishFirstReading(source, error))
        return false;
    m_intermediateXmlDoc = reader->head();
    m_projectReader = std::move(reader);
    m_source = data;
    return true;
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
    if (isGenerated() || !m_projectReader || !m_intermediateXmlDoc)
        return QXZVXMLDocumentImporter::generateDocumentNode();
    beginDocument(m_intermediateXmlDoc.rootElement());
    // Each branch's parent is the branch last read one level up.
    std::vector<QXBranchNode*> parents;
    auto read = [&](const platform::XMLElement& element, size_t depth) {
        // For depths 0, 1, 2, 1 the fourth branch cuts the list to one entry, so its parent is the
        // first branch; a depth with no branch one level up gives a null parent.
        parents.resize(std::min(depth, parents.size()));
        QXBranchNode* parent = depth > 0 && depth == parents.size() ? parents.back() : nullptr;
        parents.push_back(importBranch(element, parent).get());
    };
    auto& reader = *m_projectReader;
    // The text and hand-over depth are those of validation, because the reader matches tasks to
    // its first reading by their order alone.
    auto source = parseSourceXML(
        m_source, false, nullptr, nullptr,
        [&](const platform::XMLElement& element) { return reader.secondRead(element, read); },
        QXProjectXMLReader::HandOverDepth);
    // If the parse handed nothing over, the reader walks the tree here, so this must run before
    // the tree is released.
    reader.finishSecondReading(source, read);
    source = {};
    // The reader and the text have served; with the reader gone, a later call takes the base
    // class's path.
    m_projectReader.reset();
    m_source = {};
    auto document = finishDocument();
    if (!document)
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
