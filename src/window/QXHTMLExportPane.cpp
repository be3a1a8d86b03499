#include "window/QXHTMLExportPane.h"

#include "htmlexport/QXHTMLExportViewController.h"
#include "importexport/QXExportTypes.h"
#include "model/QXDocumentNode.h"
#include "platform/ui/View.h"
#include "window/QXExportPanelController.h"
#include "window/QXExportRun.h"
#include "window/QXWindowController.h"

#include <mutex>

QXHTMLExportPane::QXHTMLExportPane(const ExportOptions& options, QXWindowController& windowController)
    : QXExportViewController(options, "HTMLExportIB", QXExportTypes::HTML, &windowController) {
    auto* document = windowController.documentNode();
    m_sitePane = std::make_unique<QXHTMLExportViewController>(
        std::static_pointer_cast<QXDocumentNode>(document->shared_from_this()));
}

QXHTMLExportPane::~QXHTMLExportPane() = default;

void QXHTMLExportPane::viewDidLoad() {
    const auto& view = m_sitePane->view();
    view->setFrame(m_exportView->bounds());
    m_exportView->addSubview(view);
}

std::shared_ptr<QXPageDefinitionGenerator> QXHTMLExportPane::pageDefGenerator() {
    const auto& templates = m_sitePane->currentTemplates();
    const int index = m_sitePane->selectedTemplateIndex();
    if (index >= 0 && size_t(index) < templates.size() && templates[size_t(index)].pageDefinition)
        return templates[size_t(index)].pageDefinition;
    return QXExportRun::loadSiteTemplate("");
}

void QXHTMLExportPane::registerPane() {
    static std::once_flag once;
    std::call_once(once, [] {
        QXExportPanelController::setOptionPaneMaker(
            QXExportTypes::HTML, [](QXWindowController& controller, const ExportOptions& options) {
                return std::unique_ptr<QXExportViewController>(new QXHTMLExportPane(options, controller));
            });
    });
}
