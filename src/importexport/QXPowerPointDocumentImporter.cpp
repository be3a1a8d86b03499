/*
 * Keeps the settings for importing presentations and hands the bullets choice to the conversion
 * job. The job reads the stored flag; the switch in the settings panel mirrors it, set through the
 * setter and reporting back through its action. The panel is built once, on request, and its
 * buttons lead to the folder chooser and to the end of the modal run.
 */
#include "importexport/QXPowerPointDocumentImporter.h"

#include "converter/QXCvt.h"
#include "importexport/QXConversionHost.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TextField.h"

// settingsPanel() hands out shared ownership, so releasing the member need not close the window;
// it is taken off the screen explicitly.
QXPowerPointDocumentImporter::~QXPowerPointDocumentImporter() {
    if (m_powerPointSettings)
        m_powerPointSettings->orderOut();
}

void QXPowerPointDocumentImporter::setImportBulletsAsSubbranches(bool bullets) {
    m_importBulletsAsSubbranches = bullets;
    if (m_bulletsChooser)
        m_bulletsChooser->setState(bullets ? platform::ControlStateValue::On : platform::ControlStateValue::Off);
}

std::shared_ptr<platform::Window> QXPowerPointDocumentImporter::settingsPanel() {
    if (m_powerPointSettings)
        return m_powerPointSettings;
    using platform::Rect;
    m_powerPointSettings = std::make_shared<platform::Panel>(Rect{{0, 0}, {420, 140}}, 0);
    m_powerPointSettings->setTitle(platform::localizedString("PowerPoint Import Settings"));
    auto content = std::make_shared<platform::View>(Rect{{0, 0}, {420, 140}});
    // Right edges line up at 400, from 20 + 380 here and 310 + 90 for the buttons, leaving 20 of
    // the panel's 420.
    m_bulletsChooser = std::make_shared<platform::Button>(Rect{{20, 100}, {380, 20}},
                                                          platform::localizedString("Import bullets as sub-branches"));
    m_bulletsChooser->setButtonType(platform::ButtonType::Switch);
    m_bulletsChooser->setAction("bulletsChanged:");
    m_externalResourcesField = std::make_shared<platform::TextField>(Rect{{20, 60}, {280, 22}});
    m_externalResourcesField->setEditable(false);
    auto choose = std::make_shared<platform::Button>(Rect{{310, 56}, {90, 28}}, platform::localizedString("Choose..."));
    choose->setAction("chooseExternal:");
    auto done = std::make_shared<platform::Button>(Rect{{310, 12}, {90, 28}}, platform::localizedString("Done"));
    done->setAction("doneSettings:");
    // The content view receives the actions of all three controls, so each action name set above
    // must match a handler registered below.
    for (const auto& control : {m_bulletsChooser, choose, done})
        control->setTarget(content);
    content->setActionHandler("bulletsChanged:", [this](auto*) {
        m_importBulletsAsSubbranches = m_bulletsChooser->state() == platform::ControlStateValue::On;
    });
    content->setActionHandler("chooseExternal:", [this](auto*) { chooseExternal(); });
    content->setActionHandler("doneSettings:", [this](auto*) { doneSettings(); });
    content->addSubview(m_bulletsChooser);
    content->addSubview(m_externalResourcesField);
    content->addSubview(choose);
    content->addSubview(done);
    m_powerPointSettings->setContentView(content);
    // The flag may have been set before the switch existed, so the new switch takes its state now.
    setImportBulletsAsSubbranches(m_importBulletsAsSubbranches);
    return m_powerPointSettings;
}

void QXPowerPointDocumentImporter::chooseExternal() {
    auto folder = QXConversionHost::chooseFolder("Choose external resource folder");
    // With no folder chosen, the earlier path and field text stay.
    if (!folder)
        return;
    setExternalResourcePath(*folder);
    if (m_externalResourcesField)
        m_externalResourcesField->setStringValue(*folder);
}

void QXPowerPointDocumentImporter::doneSettings() {
    // Ends the modal run only; the panel is not hidden here.
    platform::Application::shared().stopModal();
}

void QXPowerPointDocumentImporter::setJobProperties(QXCvtContext* context) {
    QXCvtSetPropertyInt(context, "powerpoint-bullets-branches", m_importBulletsAsSubbranches ? 1 : 0);
}
