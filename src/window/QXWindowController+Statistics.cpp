/*
 * Handles the statistics popover, the bibliography sheets and the loading and saving of custom
 * styles. Each bibliography manager and the popover controller are created when first needed and
 * then kept in the window controller. Loading a style runs a modal file panel and passes the
 * chosen path on to the document. Actions that need a document or a loaded window do nothing
 * without one.
 */
#include "bibliography/QXBibliographyManager.h"
#include "document/QXDocument.h"
#include "inspectors/QXTextNoteInspector.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UserInterfaceItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "window/QXStatisticPopoverController.h"
#include "window/QXWindowController.h"

#include <filesystem>

void QXWindowController::registerStatisticActions() {
    setActionHandler("showStatistic:", [this](platform::UserInterfaceItem* sender) { showStatistic(sender); });
    setActionHandler("loadCustomStyle:", [this](auto*) { loadCustomStyle(); });
    setActionHandler("saveAsCustomStyle:", [this](auto*) {
        if (auto* document = qxDocument())
            document->saveDocumentAsStyle();
    });
    // The bibliography windows, each made once per window and shown as a sheet on it.
    auto sheet = [this](std::shared_ptr<QXBibliographyManager>& slot, auto make, bool citations) {
        // slot refers to a member of the window controller, so a manager made here is found again
        // by the next call. make runs only while the slot is empty.
        auto* document = qxDocument();
        if (!document || !isWindowLoaded())
            return;
        if (!slot)
            slot = make();
        if (citations) {
            // Set at each opening, because the manager is reused while the selection changes. With
            // nothing selected, the target of the previous opening is cleared.
            auto first = selection()->firstNode();
            slot->setCitationTargetId(first ? std::optional<std::string>(first->uniqueId()) : std::nullopt);
        }
        slot->beginSheetForDocument(document->documentNode(), *window());
    };
    setActionHandler("showBibliography:", [this, sheet](auto*) {
        sheet(m_bibliographyGenerator, &QXBibliographyManager::sourceCreator, false);
    });
    setActionHandler("showBibliographyManager:", [this, sheet](auto*) {
        sheet(m_bibliographyManager, &QXBibliographyManager::sourceManager, false);
    });
    // Both actions share one manager and behave alike.
    for (const char* action : {"showCitations:", "editCitation:"})
        setActionHandler(action, [this, sheet](auto*) {
            sheet(m_citationsManager, &QXBibliographyManager::citationsManager, true);
        });
    setActionHandler("showCitationsTextNote:", [this](auto*) {
        // Needs both the expected editor type and a visible text note; otherwise the action has no
        // effect.
        if (auto* editor = dynamic_cast<QXTextNoteInspector*>(&textNoteEditor()); editor && isTextNoteVisible())
            editor->managedCitations();
    });
    // A new style document is the application's to open.
    setActionHandler("createCustomStyle:", [](platform::UserInterfaceItem* sender) {
        // The action goes on under the same name with its original sender, but only to a delegate
        // that responds to it.
        auto& application = platform::Application::shared();
        if (auto* delegate = application.delegate(); delegate && delegate->respondsToAction("createCustomStyle:"))
            application.sendAction("createCustomStyle:", delegate, sender);
    });
}

QXStatisticPopoverController& QXWindowController::statisticController() {
    if (!m_statisticController) {
        m_statisticController = std::make_shared<QXStatisticPopoverController>(this);
        m_statisticController->setPreferedPosition(platform::RectEdge::MinY);
    }
    return *m_statisticController;
}

// The figures are updated before the popover appears. The anchor is the scroll view around the
// document view if there is one, else a sender that is a view in a window, else the document view
// itself.
void QXWindowController::showStatistic(platform::UserInterfaceItem* sender) {
    auto& popover = statisticController();
    popover.statisticInspector().update();
    auto view = documentView();
    if (!view || !isWindowLoaded())
        return;
    platform::View* anchor = view.get();
    platform::Rect rect = view->visibleRect();
    if (auto* scroll = view->enclosingScrollView()) {
        // The rectangle must be in the coordinates of the view it is passed with, so it is
        // converted when the scroll view becomes the anchor.
        rect = scroll->convertRectFromView(rect, view.get());
        anchor = scroll;
    } else if (auto* control = dynamic_cast<platform::View*>(sender); control && control->window()) {
        anchor = control;
        rect = control->visibleRect();
    }
    // Points at the centre with a rectangle of one unit. A visible area from 0, 0 of 800 by 600
    // gives the origin 399.5, 299.5.
    popover.showWithPositioningView(*anchor, {rect.midX() - 0.5, rect.midY() - 0.5, 1, 1});
    // No title bar shows it; window lists and assistive applications name the window by it.
    if (auto* shown = popover.popover() ? popover.popover()->window() : nullptr)
        shown->setTitle(platform::localizedString("Statistics"));
}

void QXWindowController::loadCustomStyle() {
    auto panel = std::make_shared<platform::OpenPanel>();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setAllowsMultipleSelection(false);
    panel->setAllowedFileTypes({"qxstyle"});
    panel->setMessage("Select Style File");
    // The panel starts in the user's styles folder only if that path exists and is a folder;
    // otherwise the panel keeps its own starting place.
    const std::string folder = QXDocument::userStylesFolder();
    bool isFolder = false;
    if (!folder.empty() && platform::FileManager::defaultManager().fileExists(folder, &isFolder) && isFolder)
        panel->setDirectoryURL(folder);
    // Cancelling, or confirming without a file, leaves the document as it is.
    if (panel->runModal() != platform::ModalResponseOK || panel->URLs().empty())
        return;
    openStylePanelDidEnd(panel->URLs().front());
}

// Stores the folder of the chosen file before applying the style: "/a/b/c.qxstyle" stores "/a/b".
// An empty path or a missing document changes nothing, the stored folder included.
void QXWindowController::openStylePanelDidEnd(const std::string& path) {
    auto* document = qxDocument();
    if (!document || path.empty())
        return;
    platform::UserDefaults::standardUserDefaults().setObjectForKey(
        platform::PropertyValue(std::filesystem::path(path).parent_path().string()), "QXLastStyleFolder");
    document->applyDocumentStyleAtPath(path);
}
