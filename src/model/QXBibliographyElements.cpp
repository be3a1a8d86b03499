#include "model/QXBibliographyElements.h"

platform::XMLElement copiedElement(const platform::XMLElement& element) {
    return element ? element.copy().asElement() : platform::XMLElement();
}

std::map<std::string, std::string> elementProperties(const platform::XMLElement& element, const std::string& prefix) {
    std::map<std::string, std::string> values;
    for (const auto& list : element.elementsForName("properties.list"))
        for (const auto& property : list.elementsForName("p")) {
            std::string name = property.attributeValue("n").value_or(std::string());
            if (name.starts_with(prefix))
                values[name.substr(prefix.size())] = property.attributeValue("v").value_or(std::string());
        }
    return values;
}
