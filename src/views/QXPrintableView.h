#pragma once

// A view of the print picture that lays itself out from the document rather than being shown in the window
// (the Gantt chart): the picture brings it up to date before measuring or drawing it.
class QXPrintableView {
public:
    virtual ~QXPrintableView() = default;
    // Updates the view's frame to the whole of what it prints.
    virtual void prepareForPrinting() = 0;
};
