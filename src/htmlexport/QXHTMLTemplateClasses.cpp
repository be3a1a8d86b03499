/*
 * Fills the persistent-object registry with a factory for each class a site template can contain.
 * The abstract-looking definitions and the QXHTML classes that render them are registered side by
 * side, each under its own class name. The work runs inside a call_once, so it can be requested
 * from several places and threads.
 */
#include "htmlexport/QXHTMLTemplateClasses.h"

#include "winimport/QXFileHandle.h"
#include "htmlexport/QXHTMLBar.h"
#include "htmlexport/QXHTMLButton.h"
#include "htmlexport/QXHTMLContentArea.h"
#include "htmlexport/QXHTMLLevelList.h"
#include "htmlexport/QXHTMLLink.h"
#include "htmlexport/QXHTMLPage.h"
#include "htmlexport/QXHTMLPageItemGroup.h"
#include "htmlexport/QXHTMLText.h"
#include "htmlexport/QXHTMLTreeList.h"
#include "htmlexport/QXPageDefinitionGenerator.h"

#include "winimport/QXPersistentObjectManager.h"

#include <mutex>

namespace {

template <typename T> void registerTemplateClass(const char* name) {
    // The factory makes a default-constructed object, so T needs a public default constructor.
    QXPersistentObjectManager::registerClass(name, [] { return std::make_shared<T>(); });
}

} // namespace

void registerHTMLTemplateClasses() {
    static std::once_flag once;
    // Threads that arrive during the first call wait until the whole list is registered. If a
    // registration throws, the flag stays unset and the next call starts the list again.
    std::call_once(once, [] {
        registerTemplateClass<QXPageDefinitionGenerator>("QXPageDefinitionGenerator");
        registerTemplateClass<QXPageDef>("QXPageDef");
        registerTemplateClass<QXBarDef>("QXBarDef");
        registerTemplateClass<QXPageItemGroupDef>("QXPageItemGroupDef");
        registerTemplateClass<QXTextDef>("QXTextDef");
        registerTemplateClass<QXLinkDef>("QXLinkDef");
        registerTemplateClass<QXButtonDef>("QXButtonDef");
        registerTemplateClass<QXContentAreaDef>("QXContentAreaDef");
        registerTemplateClass<QXTreeListDef>("QXTreeListDef");
        registerTemplateClass<QXLevelListDef>("QXLevelListDef");
        registerTemplateClass<QXFileHandle>("QXFileHandle");
        registerTemplateClass<QXHTMLPage>("QXHTMLPage");
        registerTemplateClass<QXHTMLBar>("QXHTMLBar");
        registerTemplateClass<QXHTMLPageItemGroup>("QXHTMLPageItemGroup");
        registerTemplateClass<QXHTMLText>("QXHTMLText");
        registerTemplateClass<QXHTMLLink>("QXHTMLLink");
        registerTemplateClass<QXHTMLButton>("QXHTMLButton");
        registerTemplateClass<QXHTMLContentArea>("QXHTMLContentArea");
        registerTemplateClass<QXHTMLTreeList>("QXHTMLTreeList");
        registerTemplateClass<QXHTMLLevelList>("QXHTMLLevelList");
    });
}
