#pragma once

#include "utilities/QXPopoverController.h"
#include "window/QXStatisticController.h"

#include <memory>

class QXWindowController;

// The statistics popover of one window: its view is the statistic controller's table.
class QXStatisticPopoverController : public QXPopoverController {
public:
    explicit QXStatisticPopoverController(QXWindowController* controller);
    ~QXStatisticPopoverController() override;

    QXStatisticController& statisticInspector() { return *m_statistic; }

private:
    std::shared_ptr<QXStatisticController> m_statistic;
};
