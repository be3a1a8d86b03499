#include "window/QXHTMLExportPane.h"

#include "exporting/QXExportRun.h"
#include "htmlexport/QXHTMLExportViewController.h"
#include "importexport/QXExportTypes.h"
#include "model/QXDocumentNode.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/Matrix.h"
#include "platform/ui/View.h"
#include "window/QXExportPanelController.h"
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
    const platform::Rect bounds = m_exportView->bounds();
    m_sitePane->templateCategories();
    const auto& templates = m_sitePane->currentTemplates();
    if (!templates.empty()) {
        auto prototype = std::make_shared<platform::ButtonCell>("");
        prototype->setButtonType(platform::ButtonType::PushOnPushOff);
        const auto count = int64_t(templates.size());
        // The row sits at the top of the pane, whichever way the pane's view is flipped.
        const double y = m_exportView->isFlipped() ? bounds.minY() : bounds.maxY() - TemplateRowHeight;
        m_templateMatrix = std::make_shared<platform::Matrix>(
            platform::Rect{bounds.minX(), y, bounds.width(), TemplateRowHeight - 4}, platform::MatrixMode::Radio,
            prototype, 1, count);
        m_templateMatrix->setIntercellSpacing({4, 0});
        m_templateMatrix->setCellSize({(bounds.width() - 4 * double(count - 1)) / double(count), TemplateRowHeight - 4});
        for (int64_t i = 0; i < count; ++i) {
            auto cell = m_templateMatrix->cellAtRowColumn(0, i);
            if (auto* button = dynamic_cast<platform::ButtonCell*>(cell.get()))
                button->setTitle(templates[size_t(i)].readableTemplateName);
            cell->setTag(i);
        }
        if (m_sitePane->selectedTemplateIndex() >= 0)
            m_templateMatrix->selectCellAtRowColumn(0, m_sitePane->selectedTemplateIndex());
        m_templateMatrix->setAction("chooseTemplate:");
        m_templateMatrix->setTarget(m_exportView);
        m_exportView->setActionHandler("chooseTemplate:", [this](auto*) { chooseTemplate(); });
        m_exportView->addSubview(m_templateMatrix);
    }
    const auto& view = m_sitePane->view();
    const double below = m_templateMatrix ? TemplateRowHeight : 0;
    view->setFrame({bounds.minX(), m_exportView->isFlipped() ? bounds.minY() + below : bounds.minY(), bounds.width(),
                    bounds.height() - below});
    m_exportView->addSubview(view);
}

void QXHTMLExportPane::chooseTemplate() {
    if (auto cell = m_templateMatrix ? m_templateMatrix->selectedCell() : nullptr)
        m_sitePane->templateWasChanged(int(cell->tag()));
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
