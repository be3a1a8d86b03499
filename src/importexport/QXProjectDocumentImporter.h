#pragma once

#include "importexport/QXZVXMLDocumentImporter.h"

class QXProjectXMLReader;

// Project XML files: a root named "Project", turned into the intermediate XML by QXProjectXMLReader. The file is
// read twice as it is parsed: validation keeps what the tasks need and gives the intermediate XML without its
// branches (intermediateXmlDoc); generation reads the branches one at a time into the document.
class QXProjectDocumentImporter : public QXZVXMLDocumentImporter {
public:
    static std::unique_ptr<QXDocumentImporter> make() {
        return std::unique_ptr<QXDocumentImporter>(new QXProjectDocumentImporter);
    }
    ~QXProjectDocumentImporter() override;

    std::optional<std::string> iconName() const override { return "i_msproject"; }
    std::vector<std::string> extensions() const override { return {"xml"}; }
    bool isValidSourceData(const platform::Data& data, platform::Error* error) override;
    // The map, with a warning that names the manually scheduled tasks (planned like all others) and one that names
    // the split tasks (each kept as one piece).
    std::shared_ptr<QXDocumentNode> generateDocumentNode() override;

protected:
    void didImportBranch(const platform::XMLElement& element, QXBranchNode& branch) override;

private:
    QXProjectDocumentImporter();

    std::vector<std::string> m_manualTasks;
    std::vector<std::string> m_splitTasks;
    // Between validation and generation: the text and what its first reading kept.
    platform::Data m_source;
    std::unique_ptr<QXProjectXMLReader> m_projectReader;
};
