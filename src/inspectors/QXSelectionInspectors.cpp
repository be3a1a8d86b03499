#include "inspectors/QXSelectionInspectors.h"

#include "inspectors/QXBranchInspector.h"
#include "inspectors/QXCommentInspector.h"
#include "inspectors/QXConnectionInspector.h"
#include "inspectors/QXFilterInspector.h"
#include "inspectors/QXIconsInspector.h"
#include "inspectors/QXPictureInspector.h"

void QXRegisterSelectionInspectors(std::map<std::string, std::function<std::shared_ptr<QXInspectorController>()>>& makers) {
    makers["QXBranchInspector"] = [] { return std::make_shared<QXBranchInspector>(); };
    makers["QXPictureInspector"] = [] { return std::make_shared<QXPictureInspector>(); };
    makers["QXCommentInspector"] = [] { return std::make_shared<QXCommentInspector>(); };
    makers["QXConnectionInspector"] = [] { return std::make_shared<QXConnectionInspector>(); };
    makers["QXIconsInspector"] = [] { return std::make_shared<QXIconsInspector>(); };
    makers["QXFilterInspector"] = [] { return std::make_shared<QXFilterInspector>(); };
}
