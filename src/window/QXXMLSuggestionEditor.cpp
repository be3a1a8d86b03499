/*
 * Builds the file and XPath rows and moves their values to and from the source. Typed text reaches
 * the source through the callbacks given to addField, updateUI copies the source's values back
 * into the fields, and choose writes a picked path to the source.
 */
#include "window/QXXMLSuggestionEditor.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "window/QXXMLSuggesionSource.h"

#include <filesystem>

namespace {

// The cast is unchecked, so the editor must be given a source of this class or a subclass.
QXXMLSuggesionSource& xmlSource(const std::shared_ptr<QXSuggestionSource>& source) {
    return static_cast<QXXMLSuggesionSource&>(*source);
}

} // namespace

double QXXMLSuggestionEditor::addFields(platform::View& content, double top) {
    m_filepath =
        addField(content, "File:", top, [this](const std::string& text) { xmlSource(source()).setFilepath(text); });
    // The field is narrowed to leave room for the button: it ends at 130 + Width - 236 = Width -
    // 106, six units before the button starts at Width - 100.
    m_filepath->setFrame({130, top, Width - 146 - 90, 24});
    auto choose = std::make_shared<platform::Button>(platform::Rect{Width - 100, top - 2, 84, 28},
                                                     platform::localizedString("Choose..."));
    choose->setAction("chooseFile:");
    choose->setTarget(std::static_pointer_cast<platform::Responder>(content.shared_from_this()));
    content.setActionHandler("chooseFile:", [this](auto*) { this->choose(); });
    content.addSubview(choose);
    m_xpath =
        addField(content, "XPath:", top - 34, [this](const std::string& text) { xmlSource(source()).setXpath(text); });
    // The height used, two rows of 34; a subclass places its own rows below by subtracting it from
    // top.
    return 68;
}

void QXXMLSuggestionEditor::updateUI() {
    QXSuggestionEditor::updateUI();
    // An update may come before addFields has made the fields; both are made there, so one test
    // covers them.
    if (!m_filepath)
        return;
    m_filepath->setStringValue(xmlSource(source()).filepath());
    m_xpath->setStringValue(xmlSource(source()).xpath());
}

void QXXMLSuggestionEditor::choose() {
    auto panel = std::make_shared<platform::OpenPanel>();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setAllowsMultipleSelection(false);
    panel->setAllowedFileTypes({"qxd", "QXD", "zvd", "ZVD", "zvdx", "ZVDX", "zvtx", "xml", "XML"});
    panel->setMessage(platform::localizedString("Choose Plexmora Document"));
    const std::filesystem::path current = xmlSource(source()).filepath();
    std::error_code error;
    // For a bare file name the parent path is empty and the panel keeps its own starting folder.
    // The error code overload reports a failed lookup as false instead of throwing.
    if (!current.empty() && std::filesystem::is_directory(current.parent_path(), error))
        panel->setDirectoryURL(current.parent_path().string());
    if (panel->runModal() != platform::ModalResponseOK || panel->URLs().empty())
        return;
    xmlSource(source()).setFilepath(panel->URLs().front());
}
