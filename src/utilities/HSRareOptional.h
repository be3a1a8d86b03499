#pragma once

#include <memory>
#include <optional>

// An optional value kept on the heap, for fields that few of many objects set: one pointer where it is absent,
// where std::optional would hold the whole value. Reads as and is assigned from std::optional.
template <class T> class HSRareOptional {
public:
    HSRareOptional() = default;
    HSRareOptional(const std::optional<T>& value) { *this = value; }
    HSRareOptional(const HSRareOptional& other) : m_value(copied(other.m_value)) {}
    HSRareOptional(HSRareOptional&&) noexcept = default;
    HSRareOptional& operator=(const HSRareOptional& other) {
        if (this != &other)
            m_value = copied(other.m_value);
        return *this;
    }
    HSRareOptional& operator=(HSRareOptional&&) noexcept = default;
    HSRareOptional& operator=(const std::optional<T>& value) {
        m_value = value ? std::make_unique<T>(*value) : nullptr;
        return *this;
    }

    operator std::optional<T>() const { return m_value ? std::optional<T>(*m_value) : std::nullopt; }
    explicit operator bool() const { return m_value != nullptr; }
    const T& operator*() const { return *m_value; }
    const T* operator->() const { return m_value.get(); }

private:
    static std::unique_ptr<T> copied(const std::unique_ptr<T>& value) {
        return value ? std::make_unique<T>(*value) : nullptr;
    }

    std::unique_ptr<T> m_value;
};
