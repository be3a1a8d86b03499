#pragma once

#include <string>

class QXWarning;

// What a warning's owner offers when it can solve the warning: the solve button's title (empty: no button) and
// the solving itself (true when solved, and the warning is then cleared).
class QXWarningSolving {
public:
    virtual ~QXWarningSolving() = default;
    virtual std::string warningSolveTitle(const QXWarning& warning) = 0;
    virtual bool warningSolve(const QXWarning& warning) = 0;
};
