#pragma once

#include "winimport/PersistentObjectStorage.h"
#include "winimport/QXPersistentObject.h"
#include "winimport/QXFileHandle.h"
#include "winimport/QXPersistentObjectManager.h"

#include <memory>
#include <string>
#include <vector>

// Helpers of the template definitions for the children they hold in fields.

// Detaches a held child: it loses its owner and the field is emptied.
template <typename T> void detachChild(std::shared_ptr<T>& field) {
    if (field && field->owner())
        field->setOwner(nullptr);
    field.reset();
}

// Puts a child into a field, detaching the one held before; the holder becomes its owner.
template <typename T> void attachChild(std::shared_ptr<T>& field, std::shared_ptr<T> child, QXPersistentObject* holder) {
    if (field == child)
        return;
    detachChild(field);
    field = std::move(child);
    if (field)
        field->setOwner(holder->shared_from_this());
}

// Reads a reference into a field (emptying it first); a reference to an object of another class stays empty.
template <typename T>
void loadChild(std::shared_ptr<T>& field, const platform::XMLElement& element, const std::string& name,
               QXPersistentObject* holder) {
    detachChild(field);
    attachChild(field, std::dynamic_pointer_cast<T>(loadObjectRefForAttributeName(element, name, holder->pom())),
                holder);
}

// Makes a new child of the label for a field; it replaces the one held before.
template <typename T>
std::shared_ptr<T> createChild(std::shared_ptr<T>& field, const std::string& label, QXPersistentObject* holder) {
    auto child = std::dynamic_pointer_cast<T>(holder->pom()->createObjectWithStorageLabel(label, std::nullopt));
    attachChild(field, child, holder);
    return child;
}

// A copy of a child, for the copy of its holder.
template <typename T> std::shared_ptr<T> copyChild(const std::shared_ptr<T>& child) {
    return child ? std::dynamic_pointer_cast<T>(child->copy()) : nullptr;
}

// Lists of children.
template <typename T> void detachChildren(std::vector<std::shared_ptr<T>>& list) {
    for (auto& child : list)
        if (child)
            child->setOwner(nullptr);
    list.clear();
}

template <typename T>
void loadChildren(std::vector<std::shared_ptr<T>>& list, const platform::XMLElement& element, const std::string& name,
                  QXPersistentObject* holder) {
    detachChildren(list);
    for (auto& object : loadArrayForAttributeName(element, name, holder->pom()))
        if (auto child = std::dynamic_pointer_cast<T>(object)) {
            child->setOwner(holder->shared_from_this());
            list.push_back(std::move(child));
        }
}

template <typename T>
std::vector<std::shared_ptr<T>> copyChildren(const std::vector<std::shared_ptr<T>>& list, QXPersistentObject* holder) {
    std::vector<std::shared_ptr<T>> copies;
    for (const auto& child : list)
        if (auto copied = copyChild(child)) {
            copied->setOwner(holder->shared_from_this());
            copies.push_back(std::move(copied));
        }
    return copies;
}

// Removes one child from a list by identity; true when it was there.
template <typename T> bool removeFromChildren(std::vector<std::shared_ptr<T>>& list, QXPersistentObject* child) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == child) {
            child->setOwner(nullptr);
            list.erase(it);
            return true;
        }
    return false;
}

// Detaches the child held in a field when it is the given object.
template <typename T> bool removeFromField(std::shared_ptr<T>& field, QXPersistentObject* child) {
    if (!child || field.get() != child)
        return false;
    detachChild(field);
    return true;
}

// Stores a list of children as a reference list.
template <typename T>
void saveChildren(platform::XMLElement& element, const std::vector<std::shared_ptr<T>>& list, const std::string& name,
                  QXPersistentObjectManager* pom, bool recursive) {
    saveArray(element, std::vector<std::shared_ptr<QXPersistentObject>>(list.begin(), list.end()), name, pom, recursive);
}

// Sets the path of a held file reference, making the reference (owned by the holder) when there is none.
inline void setFileHandlePath(std::shared_ptr<QXFileHandle>& handle, const std::string& path, QXPersistentObject* holder) {
    if (!handle)
        createChild(handle, "CFileHandle", holder);
    if (handle)
        handle->setFilePath(path);
}
