// Calendar and resource files of the project information sheet, and the user's default calendar.
#include "gantt/QXProjectInfoManager.h"

#include "gantt/QXResourceList.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/SavePanel.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"
#include "project/QXTaskResourceNode.h"

#include <filesystem>
#include <set>

namespace {

constexpr const char* ErrorDomain = "QXProjectFilesErrorDomain";
constexpr const char* LastCalendarFolder = "QXLastCalendarFolder";
constexpr const char* LastResourcesFolder = "QXLastResourcesFolder";

platform::Error fileError(const std::string& description, const std::string& reason = {}) {
    return platform::Error(ErrorDomain, 1, description, reason);
}

// Common end of every export here. Empty data counts as a failure before anything is written, so a
// file already at the path stays as it was. The failure text is a localization key and becomes the
// error's description, with the write error as its reason.
bool writeData(const platform::Data& data, const std::string& path, const std::string& failure,
               platform::Error* error) {
    platform::Error writeError;
    if (data.length() == 0 || !data.writeToFile(path, true, &writeError)) {
        platform::setError(error, fileError(platform::localizedString(failure), writeError.localizedDescription()));
        return false;
    }
    return true;
}

} // namespace

bool QXProjectInfoManager::exportWorkCalendarToPath(const QXCalendarNode& calendar, const std::string& path,
                                                    platform::Error* error) {
    return writeData(calendar.standaloneCalendarData(), path, "Failed to export calendar", error);
}

// Replaces the days of the selected calendar with those of the file. The calendar is touched only
// after reading and parsing have both succeeded, so a failed import leaves it unchanged. Only
// weekdays and exceptions are taken over; the name in the file isn't applied.
bool QXProjectInfoManager::importWorkCalendarFromPath(const std::string& path, platform::Error* error) {
    // Fills in the error and returns false, so that each check can leave with a single return. An
    // empty reason is replaced by the general message.
    auto invalid = [&](const std::string& reason) {
        platform::setError(error, fileError(platform::localizedString("Invalid_calendar_document_title"),
                                            reason.empty() ? platform::localizedString("Invalid_calendar_document_msg")
                                                           : reason));
        return false;
    };
    auto target = selectedCalendar();
    if (!target)
        return invalid({});
    platform::Error readError;
    platform::Data data = platform::Data::contentsOfFile(path, false, &readError);
    if (readError.code != 0)
        return invalid(readError.localizedDescription());
    platform::Error parseError;
    auto calendar = QXCalendarNode::withStandaloneCalendarData(data, &parseError);
    if (!calendar || parseError.code != 0) {
        platform::Application::shared().beep();
        return invalid(parseError.localizedDescription());
    }
    // The parsed calendar is local to this call, so its days are handed over without the copying
    // that restoreToDefaults needs for the shared default calendar.
    target->setDefaultDays(calendar->defaultDays());
    target->setDays(calendar->days());
    updateControls();
    return true;
}

bool QXProjectInfoManager::exportTaskResourcesToPath(const std::string& path, platform::Error* error) {
    auto* document = documentNode();
    if (!document)
        return false;
    return writeData(QXTaskResourceNode::resourcesXMLData(document->taskResources()), path,
                     "Failed to export resources", error);
}

// Adds the file's resources one at a time. A bad element is noted and skipped while the others are
// still added, so a false result after parsing doesn't mean that nothing was imported. Only a file
// that can't be read or parsed leaves the document untouched.
bool QXProjectInfoManager::importTaskResourcesFromPath(const std::string& path, platform::Error* error) {
    auto* document = documentNode();
    if (!document)
        return false;
    const std::string failure = platform::localizedString("Failed to import resources");
    platform::Error readError;
    platform::Data data = platform::Data::contentsOfFile(path, false, &readError);
    if (readError.code != 0) {
        platform::setError(error, fileError(failure, readError.localizedDescription()));
        return false;
    }
    // A damaged file is refused whole rather than repaired into something else.
    platform::Error parseError;
    platform::XMLDocument xml = platform::XMLDocument::withData(data, platform::XMLNodeOptionsNone, &parseError);
    if (xml.isNull() || xml.rootElement().isNull() || !parseError.domain.empty()) {
        platform::Application::shared().beep();
        platform::setError(error, fileError(failure, parseError.localizedDescription()));
        return false;
    }
    std::vector<std::string> problems;
    // Catches an identifier that occurs twice within the file: the first element keeps it, the
    // later ones lose theirs. It is recorded even if its element is rejected further down.
    std::set<std::string> seenIds;
    size_t index = 0;
    for (platform::XMLElement element : xml.rootElement().elementsForName("taskresource")) {
        // Counts from 1 and includes skipped elements, so the number in a problem text is the
        // element's place among the file's resources.
        ++index;
        // Identifiers already used here get new ones, so nothing is linked to another node by accident.
        if (auto uid = element.attributeValue("uid"); uid && (document->nodeForId(*uid) || document->taskResourceForId(*uid) ||
                                                           !seenIds.insert(*uid).second))
            element.removeAttributeForName("uid");
        // An id that exists in this document may belong to an unrelated node, so the reference is
        // removed before the resource is built from the element.
        if (auto ref = element.attributeValue("calendar.ref"); ref && document->nodeForId(*ref))
            element.removeAttributeForName("calendar.ref");
        // A resource needs a name and a kind (0 material, 1 work).
        const std::string name = element.attributeValue("name").value_or(std::string());
        // A missing type counts as "0", material, whereas a missing name becomes empty text and is
        // rejected by the next check.
        const std::string type = element.attributeValue("type").value_or("0");
        if (!QXResourceList::hasText(name) || (type != "0" && type != "1")) {
            problems.push_back(platform::format("taskresource %zu \"%s\": %s", index, name.c_str(),
                                                name.empty() ? "no name" : "unknown type"));
            continue;
        }
        platform::Error elementError;
        auto resource = QXTaskResourceNode::withParentXMLElement(nullptr, element, &elementError);
        if (!resource || elementError.code != 0) {
            problems.push_back(platform::format("taskresource %zu \"%s\": %s", index, name.c_str(),
                                                elementError.localizedDescription().c_str()));
            continue;
        }
        // A resource whose name is already in the document is passed over without a problem entry,
        // so importing the same file again adds no second set and still succeeds. Resources are
        // added as the loop runs, so a name repeated in the file is caught as well.
        if (resource->name() && QXResourceList::taskResourceForName(*document, *resource->name()))
            continue;
        document->addTaskResource(resource);
    }
    // Comes before the problems are reported, because some resources may have been added even when
    // the import returns false.
    updateControls();
    if (!problems.empty()) {
        std::string reason;
        for (const auto& problem : problems)
            reason += (reason.empty() ? "" : "\n") + problem;
        platform::setError(error, fileError(failure, reason));
        return false;
    }
    return true;
}

// Writes the selected calendar as the user's default, then makes the new default take effect in
// the open sheet.
bool QXProjectInfoManager::saveAsDefault(platform::Error* error) {
    auto calendar = selectedCalendar();
    if (!calendar)
        return false;
    const std::string path = QXCalendarNode::userCalendarPath();
    std::error_code ignored;
    // A failure to create the folder isn't reported here, since the write that follows fails then
    // and gives the error.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    // The new file replaces the old one in one step: a failed write leaves the old default in place.
    if (!writeData(calendar->standaloneCalendarData(), path, "Failed to save the default calendar", error))
        return false;
    // Dropping the cached calendar makes defaultCalendar() load it anew. The picker was given the
    // old object, so it has to be handed the new one as well.
    m_defaultCalendar.reset();
    m_picker->setDefaultCalendar(defaultCalendar());
    updateControls();
    return true;
}

void QXProjectInfoManager::resetDefaultCalendarFile() {
    std::error_code ignored;
    // With an error code, remove doesn't throw, and a file that isn't there is no error, so this
    // can be called when no default was ever saved.
    std::filesystem::remove(QXCalendarNode::userCalendarPath(), ignored);
    m_defaultCalendar.reset();
    m_picker->setDefaultCalendar(defaultCalendar());
    updateControls();
}

// Asks for an XML file and returns its path, or nothing if the user cancels. The folder is stored
// only after a confirmed choice: picking /a/b/calendar.xml stores /a/b. Calendars and resources
// pass different keys, so each kind reopens in its own last folder.
std::optional<std::string> QXProjectInfoManager::chooseFile(bool save, const std::string& defaultsKey,
                                                            const std::string& name) {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    std::shared_ptr<platform::SavePanel> panel =
        save ? std::make_shared<platform::SavePanel>() : std::make_shared<platform::OpenPanel>();
    panel->setAllowedFileTypes({"xml"});
    panel->setNameFieldStringValue(name);
    if (auto folder = defaults.stringForKey(defaultsKey); !folder.empty())
        panel->setDirectoryURL(folder);
    if (panel->runModal() != platform::ModalResponseOK || panel->URL().empty())
        return std::nullopt;
    defaults.setObjectForKey(std::filesystem::path(panel->URL()).parent_path().string(), defaultsKey);
    return panel->URL();
}

void QXProjectInfoManager::exportWorkCalendar(const std::shared_ptr<QXCalendarNode>& calendar) {
    if (!calendar)
        return;
    auto path = chooseFile(true, LastCalendarFolder, "calendar.xml");
    // A cancelled panel leaves path empty, and the condition stops there without an alert.
    if (platform::Error error; path && !exportWorkCalendarToPath(*calendar, *path, &error))
        showAlert(error.description, error.failureReason);
}

void QXProjectInfoManager::importWorkCalendar() {
    auto path = chooseFile(false, LastCalendarFolder, "calendar.xml");
    // The alert shows the general texts; the specific reason in error is only for direct callers
    // of importWorkCalendarFromPath.
    if (platform::Error error; path && !importWorkCalendarFromPath(*path, &error))
        showAlert(platform::localizedString("Invalid_calendar_document_title"),
                  platform::localizedString("Invalid_calendar_document_msg"));
}

void QXProjectInfoManager::exportTaskResources() {
    auto path = chooseFile(true, LastResourcesFolder, "resources.xml");
    if (platform::Error error; path && !exportTaskResourcesToPath(*path, &error))
        showAlert(error.description, error.failureReason);
}

void QXProjectInfoManager::importTaskResources() {
    auto path = chooseFile(false, LastResourcesFolder, "resources.xml");
    // After a partial import the reason lists the rejected elements, one per line, while the
    // accepted ones are already in the document.
    if (platform::Error error; path && !importTaskResourcesFromPath(*path, &error))
        showAlert(error.description, error.failureReason);
}
