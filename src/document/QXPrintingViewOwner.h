#pragma once

#include <memory>

namespace platform {
class View;
}

// A window controller of a document that offers the view the document prints.
class QXPrintingViewOwner {
public:
    virtual ~QXPrintingViewOwner() = default;
    virtual std::shared_ptr<platform::View> printingView() = 0;
};
