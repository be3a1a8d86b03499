/*
 * Defines a calendar that takes its date description unchanged from QXStandardCalendar.
 */
#include "converter/QXTaskCalendar.h"

#include "converter/CVTUtilities.h"
#include "core/CLDateComponents.h"
#include "core/CLException.h"
#include "core/CLString.h"

QX_CALENDAR_CLASS(QXTaskCalendar, "taskmanagement")
