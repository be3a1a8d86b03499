#pragma once

#include "platform/foundation/PropertyValue.h"
#include "platform/foundation/ValueTransformer.h"

#include <map>
#include <memory>
#include <string>

namespace platform {

// An object whose values are reached by key path, as bindings observe them.
class KeyValueCoding {
public:
    virtual ~KeyValueCoding() = default;
    virtual PropertyValue valueForKeyPath(const std::string& keyPath) const = 0;
    virtual void setValueForKeyPath(const PropertyValue& value, const std::string& keyPath) = 0;
};

// What a binding of a view's attribute ("value") holds: the observed object and key path, and the
// value transformer of its options (the object itself, or else one registered under the name).
struct BindingInfo {
    std::weak_ptr<KeyValueCoding> observedObject;
    std::string keyPath;
    std::shared_ptr<ValueTransformer> valueTransformer;
    std::string valueTransformerName;

    // The transformer object, or else the one registered under the name; none for neither.
    std::shared_ptr<ValueTransformer> transformer() const {
        if (valueTransformer)
            return valueTransformer;
        return valueTransformerName.empty() ? nullptr : ValueTransformer::valueTransformerForName(valueTransformerName);
    }
};

// The bindings of one object by attribute name.
class Bindings {
public:
    void bind(const std::string& binding, BindingInfo info) { m_bindings[binding] = std::move(info); }
    void unbind(const std::string& binding) { m_bindings.erase(binding); }
    const BindingInfo* infoForBinding(const std::string& binding) const {
        auto found = m_bindings.find(binding);
        return found == m_bindings.end() ? nullptr : &found->second;
    }

private:
    std::map<std::string, BindingInfo> m_bindings;
};

} // namespace platform
