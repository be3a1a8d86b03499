#pragma once

#include "platform/foundation/PropertyValue.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

// Turns a bound model value into the form a control shows, and, where allowed, back again. Transformers
// are shared by name through a process-wide registry, so bindings can name them.
class ValueTransformer {
public:
    // The kind of value transformedValue gives.
    enum class ValueClass { Object, Number, String, Color };

    virtual ~ValueTransformer() = default;

    virtual ValueClass transformedValueClass() const { return ValueClass::Object; }
    virtual bool allowsReverseTransformation() const { return false; }
    // The base passes the value through unchanged.
    virtual PropertyValue transformedValue(const PropertyValue& value) const { return value; }
    // The base applies transformedValue; a transformer that allows no reverse transformation raises
    // InternalInconsistencyException.
    virtual PropertyValue reverseTransformedValue(const PropertyValue& value) const;

    // Registers `transformer` under `name`, replacing any earlier one; a null transformer removes the name.
    static void setValueTransformerForName(std::shared_ptr<ValueTransformer> transformer, const std::string& name);
    // The transformer registered under `name`, or null.
    static std::shared_ptr<ValueTransformer> valueTransformerForName(const std::string& name);
    // The registered names in ascending order.
    static std::vector<std::string> valueTransformerNames();
};

} // namespace platform
