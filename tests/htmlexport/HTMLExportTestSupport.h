/*
 * Supplies the HTML export tests with a document built from a text outline and with page
 * templates, read from the bundle or from XML given in the test.
 */
#pragma once

#include "htmlexport/QXPageDefinitionGenerator.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "support/TestSupport.h"
#include "winimport/QXPersistentObjectManager.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UndoManager.h"
#include "platform/xml/XMLDocument.h"

#include <memory>
#include <string>

// A document whose branches are made from an indented outline: each line a title, two spaces a level.
struct MapFixture {
    std::shared_ptr<QXDocumentNode> document = std::make_shared<QXDocumentNode>();

    MapFixture() { document->setUndoManager(std::make_shared<platform::UndoManager>()); }
    // The body runs before the members are destroyed, so work still queued on the main run loop
    // finds the document alive.
    ~MapFixture() { platform::RunLoop::main().runUntilIdle(); }

    // The stack holds the latest branch at each level, so a line's parent is the entry one level
    // up. With Root, First and Second, the last line has level 1: it goes under stack[0], First is
    // dropped and Second takes its place. A line may be at most one level deeper than the line
    // before, or the parent lookup runs past the stack. Returns the first branch, or null if there
    // are no titles.
    std::shared_ptr<QXBranchNode> build(const std::string& outline) {
        std::vector<std::shared_ptr<QXBranchNode>> stack;
        std::shared_ptr<QXBranchNode> first;
        size_t start = 0;
        while (start < outline.size()) {
            size_t end = outline.find('\n', start);
            if (end == std::string::npos)
                end = outline.size();
            const std::string line = outline.substr(start, end - start);
            start = end + 1;
            // Empty lines and lines of spaces have no title and are skipped.
            const size_t indent = line.find_first_not_of(' ');
            if (indent == std::string::npos)
                continue;
            const size_t level = indent / 2;
            auto branch = std::make_shared<QXBranchNode>();
            if (level == 0)
                document->addRootBranch(branch);
            else
                stack[level - 1]->insertBranchAtIndex(branch, -1);
            branch->setTitle(line.substr(indent));
            stack.resize(level);
            stack.push_back(branch);
            if (!first)
                first = branch;
        }
        return first;
    }
};

// The bundled standard template.
inline std::shared_ptr<QXPageDefinitionGenerator> standardTemplate() {
    return QXPageDefinitionGenerator::templateWithContentsOfFile(
        platform::Bundle::main().pathForResource("Standard", "tdf", "Html/Templates"));
}

// A template read from XML text holding the elements under "Document".
inline std::shared_ptr<QXPageDefinitionGenerator> templateFromXML(const std::string& elements) {
    // The elements are wrapped because an XML document needs a single root element.
    auto document = platform::XMLDocument::withXMLString("<Document>" + elements + "</Document>");
    return QXPageDefinitionGenerator::loadFromXMLDocument(document, QXPageDefinitionGenerator::newTemplateManager());
}
