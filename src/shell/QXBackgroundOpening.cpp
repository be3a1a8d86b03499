/*
 * Reads a native package and lays out its map on a worker thread, then hands the result to a
 * callback on the main run loop. start schedules the progress panel and launches the thread; the
 * thread fills in the node, the error and the laid-out map, then posts its end, after which the
 * main thread reads them. Cancelling sets an atomic flag and hides the panel but does not
 * interrupt a read under way. The destructor joins the thread, so the object outlives it.
 */
#include "shell/QXBackgroundOpening.h"

#include "canvas/QXLayoutContext.h"
#include "document/QXDocument.h"
#include "model/QXDocumentNode.h"
#include "utilities/HSProgressPanel.h"
#include "window/QXWindowController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <malloc.h>

#include <filesystem>

QXBackgroundOpening::QXBackgroundOpening(std::string path, Finished finished)
    : m_path(std::move(path)), m_finished(std::move(finished)) {}

std::shared_ptr<QXBackgroundOpening> QXBackgroundOpening::start(const std::string& path, Finished finished) {
    // A worker's allocations come from an arena of their own, grown by the pad each time it runs out: with the
    // default pad of 128 KiB, growing took a third of the worker's time on a map of 100,000 branches.
    static const bool padded = mallopt(M_TOP_PAD, 64 << 20) == 1;
    (void)padded;
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<QXBackgroundOpening> opening(new QXBackgroundOpening(path, std::move(finished)));
    // The run loop's closures hold weak references, so the caller must keep the returned pointer:
    // dropping it early makes the destructor wait for the worker, and the callback then never
    // runs.
    std::weak_ptr<QXBackgroundOpening> weak = opening;
    // A read that ends at once shows no panel.
    platform::RunLoop::main().performAfterDelay(
        opening.get(),
        [weak] {
            if (auto opening = weak.lock(); opening && !opening->m_done && !opening->m_cancelled)
                opening->showPanel();
        },
        PanelDelay);
    auto* self = opening.get();
    opening->m_worker = std::thread([self, weak] {
        self->m_node = QXDocument::readNativeNode(self->m_path, self->m_native, &self->m_error);
        self->layOutMap();
        // The object outlives this thread (its destructor joins it); the main thread may have let it go.
        platform::RunLoop::main().performAfterDelay(
            nullptr,
            [weak] {
                if (auto opening = weak.lock()) {
                    // Set before the callback, so a panel request that comes due later does
                    // nothing. A cancelled opening gets here too, which leaves the callback to
                    // check isCancelled().
                    opening->m_done = true;
                    opening->closePanel();
                    if (opening->m_finished)
                        opening->m_finished(*opening);
                }
            },
            0);
    });
    return opening;
}

void QXBackgroundOpening::layOutMap() {
    // A cancel during the read takes effect here; once the layout has begun, nothing in this
    // method stops it.
    if (!m_node || m_cancelled)
        return;
    const std::string name = QXWindowController::mapLayoutNameForDocumentLayout(int(m_node->documentLayout()));
    if (name.empty())
        return;
    try {
        if (auto layout = m_node->layoutForName(name))
            m_laidOut = QXLayoutContext::createLaidOut(m_node, layout);
    } catch (const std::exception&) {
        // The window lays the map out itself, and meets the fault where it is reported.
        if (m_laidOut)
            m_laidOut->invalidate();
        m_laidOut.reset();
    }
}

QXBackgroundOpening::~QXBackgroundOpening() {
    // The pending panel request is registered under this object, so it is withdrawn first. The
    // join has to precede the use of m_laidOut, which the worker may still be assigning.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    if (m_worker.joinable())
        m_worker.join();
    if (m_laidOut)
        m_laidOut->invalidate();
    closePanel();
}

void QXBackgroundOpening::cancel() {
    m_cancelled = true;
    closePanel();
}

void QXBackgroundOpening::showPanel() {
    m_panel = std::make_unique<HSProgressPanel>();
    auto label = platform::localizedString("Opening \u201c%@\u201d\u2026");
    if (auto at = label.find("%@"); at != std::string::npos)
        label.replace(at, 2, std::filesystem::path(m_path).filename().string());
    m_panel->labelTextField().setStringValue(label);
    auto& indicator = m_panel->progressIndicator();
    indicator.setIndeterminate(true);
    indicator.startAnimation();
    m_panel->imageView().setImage(platform::Image::named("qx_qxd"));
    m_receiver = std::make_shared<platform::Responder>();
    m_receiver->setActionHandler("cancelOpening:", [this](platform::UserInterfaceItem*) { cancel(); });
    auto& cancelButton = m_panel->cancelButton();
    cancelButton.setHidden(false);
    cancelButton.setTarget(m_receiver);
    cancelButton.setAction("cancelOpening:");
    m_panel->prepare();
    auto& window = *m_panel->window();
    window.setTitle(platform::localizedString("Opening"));
    window.center();
    window.orderFront();
}

// Hides the panel but keeps the object, because cancel() arrives here from the action of the
// panel's own button. Before showPanel has run there is nothing to hide.
void QXBackgroundOpening::closePanel() {
    if (!m_panel)
        return;
    m_panel->progressIndicator().stopAnimation();
    if (auto window = m_panel->window())
        window->orderOut();
}
