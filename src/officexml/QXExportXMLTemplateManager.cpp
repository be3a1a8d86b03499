#include "officexml/QXExportXMLTemplateManager.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Data.h"

#include <filesystem>

namespace {

bool isPlainFileName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

} // namespace

std::string officeXMLResourcesFolder() {
    return platform::Bundle::main().resourcePath() + "/officexml";
}

std::string officeXMLSharedPowerPointFolder() {
    return platform::Bundle::main().resourcePath() + "/converter/office/pptx";
}

std::string officeXMLResourcePath(const std::string& name) {
    if (!isPlainFileName(name))
        return {};
    std::error_code code;
    for (const std::string& folder : {officeXMLResourcesFolder(), officeXMLSharedPowerPointFolder()})
        if (std::filesystem::exists(folder + "/" + name, code))
            return folder + "/" + name;
    return {};
}

QXExportXMLTemplateManager::QXExportXMLTemplateManager(std::string templatesFolderPath, std::string fallbackFolderPath)
    : m_templatesFolderPath(std::move(templatesFolderPath)), m_fallbackFolderPath(std::move(fallbackFolderPath)) {}

QXExportXMLTemplateManager& QXExportXMLTemplateManager::sharedManager() {
    static QXExportXMLTemplateManager manager(officeXMLResourcesFolder(), officeXMLSharedPowerPointFolder());
    return manager;
}

std::optional<std::string> QXExportXMLTemplateManager::templateNamed(const std::string& name) {
    if (auto it = m_templatesCache.find(name); it != m_templatesCache.end())
        return it->second;
    if (!isPlainFileName(name))
        return std::nullopt;
    platform::Data data;
    if (!platform::Data::readFile(m_templatesFolderPath + "/" + name, data) &&
        (m_fallbackFolderPath.empty() || !platform::Data::readFile(m_fallbackFolderPath + "/" + name, data)))
        return std::nullopt;
    return m_templatesCache[name] = data.string();
}
