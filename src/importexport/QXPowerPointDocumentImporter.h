#pragma once

#include "importexport/QXCVTDocumentImporter.h"

namespace platform {
class Button;
class Panel;
class TextField;
} // namespace platform

inline constexpr const char QXPowerPointDocumentType[] = "MS PowerPoint Document";

// Presentations ("ppt/presentation.xml" in the archive) through the converter, with a settings panel that
// chooses whether bullet paragraphs become sub-branches.
class QXPowerPointDocumentImporter : public QXCVTDocumentImporter {
public:
    static std::unique_ptr<QXDocumentImporter> make() {
        return std::unique_ptr<QXDocumentImporter>(new QXPowerPointDocumentImporter);
    }
    ~QXPowerPointDocumentImporter() override;

    std::optional<std::string> iconName() const override { return "i_powerpoint"; }
    std::vector<std::string> extensions() const override { return {"pptx"}; }

    bool importBulletsAsSubbranches() const { return m_importBulletsAsSubbranches; }
    void setImportBulletsAsSubbranches(bool bullets);

    // The panel, made on first use: the bullets switch, the external folder (a read-only field and a
    // "Choose..." button) and "Done", which ends the modal run.
    std::shared_ptr<platform::Window> settingsPanel() override;
    const std::shared_ptr<platform::Button>& bulletsChooser() const { return m_bulletsChooser; }
    const std::shared_ptr<platform::TextField>& externalResourcesField() const { return m_externalResourcesField; }
    // Asks for the external resource folder; it is kept as externalResourcePath (the job does not get it).
    void chooseExternal();
    void doneSettings();

protected:
    Format format() const override {
        return {"ppt/presentation.xml", "pptx2qxd", "pptx", "application/mspowerpoint-pptx", false};
    }
    void setJobProperties(QXCvtContext* context) override;

private:
    QXPowerPointDocumentImporter() = default;

    bool m_importBulletsAsSubbranches = false;
    std::shared_ptr<platform::Panel> m_powerPointSettings;
    std::shared_ptr<platform::TextField> m_externalResourcesField;
    std::shared_ptr<platform::Button> m_bulletsChooser;
};
