#include "importexport/QXXMLDocumentImporter.h"

#include "importexport/QXIntermediateXML.h"
#include "importexport/QXProjectXMLReader.h"
#include "importexport/QXZVXMLDocumentImporter.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Log.h"
#include "platform/xml/XMLElement.h"

#include <algorithm>
#include <map>
#include <set>

using namespace QXIntermediateXML;

// The registry's reader, driven by this importer after it has checked and pruned the intermediate XML.
class QXXMLDocumentImporter::Reader : public QXZVXMLDocumentImporter {
public:
    bool transform(platform::XMLDocument source, platform::Error* error) {
        m_intermediateXmlDoc = QXProjectXMLReader::intermediateXML(std::move(source), error);
        return bool(m_intermediateXmlDoc);
    }
    platform::XMLDocument& intermediate() { return m_intermediateXmlDoc; }
    void progressTo(double value) { setProgress(value); }
};

namespace {

size_t countOf(const std::string& text, char c) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), c));
}

// Removes every child element of the element with one of the qualified names.
void removeChildren(platform::XMLElement& element, const std::set<std::string>& names) {
    auto children = element.childElements();
    for (auto& child : children)
        if (names.count(child.name()))
            child.detach();
}

} // namespace

QXXMLDocumentImporter::QXXMLDocumentImporter() : m_reader(std::make_unique<Reader>()) {}

QXXMLDocumentImporter::~QXXMLDocumentImporter() = default;

std::unique_ptr<QXXMLDocumentImporter> QXXMLDocumentImporter::importerWithXMLDocumentData(const platform::Data& data,
                                                                                        platform::Error* error) {
    if (error)
        *error = {};
    // Outside XML is read without network, document type loading or entities.
    auto source = QXZVXMLDocumentImporter::parseSourceXML(data, false, error);
    if (!source)
        return nullptr;
    std::unique_ptr<QXXMLDocumentImporter> importer(new QXXMLDocumentImporter);
    if (!importer->m_reader->transform(std::move(source), error))
        return nullptr;
    return importer;
}

std::shared_ptr<QXDocumentNode> QXXMLDocumentImporter::generateDocumentNode() {
    if (auto made = m_reader->documentNode())
        return made;
    m_refusal = checkAndStrip();
    if (!m_refusal.empty()) {
        platform::log("QXXMLDocumentImporter: " + m_refusal);
        return nullptr;
    }
    return m_reader->generateDocumentNode();
}

std::string QXXMLDocumentImporter::checkAndStrip() {
    auto& document = m_reader->intermediate();
    auto root = document ? document.rootElement() : platform::XMLElement();
    if (!root || root.name() != qualifiedName(RootName))
        return "The root is no " + qualifiedName(RootName) + " element.";
    if (!root.attributeValue("Time"))
        return "The root carries no Time.";
    removeChildren(root, {qualifiedName("DocumentResources")});

    // Every branch, depth first, with its identifier.
    std::vector<platform::XMLElement> branches;
    std::vector<platform::XMLElement> pending{root};
    while (!pending.empty()) {
        auto element = pending.back();
        pending.pop_back();
        for (auto& child : element.childElements()) {
            if (child.name() == qualifiedName("Branch"))
                branches.push_back(child);
            if (child.name() == qualifiedName("Roots") || child.name() == qualifiedName("SubBranches") ||
                child.name() == qualifiedName("Branch"))
                pending.push_back(child);
        }
    }
    std::map<std::string, platform::XMLElement> byId;
    for (auto& branch : branches)
        if (auto identifier = branch.attributeValue("Id"))
            byId[*identifier] = branch;
    auto hasTask = [](const platform::XMLElement& branch) {
        auto timeInfo = findChild(branch, "TimeInfo");
        return timeInfo && (timeInfo.attributeValue("Start") || timeInfo.attributeValue("End"));
    };

    for (auto& branch : branches) {
        auto text = findChild(branch, "BranchText");
        if (!text)
            return "A branch has no BranchText.";
        for (const char* name : {"Color", "BackgroundColor"})
            if (auto value = text.attributeValue(name); value && !colorFromString(*value))
                return std::string("A branch text's ") + name + " is no colour: " + *value;
        if (auto font = text.attributeValue("Font"); font && countOf(*font, ',') != 2)
            return "A branch text's font is not \"name,size,style\": " + *font;
        if (auto timeInfo = findChild(branch, "TimeInfo"))
            for (const char* name : {"Start", "End"})
                if (auto value = timeInfo.attributeValue(name); value && countOf(*value, 'T') != 1)
                    return std::string("A date is not one date and time: ") + *value;
        for (auto& timeInfo : branch.childElements()) {
            if (timeInfo.name() != qualifiedName("TimeInfo"))
                continue;
            for (auto& task : timeInfo.childElements()) {
                auto predecessors = findChild(task, "Predecessors");
                if (!predecessors)
                    continue;
                for (auto& link : predecessors.childElements()) {
                    auto identifier = link.attributeValue("Predecessor");
                    auto found = identifier ? byId.find(*identifier) : byId.end();
                    if (found != byId.end() && (!hasTask(found->second) || !hasTask(branch)))
                        return "A task link names a branch without a task: " + *identifier;
                }
            }
        }
        removeChildren(branch, {qualifiedName("BranchPicture"), qualifiedName("Boundary"),
                                qualifiedName("BranchResources")});
        branch.removeAttributeForName("Icons");
    }
    return {};
}

std::shared_ptr<QXDocumentNode> QXXMLDocumentImporter::documentNode() const {
    return m_reader->documentNode();
}

double QXXMLDocumentImporter::progress() const {
    return m_reader->progress();
}

void QXXMLDocumentImporter::setProgress(double progress) {
    m_reader->progressTo(progress);
}

const platform::XMLDocument& QXXMLDocumentImporter::intermediateXmlDoc() const {
    return m_reader->intermediateXmlDoc();
}
