#pragma once

#include "window/QXExportViewController.h"

#include <memory>

namespace platform {
class Matrix;
}

class QXHTMLExportViewController;

// The export sheet's pane of a web-site export: the site pane of the HTML export (templates, their options,
// placements, the branch to export), which reads and writes the document's "export.html" set itself.
class QXHTMLExportPane : public QXExportViewController {
public:
    QXHTMLExportPane(const ExportOptions& options, QXWindowController& windowController);
    ~QXHTMLExportPane() override;

    QXHTMLExportViewController& sitePane() const { return *m_sitePane; }
    // The row of the shown templates above the site pane, one radio button each; choosing one chooses the template.
    platform::Matrix* templateMatrix() const { return m_templateMatrix.get(); }
    // The chosen template; the bundled default when none is chosen or it does not load.
    std::shared_ptr<QXPageDefinitionGenerator> pageDefGenerator() override;

    // Makes this pane the sheet's pane of web-site exports.
    static void registerPane();

protected:
    void viewDidLoad() override;
    platform::Size viewSize() const override { return {520, 330}; }
    static constexpr double TemplateRowHeight = 28;

private:
    void chooseTemplate();

    std::unique_ptr<QXHTMLExportViewController> m_sitePane;
    std::shared_ptr<platform::Matrix> m_templateMatrix;
};
