#pragma once

#include "inspectors/QXInspectorController.h"

#include <array>
#include <memory>
#include <string>

namespace platform {
class TextField;
class TextView;
class Window;
} // namespace platform

// The sheet in which the user edits the descriptive properties of a document: title, subject, company, author,
// manager, category, keywords and comments. The fields are filled when the sheet opens; Done writes back only
// the fields the user changed, each one undoable step; Cancel leaves the document as it was.
class QXDocumentSettingsManager : public QXInspectorController {
public:
    enum Field { Title, Subject, Company, Author, Manager, Category, Keywords, Comments, FieldCount };

    static std::shared_ptr<QXDocumentSettingsManager> manager();
    QXDocumentSettingsManager();
    ~QXDocumentSettingsManager() override;

    void attachToController(QXInspectedWindow* controller);
    void detachFromController();
    void beginSheetForWindowController(QXInspectedWindow* controller);
    void cancel();
    // Commits the field being edited, then ends the sheet.
    void done();
    bool isOpen() const { return m_open; }
    platform::Window& sheet();
    platform::TextField& field(Field field);
    platform::TextView& commentsView();
    // What the field shows.
    std::string fieldText(Field field);
    void setFieldText(Field field, const std::string& text);

private:
    void didEndSheet(int64_t returnCode);
    void loadSheet();

    std::shared_ptr<platform::Window> m_sheet;
    std::array<std::shared_ptr<platform::TextField>, Comments> m_fields;
    std::shared_ptr<platform::TextView> m_comments;
    std::array<std::string, FieldCount> m_shown;
    QXInspectedWindow* m_attached = nullptr;
    bool m_open = false;
};
