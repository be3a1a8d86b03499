#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Panel;
class TextField;
class View;
} // namespace platform

class QXSuggestionSource;

// The editing window of one user-defined suggestion source, working on a copy: a name field, the fields of
// the source's kind, a test field whose Test button lists the source's words for the text typed there, and
// Done (answers 1) and Cancel (answers 0). Every field writes straight into the copy's record.
class QXSuggestionEditor {
public:
    QXSuggestionEditor() = default;
    virtual ~QXSuggestionEditor();
    QXSuggestionEditor(const QXSuggestionEditor&) = delete;
    QXSuggestionEditor& operator=(const QXSuggestionEditor&) = delete;

    // The editor of the source's kind; none for the built-in system source or an unknown kind.
    static std::shared_ptr<QXSuggestionEditor> withSource(std::shared_ptr<QXSuggestionSource> source);

    const std::shared_ptr<QXSuggestionSource>& source() const { return m_source; }
    void setSource(std::shared_ptr<QXSuggestionSource> source);
    platform::Panel& window();
    platform::TextField* nameField() const { return m_name.get(); }
    platform::TextField* testField() const { return m_input.get(); }
    // Reads every field from the source again.
    virtual void updateUI();
    // Runs the editor as a modal window; 1 for Done, 0 for Cancel.
    int64_t runModal();
    void editorAction(bool done);
    // Lists the source's words for the test text; a beep for an empty text.
    virtual void testAction();
    const std::vector<std::string>& testCompletions() const { return m_completions; }

protected:
    // The fields of the kind, placed above the common ones; answers the height they take.
    virtual double addFields(platform::View& content, double top) = 0;
    // A labelled text field bound to a string setter of the source.
    std::shared_ptr<platform::TextField> addField(platform::View& content, const char* label, double y,
                                                  std::function<void(const std::string&)> store);
    static constexpr double Width = 460;

private:
    void sourceDidChange();

    std::shared_ptr<QXSuggestionSource> m_source;
    std::shared_ptr<platform::Panel> m_window;
    std::shared_ptr<platform::TextField> m_name, m_input, m_list;
    std::vector<std::string> m_completions;
    uint64_t m_observer = 0;
};
