#pragma once

#include <map>
#include <optional>
#include <string>

// The XML snippet files the Office builders fill in, read once each from a resource folder and cached for
// the life of the process.
class QXExportXMLTemplateManager {
public:
    explicit QXExportXMLTemplateManager(std::string templatesFolderPath, std::string fallbackFolderPath = {});
    // Over the bundle's "officexml" resource folder, then the converter's PowerPoint resources it shares.
    static QXExportXMLTemplateManager& sharedManager();
    // The snippet's text; none (and nothing cached) when the file cannot be read. Names are plain file names.
    std::optional<std::string> templateNamed(const std::string& name);
    const std::string& templatesFolderPath() const { return m_templatesFolderPath; }

private:
    std::map<std::string, std::string> m_templatesCache;
    std::string m_templatesFolderPath;
    std::string m_fallbackFolderPath;
};

// The bundle folder of the library's resources (snippets, style sheets, layouts, templates).
std::string officeXMLResourcesFolder();
// The converter's PowerPoint resources (layouts, notes pages, the slide style sheet, the blank template), which
// this library shares.
std::string officeXMLSharedPowerPointFolder();
// The path of a resource of the library: in its own folder, else in the shared PowerPoint folder; empty
// for a name that is not a plain file name or exists in neither.
std::string officeXMLResourcePath(const std::string& name);
