#include "platform/foundation/ValueTransformer.h"

#include "platform/foundation/Exception.h"

#include <map>
#include <mutex>

namespace platform {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<ValueTransformer>> transformers;
};

Registry& registry() {
    static Registry shared;
    return shared;
}

} // namespace

PropertyValue ValueTransformer::reverseTransformedValue(const PropertyValue& value) const {
    if (!allowsReverseTransformation())
        assertionFailure("Reverse value transformation is not supported by this transformer");
    return transformedValue(value);
}

void ValueTransformer::setValueTransformerForName(std::shared_ptr<ValueTransformer> transformer,
                                                  const std::string& name) {
    Registry& shared = registry();
    std::lock_guard lock(shared.mutex);
    if (transformer)
        shared.transformers[name] = std::move(transformer);
    else
        shared.transformers.erase(name);
}

std::shared_ptr<ValueTransformer> ValueTransformer::valueTransformerForName(const std::string& name) {
    Registry& shared = registry();
    std::lock_guard lock(shared.mutex);
    auto it = shared.transformers.find(name);
    return it == shared.transformers.end() ? nullptr : it->second;
}

std::vector<std::string> ValueTransformer::valueTransformerNames() {
    Registry& shared = registry();
    std::lock_guard lock(shared.mutex);
    std::vector<std::string> names;
    for (const auto& [name, transformer] : shared.transformers)
        names.push_back(name);
    return names;
}

} // namespace platform
