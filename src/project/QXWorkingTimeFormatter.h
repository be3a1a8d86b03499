#pragma once

#include <memory>
#include <string>

class QXNode;
class QXWorkingTimeNode;

// One working interval as text: "08:00 - 12:00" shown; "8-12", "9:30" (four hours from then) or "8:15-17"
// typed.
class QXWorkingTimeFormatter {
public:
    // The length of an interval typed with its start only; four hours until set.
    double defaultWorkInterval();
    void setDefaultWorkInterval(double seconds) { m_defaultWorkInterval = seconds; }

    // The empty text for anything but a working time.
    std::string stringForObjectValue(const QXNode* object) const;
    // False when the text asks for an interval past midnight; the value is null when the text names no start
    // (a bare hour). An empty text leaves the value alone.
    bool getObjectValue(std::shared_ptr<QXWorkingTimeNode>* value, const std::string& text);

    // Called when a typed end before its start is corrected; the window subsystem makes it a beep.
    static void (*&beep())();

private:
    double m_defaultWorkInterval = 0;
};
