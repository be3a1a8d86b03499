/*
 * Builds and runs the modal window that edits one suggestion source. withSource() picks the editor
 * subclass and attaches the source; window() builds the controls on first use, and the subclass
 * adds its own through addFields(). An edit travels from a field's action into the source's
 * setter, whose change notification comes back as updateUI(). The source has to be set before the
 * window is used, because the field handlers and testAction() dereference it.
 */
#include "window/QXSuggestionEditor.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TextField.h"
#include "window/QXInternetSuggestionEditor.h"
#include "window/QXSuggestionSource.h"
#include "window/QXXMLSuggestionEditor.h"
#include "window/QXZipXMLSuggestionEditor.h"

using platform::Rect;

QXSuggestionEditor::~QXSuggestionEditor() {
    // The registered callback captures `this`, so it must not outlive the editor.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<QXSuggestionEditor> QXSuggestionEditor::withSource(std::shared_ptr<QXSuggestionSource> source) {
    std::shared_ptr<QXSuggestionEditor> editor;
    // A null source gives no type, matches no branch and so yields a null editor, as the system
    // type does.
    const auto type = source ? source->type() : std::nullopt;
    if (type == QXSuggestionSource::ZipXMLType)
        editor = std::make_shared<QXZipXMLSuggestionEditor>();
    else if (type == QXSuggestionSource::XMLType)
        editor = std::make_shared<QXXMLSuggestionEditor>();
    else if (type == QXSuggestionSource::InternetType)
        editor = std::make_shared<QXInternetSuggestionEditor>();
    if (editor)
        editor->setSource(std::move(source));
    return editor;
}

void QXSuggestionEditor::setSource(std::shared_ptr<QXSuggestionSource> source) {
    auto& center = platform::NotificationCenter::defaultCenter();
    // Drops the registration for the previous source before the pointer changes; otherwise its
    // changes would go on refreshing this editor. The new registration names the source object, so
    // edits to other sources, including the original of a copy, do not arrive here.
    center.removeObserver(this);
    m_source = std::move(source);
    if (m_source)
        center.addObserver(this, QXSuggestionSourcePropertyDidChangeNotification, m_source.get(),
                           [this](const platform::Notification&) { sourceDidChange(); });
}

void QXSuggestionEditor::sourceDidChange() {
    updateUI();
}

std::shared_ptr<platform::TextField> QXSuggestionEditor::addField(platform::View& content, const char* label, double y,
                                                                  std::function<void(const std::string&)> store) {
    auto title = platform::TextField::labelWithString(platform::localizedString(label));
    title->setFrame({16, y + 2, 110, 20});
    content.addSubview(title);
    auto field = std::make_shared<platform::TextField>(Rect{130, y, Width - 146, 24});
    // Every edit goes into the record; the action is sent on Return and when editing ends.
    const std::string action = "field" + std::to_string(content.subviews().size()) + ":";
    // The subview count makes the action name unique within the content view, since each field
    // adds a title and itself. In an empty view the first field gets "field1:" and the second
    // "field3:". Equal names would make two fields share one handler.
    field->setAction(action);
    // The handler is kept by the content view, so it holds the field weakly and does nothing once
    // the field is gone.
    std::weak_ptr<platform::TextField> weak = field;
    content.setActionHandler(action, [weak, store = std::move(store)](auto*) {
        if (auto shown = weak.lock())
            store(shown->stringValue());
    });
    field->setTarget(std::static_pointer_cast<platform::Responder>(content.shared_from_this()));
    content.addSubview(field);
    return field;
}

platform::Panel& QXSuggestionEditor::window() {
    if (m_window)
        return *m_window;
    auto content = std::make_shared<platform::View>(Rect{0, 0, Width, 400});
    m_window = std::make_shared<platform::Panel>(Rect{0, 0, Width, 400}, platform::Window::Titled);
    // The title is read only while the window is being built, so it shows the kind of the source
    // set at that moment.
    m_window->setTitle(m_source ? QXSuggestionSource::nameForType(m_source->type().value_or("")) : std::string());
    m_window->setContentView(content);
    // The layout runs downwards from y = 360. The name field takes 34, leaving 326; a kind with
    // two rows of 34 would answer 68 from addFields(), which puts the test field at 258, the Test
    // button at 224 and the word list at 194.
    double y = 360;
    m_name = addField(*content, "Name:", y, [this](const std::string& text) { m_source->setName(text); });
    y -= 34;
    y -= addFields(*content, y);
    m_input = addField(*content, "Test:", y, [](const std::string&) {});
    auto test = std::make_shared<platform::Button>(Rect{Width - 96, y - 34, 80, 28}, platform::localizedString("Test"));
    auto target = std::static_pointer_cast<platform::Responder>(content);
    test->setAction("testAction:");
    test->setTarget(target);
    content->setActionHandler("testAction:", [this](auto*) { testAction(); });
    content->addSubview(test);
    m_list = platform::TextField::labelWithString({});
    m_list->setFrame({16, y - 64, Width - 32, 24});
    content->addSubview(m_list);
    auto cancel =
        std::make_shared<platform::Button>(Rect{Width - 196, 16, 86, 28}, platform::localizedString("Cancel"));
    cancel->setAction("editorCancel:");
    cancel->setTarget(target);
    cancel->setKeyEquivalent("\x1b");
    auto done = std::make_shared<platform::Button>(Rect{Width - 102, 16, 86, 28}, platform::localizedString("Done"));
    done->setAction("editorDone:");
    done->setTarget(target);
    done->setKeyEquivalent("\r");
    content->setActionHandler("editorCancel:", [this](auto*) { editorAction(false); });
    content->setActionHandler("editorDone:", [this](auto*) { editorAction(true); });
    content->addSubview(cancel);
    content->addSubview(done);
    // Has to follow the creation of all fields: updateUI() is virtual, and an override may fill
    // the fields made in addFields().
    updateUI();
    return *m_window;
}

void QXSuggestionEditor::updateUI() {
    // Changes to the source can arrive before the window is built, when there is no name field to
    // fill.
    if (!m_window || !m_source)
        return;
    m_name->setStringValue(m_source->name());
}

int64_t QXSuggestionEditor::runModal() {
    return platform::Application::shared().runModalForWindow(window());
}

void QXSuggestionEditor::editorAction(bool done) {
    // A field being edited hands its text over first.
    if (m_window)
        m_window->makeFirstResponder(nullptr);
    // The code given here is what runModal() returns. It comes after the first responder is
    // cleared, so the last edit is in the source before the caller goes on. Cancel stores that
    // edit too, which is why the editor works on a copy and the caller tells the cases apart by
    // the code.
    platform::Application::shared().stopModalWithCode(done ? 1 : 0);
    if (m_window)
        m_window->orderOut();
}

void QXSuggestionEditor::testAction() {
    // Builds the window if needed, so that m_input and m_list exist even when this is called
    // before the editor was shown.
    window();
    const std::string text = m_input->stringValue();
    if (text.empty()) {
        platform::Application::shared().beep();
        return;
    }
    // Asks the source as edited so far, whether or not it is enabled. The words are kept for
    // testCompletions() and joined with ", " for the label.
    m_completions = m_source->wordsForBase(text);
    std::string shown;
    for (const auto& word : m_completions)
        shown += (shown.empty() ? "" : ", ") + word;
    m_list->setStringValue(shown);
}
