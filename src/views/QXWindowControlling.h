#pragma once

#include "canvas/QXSelection.h"
#include "platform/graphics/Image.h"
#include "platform/ui/PrintInfo.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class UserInterfaceItem;
class View;
} // namespace platform

class QXDocumentNode;
class QXMapViewHost;
class QXDocumentPrintView;
class QXPrintingView;

// What the document views ask of the window that shows them: the document, the layout shown, the selection,
// the window's commands, the print pipeline and the views that make up a layout. The document window answers
// it for its controller; an off-screen print job answers it without a window.
class QXWindowControlling {
public:
    virtual ~QXWindowControlling() = default;

    virtual QXDocumentNode* documentNode() const = 0;
    // The layout number shown (0..7, 9 the print layout).
    virtual int documentLayout() const = 0;
    virtual QXSelection::Ptr selection() = 0;
    virtual void setSelection(QXSelection::Ptr selection) = 0;
    // Sends a command of the window ("addBranch:", "showTaskInfo:") to the controller.
    virtual void performCommand(const std::string& /*action*/, platform::UserInterfaceItem* /*sender*/ = nullptr) {}
    // The documents of this run, for drags between outlines.
    virtual std::vector<std::shared_ptr<QXDocumentNode>> openDocumentNodes() const { return {}; }

    // The window as the map views see it (references opened from an outline's attachments list); may be null.
    virtual QXMapViewHost* mapViewHost() { return nullptr; }
    // The print pipeline of the window, made on first request.
    virtual QXPrintingView* printingView() = 0;
    virtual QXDocumentPrintView* documentPrintView() = 0;
    // The views that show a layout, left to right; empty for a layout drawn from its own layout context.
    virtual std::vector<std::shared_ptr<platform::View>> viewsForDocumentLayout(int /*layout*/) { return {}; }
    // The document's page setup.
    virtual platform::PrintInfo documentPrintInfo() const { return platform::PrintInfo::sharedPrintInfo(); }
    virtual std::optional<platform::Image> printLogoImage() const { return std::nullopt; }
    // The legend as a picture for printing; none when the document has no legend entries.
    virtual std::optional<platform::Image> legendPrintImage() const { return std::nullopt; }
};
