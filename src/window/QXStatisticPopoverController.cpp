/*
 * Puts the view of a QXStatisticController it creates into a popover and clears that controller's
 * window controller on destruction.
 */
#include "window/QXStatisticPopoverController.h"

QXStatisticPopoverController::QXStatisticPopoverController(QXWindowController* controller)
    : m_statistic(std::make_shared<QXStatisticController>(controller)) {
    setView(m_statistic->view());
}

QXStatisticPopoverController::~QXStatisticPopoverController() {
    m_statistic->setWindowController(nullptr);
}
