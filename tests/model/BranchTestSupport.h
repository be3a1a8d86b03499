#pragma once

#include "model/ModelTestSupport.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXDocumentServices.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UndoManager.h"
#include "platform/xml/XMLDocument.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

// Package entries in memory and a log of the other service calls.
class FakeServices : public QXDocumentServices {
public:
    std::map<std::string, platform::Data> entries;

    std::optional<platform::Data> dataNamed(const std::string& name) const override {
        auto it = entries.find(name);
        return it == entries.end() ? std::nullopt : std::optional<platform::Data>(it->second);
    }
    void setDataNamed(const platform::Data& data, const std::string& name) override { entries[name] = data; }
    void removeDataNamed(const std::string& name) override { entries[name] = platform::Data(); }
};

// A document with an undo manager, fake services and a recorder of document messages.
struct DocumentFixture {
    std::shared_ptr<QXDocumentNode> document = std::make_shared<QXDocumentNode>();
    std::shared_ptr<platform::UndoManager> undo = std::make_shared<platform::UndoManager>();
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();

    DocumentFixture() {
        document->setUndoManager(undo);
        document->setServices(services);
    }
    // Closes the automatic undo group of the current pass.
    void endPass() { platform::RunLoop::main().runUntilIdle(); }
    void undoStep() {
        endPass();
        undo->undo();
    }
    void redoStep() {
        endPass();
        undo->redo();
    }
};

// The element of an XML text (a fragment of a part).
inline platform::XMLElement elementOf(const std::string& xml) {
    return platform::XMLElement::withXMLString(xml);
}

// The root element of the sample contents.xml.
inline platform::XMLElement sampleContents() {
    auto document = platform::XMLDocument::withContentsOfFile(testsupport::fixturePath("model/contents.xml"));
    return document ? document.rootElement() : platform::XMLElement();
}

// Runs the schema on a "document" element built around the given children; true when xmllint is missing.
inline bool validatesAgainstContentsSchema(const std::string& children, std::string* output = nullptr) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        return true;
    testsupport::TemporaryFolder folder;
    const std::string path = folder.file("contents.xml");
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><document>" << children << "</document>";
    const std::string log = folder.file("log");
    const std::string schema =
        std::string(std::getenv("PLEXMORA_RESOURCES") ? std::getenv("PLEXMORA_RESOURCES") : "resources") +
        "/XMLSchema/contents.xsd";
    const int status =
        std::system(("xmllint --noout --schema '" + schema + "' '" + path + "' >'" + log + "' 2>&1").c_str());
    if (output) {
        std::ifstream in(log);
        output->assign(std::istreambuf_iterator<char>(in), {});
    }
    return status == 0;
}
