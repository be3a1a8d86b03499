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

template <typename T> void add(const char* name) {
    QXPersistentObjectManager::registerClass(name, [] { return std::make_shared<T>(); });
}

} // namespace

void registerHTMLTemplateClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        add<QXPageDefinitionGenerator>("QXPageDefinitionGenerator");
        add<QXPageDef>("QXPageDef");
        add<QXBarDef>("QXBarDef");
        add<QXPageItemGroupDef>("QXPageItemGroupDef");
        add<QXTextDef>("QXTextDef");
        add<QXLinkDef>("QXLinkDef");
        add<QXButtonDef>("QXButtonDef");
        add<QXContentAreaDef>("QXContentAreaDef");
        add<QXTreeListDef>("QXTreeListDef");
        add<QXLevelListDef>("QXLevelListDef");
        add<QXFileHandle>("QXFileHandle");
        add<QXHTMLPage>("QXHTMLPage");
        add<QXHTMLBar>("QXHTMLBar");
        add<QXHTMLPageItemGroup>("QXHTMLPageItemGroup");
        add<QXHTMLText>("QXHTMLText");
        add<QXHTMLLink>("QXHTMLLink");
        add<QXHTMLButton>("QXHTMLButton");
        add<QXHTMLContentArea>("QXHTMLContentArea");
        add<QXHTMLTreeList>("QXHTMLTreeList");
        add<QXHTMLLevelList>("QXHTMLLevelList");
    });
}
