/*
 * Loads, stores and inspects a site template whose root object is the generator. Loading goes from
 * file to XML document to object tree, and the generator then keeps the manager used for it, so
 * the manager lives at least as long as the template. The accessors for the bars, content area and
 * image folder forward to the page definition and give null or an empty string while there is
 * none. The template type is not stored but worked out from the items in the bars.
 */
#include "htmlexport/QXPageDefinitionGenerator.h"

#include "htmlexport/QXBarDef.h"
#include "htmlexport/QXContentAreaDef.h"
#include "htmlexport/QXHTMLTemplateClasses.h"
#include "htmlexport/QXLevelListDef.h"
#include "htmlexport/QXPageDef.h"
#include "htmlexport/QXPageItemGroupDef.h"
#include "htmlexport/QXTreeListDef.h"
#include "htmlexport/TemplateChildren.h"

#include "utilities/QuennixErrors.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/FileManager.h"

#include <filesystem>

std::shared_ptr<QXPersistentObjectManager> QXPageDefinitionGenerator::newTemplateManager() {
    registerHTMLTemplateClasses();
    // The template is held by its root, which holds the manager: the manager must not hold the template.
    return std::make_shared<QXPersistentObjectManager>(QXPersistentObjectManager::htmlExportFactory(), false);
}

std::shared_ptr<QXPageDefinitionGenerator>
QXPageDefinitionGenerator::loadFromXMLDocument(const platform::XMLDocument& document,
                                               std::shared_ptr<QXPersistentObjectManager> pom) {
    if (!document || !pom)
        return nullptr;
    // Registered here as well, because a caller may bring a manager that did not come from
    // newTemplateManager().
    registerHTMLTemplateClasses();
    auto found = document.nodesForXPath("/Document/CPageDefinitionGenerator");
    if (!found || found->empty())
        return nullptr;
    try {
        // Loading uses the raw pointer while the pom argument keeps the manager alive. The
        // generator takes over that reference only after the cast has succeeded.
        auto object = QXPersistentObject::persistentObjectWithXMLElement(found->back().asElement(), pom.get());
        auto generator = std::dynamic_pointer_cast<QXPageDefinitionGenerator>(object);
        if (generator)
            generator->m_manager = std::move(pom);
        return generator;
    } catch (const platform::Exception&) {
        // A file whose references contradict each other (an owner that is not there) is no template.
        return nullptr;
    }
}

std::shared_ptr<QXPageDefinitionGenerator> QXPageDefinitionGenerator::templateWithContentsOfFile(const std::string& path,
                                                                                               platform::Error* error) {
    auto document = platform::XMLDocument::withContentsOfFile(path, platform::XMLNodeOptionsNone, error);
    if (!document)
        return nullptr;
    auto generator = loadFromXMLDocument(document, newTemplateManager());
    // A document that was read but yields no generator gets its own error text here. When reading
    // itself fails, the function has already returned above and the error is left to the XML
    // reader.
    if (!generator) {
        if (error)
            *error = errorWithFailureReason("The file is not a site template.");
        return nullptr;
    }
    // A template with no folder of its own looks for images beside its file: /sites/blue/main.tdf
    // gives /sites/blue. A bare file name has no parent path, so the folder stays empty.
    if (generator->imageRootFolder().empty())
        generator->setImageRootFolder(std::filesystem::path(path).parent_path().string());
    return generator;
}

platform::XMLDocument QXPageDefinitionGenerator::templateXMLDocument() {
    // The root has to be named "Document", since loadFromXMLDocument() searches for the generator
    // below that name.
    platform::XMLElement root("Document");
    platform::XMLDocument document(root);
    storePersistentObject(document, *this, pom(), true);
    return document;
}

std::shared_ptr<QXPageDef> QXPageDefinitionGenerator::createNewPageDef() {
    return createChild(m_pageDef, "CPageDef", this);
}

std::shared_ptr<QXBarDef> QXPageDefinitionGenerator::topBar() const { return m_pageDef ? m_pageDef->topBar() : nullptr; }

std::shared_ptr<QXBarDef> QXPageDefinitionGenerator::leftBar() const {
    return m_pageDef ? m_pageDef->leftBar() : nullptr;
}

std::shared_ptr<QXContentAreaDef> QXPageDefinitionGenerator::contentArea() const {
    return m_pageDef ? m_pageDef->contentArea() : nullptr;
}

// The page is held through a pointer to non-const, so its non-const getter runs and may create the
// folder reference even though this method is const.
std::string QXPageDefinitionGenerator::imageRootFolder() const {
    return m_pageDef ? m_pageDef->imageRootFolder() : std::string();
}

void QXPageDefinitionGenerator::setImageRootFolder(const std::string& path) {
    if (m_pageDef)
        m_pageDef->setImageRootFolder(path);
}

// Classifies the template by the second item (index 1) of its left bar. A group there gives 0
// before the top bar is looked at, and a missing left bar or another kind of item also ends at 0.
int QXPageDefinitionGenerator::determineTemplateType() const {
    auto left = leftBar();
    auto navigation = left ? left->childItemAtIndex(1) : nullptr;
    if (dynamic_cast<QXPageItemGroupDef*>(navigation.get()))
        return 0;
    auto top = topBar();
    // The count is tested first, so that index 1 is asked for only when the bar has two items. Top
    // links raise the result by one: a tree list gives 3 without them and 4 with them, a level
    // list 1 and 2.
    const bool topLinks = top && top->childCount() >= 2 &&
                          dynamic_cast<QXPageItemGroupDef*>(top->childItemAtIndex(1).get()) &&
                          (top->barCanHaveRegularLinks() || top->barCanHaveHomeLink() || top->barCanHaveSiteMapLink());
    if (dynamic_cast<QXTreeListDef*>(navigation.get()))
        return topLinks ? 4 : 3;
    if (dynamic_cast<QXLevelListDef*>(navigation.get()))
        return topLinks ? 2 : 1;
    return 0;
}

std::string QXPageDefinitionGenerator::makeFullImagePath(const std::string& path) const {
    auto& files = platform::FileManager::defaultManager();
    if (!path.empty() && files.fileExists(path))
        return path;
    // With folder /t, the path img/a.png is tried as /t/img/a.png. Unlike
    // QXPageItemDef::getAbsoluteFilePath(), the joined form is returned only when a file exists
    // there.
    const std::string joined = joinTemplatePath(imageRootFolder(), path);
    if (!path.empty() && files.fileExists(joined))
        return joined;
    return path;
}

void QXPageDefinitionGenerator::removeAllChildren() { detachChild(m_pageDef); }

bool QXPageDefinitionGenerator::removeChild(QXPersistentObject* child) {
    return removeFromField(m_pageDef, child) || QXPersistentObject::removeChild(child);
}

std::shared_ptr<QXPersistentObject> QXPageDefinitionGenerator::copy() const {
    auto object = QXPersistentObject::copy();
    if (auto generator = std::dynamic_pointer_cast<QXPageDefinitionGenerator>(object)) {
        attachChild(generator->m_pageDef, copyChild(m_pageDef), generator.get());
        // The copy shares the manager instead of getting its own, so the manager stays alive until
        // both generators have let go of it.
        generator->m_manager = m_manager;
    }
    return object;
}

bool QXPageDefinitionGenerator::saveToXMLElement(platform::XMLElement& element, bool recursive) {
    if (recursive)
        saveObjectRef(element, m_pageDef.get(), "m_pPageDef", pom(), true);
    return QXPersistentObject::saveToXMLElement(element, recursive);
}

bool QXPageDefinitionGenerator::loadFromXMLElement(const platform::XMLElement& element) {
    loadChild(m_pageDef, element, "m_pPageDef", this);
    return QXPersistentObject::loadFromXMLElement(element);
}
