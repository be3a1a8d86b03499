#pragma once

#include "winimport/QXBasePersistentStorage.h"
#include "winimport/QXPersistentObject.h"

#include "platform/graphics/Color.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Shared steps of the Windows-edition objects' loaders. References are kept weakly: the object manager owns
// every object, and a damaged file may make references circular.

template <class T> using QXWINRef = std::weak_ptr<T>;
using QXWINList = std::vector<std::weak_ptr<QXPersistentObject>>;

// The referenced object when it is a T; an absent property leaves the reference as it was.
template <class T> void loadWINRef(QXBasePersistentStorage& storage, const std::string& name, QXWINRef<T>& ref) {
    if (storage.hasPropertyWithName(name))
        ref = std::dynamic_pointer_cast<T>(storage.loadObjectRefWithPropertyName(name));
}

void loadWINList(QXBasePersistentStorage& storage, const std::string& name, QXWINList& list);
std::vector<std::shared_ptr<QXPersistentObject>> lockedList(const QXWINList& list);

// A long property as raw ARGB or raw RGB; none when absent.
std::optional<platform::Color> loadRawARGBColor(QXBasePersistentStorage& storage, const std::string& name);
std::optional<platform::Color> loadRawRGBColor(QXBasePersistentStorage& storage, const std::string& name);
