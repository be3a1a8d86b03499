#pragma once

#include <memory>

namespace platform {
class PrintInfo;
class View;
} // namespace platform

// A window controller of a document that offers the view the document prints.
class QXPrintingViewOwner {
public:
    virtual ~QXPrintingViewOwner() = default;
    virtual std::shared_ptr<platform::View> printingView() = 0;
    // Adapts the job's settings to the printed view (its orientation and page handling).
    virtual void preparePrintInfo(platform::PrintInfo&) {}
};
