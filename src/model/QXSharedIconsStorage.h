#pragma once

#include "model/QXIconsStorage.h"

#include <memory>

// The application-wide icon library, made on first use and kept while anyone holds it.
class QXSharedIconsStorage : public QXIconsStorage {
public:
    static std::shared_ptr<QXSharedIconsStorage> sharedStorage();

private:
    struct Key {};

public:
    explicit QXSharedIconsStorage(Key) {}
};
