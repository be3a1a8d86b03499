#include "model/QXSharedIconsStorage.h"

std::shared_ptr<QXSharedIconsStorage> QXSharedIconsStorage::sharedStorage() {
    static std::weak_ptr<QXSharedIconsStorage> shared;
    auto storage = shared.lock();
    if (!storage) {
        storage = std::make_shared<QXSharedIconsStorage>(Key{});
        shared = storage;
    }
    return storage;
}
