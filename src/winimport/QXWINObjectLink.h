#pragma once

#include "winimport/QXWINDisplayableObject.h"

// Where a resource points; only the subclasses know their target.
class QXWINObjectLink : public QXWINDisplayableObject {
public:
    QX_PERSISTENT_CLASS(QXWINObjectLink)
    // Assertion "Not implemented!" in this class.
    virtual std::optional<std::string> linkTarget() const;
};
