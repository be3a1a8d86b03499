/*
 * Gives the bibliography tests an open document that is ready to be changed and undone. The
 * fixture opens a package, attaches an undo manager and a recording observer, and makes sure there
 * is a root branch whose id can own citations. It then drains the main run loop and empties the
 * recorder, so a test starts with its own undo group and no old messages. Tests add sources and
 * citations through the helpers and call endStep wherever one undo step should finish.
 */
#pragma once

#include "model/PackageTestSupport.h"
#include "model/QXBibliographySourceNode.h"
#include "model/QXBranchNode.h"
#include "model/QXCitationNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UndoManager.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace bibliographytest {

// Records the bibliography messages of a document.
class BibliographyRecorder : public HSObserver {
public:
    // Holds one entry for each message in order of arrival, the kind and then the key, as in
    // "source title". The node itself is not kept.
    std::vector<std::string> lines;
    void notifiedOfBibliographySourceNodeDidChangeProperty(QXBibliographySourceNode* /*node*/,
                                                           const std::string& key) override {
        lines.push_back("source " + key);
    }
    void notifiedOfCitationNodeDidChangeProperty(QXCitationNode* /*node*/, const std::string& key) override {
        lines.push_back("citation " + key);
    }
    void notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode* /*node*/, const std::string& key) override {
        lines.push_back("document " + key);
    }
    // Hands over the lines and leaves the list empty, so a second call returns only what came in
    // between.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

// An empty document with an undo manager, a recorder and one root branch to own citations.
struct DocumentFixture : ::testing::Test {
    // The undo manager and the recorder are declared before the document, so the fixture lets go
    // of the document first when its members are destroyed.
    std::shared_ptr<platform::UndoManager> undo = std::make_shared<platform::UndoManager>();
    std::shared_ptr<BibliographyRecorder> recorder = std::make_shared<BibliographyRecorder>();
    std::shared_ptr<QXDocumentNode> document;
    std::shared_ptr<QXBranchNode> branch;

    void SetUp() override { openDocument(packagetest::package({{"contents.xml", packagetest::EmptyContents}})); }
    // Can be called again with other data to replace the document. The undo manager and the
    // recorder stay the same objects.
    void openDocument(const platform::Data& data) {
        document = packagetest::open(data);
        ASSERT_TRUE(document);
        document->setUndoManager(undo);
        document->addToObservers(recorder);
        auto roots = document->rootBranches();
        // A package that brings root branches keeps them and the first becomes the owner.
        // Otherwise one is added, because addCitation needs an owner id when none is passed.
        if (roots.empty()) {
            branch = std::make_shared<QXBranchNode>();
            document->addRootBranch(branch);
        } else {
            branch = roots.front();
        }
        // The run loop is drained before the recorder is emptied, so messages sent while it runs
        // are dropped too and the setup stays out of the test's first undo step.
        endStep();
        recorder->take();
    }
    // The body runs before the members are destroyed, so pending run loop work still finds the
    // document, the recorder and the undo manager alive.
    ~DocumentFixture() override { platform::RunLoop::main().runUntilIdle(); }

    // Closes the undo group of the changes so far.
    static void endStep() { platform::RunLoop::main().runUntilIdle(); }

    // An empty author leaves the attribute out altogether instead of storing a list with a blank
    // person.
    std::shared_ptr<QXBibliographySourceNode> addBook(const std::string& title, const std::string& author = {}) {
        QXBibliographyAttributes attributes{{"title", title}};
        if (!author.empty())
            attributes["Author"] = QXPersonList{QXPersonItem::withString(author)};
        auto book = QXBibliographySourceNode::withTypeAttributes(QXBibliographyTypeBook, attributes);
        document->addBibliographySource(book);
        return book;
    }
    // Without an owner the citation belongs to the fixture's branch. Pages left at nullopt mean
    // none were given, which is different from an empty string.
    std::shared_ptr<QXCitationNode> addCitation(const QXBibliographySourceNode& source,
                                                const std::optional<std::string>& pages = std::nullopt,
                                                const QXNode* owner = nullptr) {
        auto citation = std::make_shared<QXCitationNode>(source.uniqueId(), (owner ? owner : branch.get())->uniqueId());
        citation->setPages(pages);
        document->addCitation(citation);
        return citation;
    }
};

} // namespace bibliographytest
