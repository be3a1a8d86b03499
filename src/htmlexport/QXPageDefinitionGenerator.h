#pragma once

#include "winimport/QXPersistentObject.h"

#include "platform/foundation/Error.h"
#include "platform/xml/XMLDocument.h"

#include <memory>
#include <string>

class QXBarDef;
class QXContentAreaDef;
class QXPageDef;
class QXPersistentObjectManager;

// The root of a site template: holds the page definition. Template files (".tdf") hold the tree in the
// persistent-object XML form, read through a manager with the HTML factory, so a loaded template is made of
// the rendering classes. The generator keeps its manager alive.
class QXPageDefinitionGenerator : public QXPersistentObject {
public:
    QXPageDefinitionGenerator() = default;
    const char* className() const override { return "QXPageDefinitionGenerator"; }

    // A manager with the HTML factory, its classes registered.
    static std::shared_ptr<QXPersistentObjectManager> newTemplateManager();
    // The last "CPageDefinitionGenerator" element under "Document", loaded; none for anything else.
    static std::shared_ptr<QXPageDefinitionGenerator> loadFromXMLDocument(const platform::XMLDocument& document,
                                                                          std::shared_ptr<QXPersistentObjectManager> pom);
    // Reads a template file; an empty image root folder becomes the file's folder.
    static std::shared_ptr<QXPageDefinitionGenerator> templateWithContentsOfFile(const std::string& path,
                                                                                 platform::Error* error = nullptr);
    // The template as a document with the root "Document", stored recursively.
    platform::XMLDocument templateXMLDocument();

    const std::shared_ptr<QXPageDef>& page() const { return m_pageDef; }
    std::shared_ptr<QXPageDef> createNewPageDef();
    std::shared_ptr<QXBarDef> topBar() const;
    std::shared_ptr<QXBarDef> leftBar() const;
    std::shared_ptr<QXContentAreaDef> contentArea() const;
    std::string imageRootFolder() const;
    void setImageRootFolder(const std::string& path);

    // 0 buttons or links, 1/2 level list, 3/4 tree list (the higher without, the lower... with top links).
    int determineTemplateType() const;
    // The path when a file is there, else joined to the image root folder when a file is there, else as given.
    std::string makeFullImagePath(const std::string& path) const;

    const std::shared_ptr<QXPersistentObjectManager>& manager() const { return m_manager; }

    void removeAllChildren() override;
    bool removeChild(QXPersistentObject* child) override;
    std::shared_ptr<QXPersistentObject> copy() const override;
    bool saveToXMLElement(platform::XMLElement& element, bool recursive) override;
    bool loadFromXMLElement(const platform::XMLElement& element) override;

private:
    std::shared_ptr<QXPageDef> m_pageDef;
    std::shared_ptr<QXPersistentObjectManager> m_manager;
};
