#include "inspectors/QXTextNoteInspector.h"

#include "bibliography/QXBibliographyManager.h"
#include "inspectors/QXNoteTextView.h"
#include "model/QXBibliographySourceNode.h"
#include "model/QXBranchNode.h"
#include "model/QXCitationLinks.h"
#include "model/QXCitationNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/UndoManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "utilities/QXCitations.h"
#include "utilities/QXCustomXMLAttributes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

using platform::Range;

namespace {

constexpr const char* RulerVisibleKey = "QXTextEditorRulerVisible";

// Runs a change of the document that records no undo step.
template <class Change> void withoutUndo(QXDocumentNode& document, Change change) {
    auto* undo = document.undoManager();
    if (undo)
        undo->disableUndoRegistration();
    change();
    if (undo)
        undo->enableUndoRegistration();
}

struct ToolTag {
    int64_t tag;
    const char* tooltip;
    const char* action;
    bool toEditor;
    const char* title;
};

// The formatting tools of the caption bar, by tag.
constexpr ToolTag ToolTags[] = {
    {101, "Bold", "bold:", true, "B"},
    {102, "Italic", "italic:", true, "I"},
    {103, "Underline", "underline:", false, "U"},
    {104, "Superscript", "superscript:", false, "x\u00b2"},
    {105, "Subscript", "subscript:", false, "x\u2082"},
    {106, "Font Panel", "orderFrontFontPanel:", false, "Aa"},
    {107, "Text Color", "orderFrontColorPanel:", false, nullptr},
    {108, "Background Color", "orderFrontColorPanel:", false, nullptr},
    {109, "Toggle Ruler", "toggleRuler:", false, nullptr},
    {110, "Table Panel", "orderFrontTablePanel:", false, "Table"},
    {111, "Insert Picture", "insertPicture:", true, "Picture"},
    {113, "Insert Hyperlink", "orderFrontLinkPanel:", false, "Link"},
    {114, "Check Spelling", "showGuessPanel:", false, "Spelling"},
    {115, "Citations", "managedCitations:", true, "Citations"},
};

// The caption bar grows with the interface font.
double captionHeight() {
    return platform::controlLook::scaled(QXTextNoteInspector::CaptionHeight);
}

const ToolTag* toolTag(int64_t tag) {
    for (const auto& entry : ToolTags)
        if (entry.tag == tag)
            return &entry;
    return nullptr;
}

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

QXTextNoteInspector::QXTextNoteInspector() {
    setActionHandler("toolbarAction:", [this](platform::UserInterfaceItem* sender) {
        if (sender)
            toolbarAction(sender->tag());
    });
    setActionHandler("bold:", [this](auto*) { fontTrait(platform::BoldFontMask); });
    setActionHandler("italic:", [this](auto*) { fontTrait(platform::ItalicFontMask); });
    setActionHandler("insertPicture:", [this](auto*) { insertPicture(); });
    setActionHandler("managedCitations:", [this](auto*) { managedCitations(); });
    setActionHandler("addNoteAction:", [this](auto*) { addNoteAction(); });
    setActionHandler("removeNoteAction:", [this](auto*) { removeNoteAction(); });
    setActionHandler("nextNoteAction:", [this](auto*) { nextNoteAction(); });
    setActionHandler("prevNoteAction:", [this](auto*) { prevNoteAction(); });
    setActionHandler("firstNoteAction:", [this](auto*) { firstNoteAction(); });
    setActionHandler("lastNoteAction:", [this](auto*) { lastNoteAction(); });
    setActionHandler("showToolbarAction:", [this](auto*) { updateLayout(); });
    setActionHandler("showRulerAction:", [this](auto*) { updateLayout(); });
    setActionHandler("toggleTextEditor:", [this](auto*) { toggleTextEditor(); });
}

QXTextNoteInspector::~QXTextNoteInspector() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_textView)
        m_textView->setDelegate(nullptr);
}

std::shared_ptr<QXTextNoteInspector> QXTextNoteInspector::editorForWindow(QXInspectedWindow& window) {
    auto editor = std::make_shared<QXTextNoteInspector>();
    editor->m_window = &window;
    editor->initWithController(&window);
    return editor;
}

void QXTextNoteInspector::setController(QXInspectedWindow* controller) {
    if (controller != this->controller())
        m_textSelections.reset();
    QXInspectorController::setController(controller);
}

void QXTextNoteInspector::setController(QXWindowController* controller) {
    setController(controller ? m_window : nullptr);
}

std::string QXTextNoteInspector::inspectorTitle() {
    return platform::localizedString("Text Notes");
}

std::shared_ptr<platform::View> QXTextNoteInspector::inspectorView() {
    loadInterface();
    return m_containerView;
}

bool QXTextNoteInspector::isApplicable() {
    return selection() != nullptr;
}

bool QXTextNoteInspector::isVisible() const {
    return controller() && controller()->isTextNoteVisible();
}

void QXTextNoteInspector::show() {
    if (!controller())
        return;
    loadInterface();
    m_showRulerButton->setState(platform::UserDefaults::standardUserDefaults().boolForKey(RulerVisibleKey)
                                    ? platform::ControlStateValue::On
                                    : platform::ControlStateValue::Off);
    updateLayout();
}

void QXTextNoteInspector::hide() {
    saveUIState();
}

void QXTextNoteInspector::saveUIState() {
    if (m_showRulerButton)
        platform::UserDefaults::standardUserDefaults().setBoolForKey(
            m_showRulerButton->state() == platform::ControlStateValue::On, RulerVisibleKey);
}

void QXTextNoteInspector::toggleTextEditor() {
    if (controller())
        controller()->toggleTextEditor();
}

platform::TextView* QXTextNoteInspector::textView() const {
    return m_textView.get();
}

// ---- The interface ----

std::shared_ptr<platform::Button> QXTextNoteInspector::makeButton(const std::string& title, int64_t tag, double width) {
    auto button = std::make_shared<platform::Button>(platform::Rect{0, 2, width, CaptionHeight - 4}, title);
    button->setTag(tag);
    button->setTarget(std::static_pointer_cast<platform::Responder>(shared_from_this()));
    // The caption's buttons act on the text and leave it the keyboard.
    button->setRefusesFirstResponder(true);
    return button;
}

void QXTextNoteInspector::loadInterface() {
    if (m_loaded)
        return;
    m_loaded = true;
    using platform::View;
    const double width = 600, height = 230;
    m_containerView = std::make_shared<View>(platform::Rect{0, 0, width, height});
    m_containerView->setAutoresizingMask(View::WidthSizable | View::HeightSizable);
    m_captionView = std::make_shared<View>(platform::Rect{0, height - CaptionHeight, width, CaptionHeight});
    m_captionView->setAutoresizingMask(View::WidthSizable | View::MinYMargin);
    m_scrollView = std::make_shared<platform::ScrollView>(platform::Rect{0, 0, width, height - CaptionHeight});
    m_scrollView->setAutoresizingMask(View::WidthSizable | View::HeightSizable);
    m_scrollView->setHasVerticalScroller(true);
    m_textView = std::make_shared<QXNoteTextView>(platform::Rect{0, 0, width, height - CaptionHeight});
    m_textView->setAutoresizingMask(View::WidthSizable);
    m_textView->setDelegate(this);
    m_scrollView->setDocumentView(m_textView);
    m_containerView->addSubview(m_scrollView);
    m_containerView->addSubview(m_captionView);

    // Formatting tools, placed by sizeCaptionItems.
    m_toolbarItemsView = std::make_shared<View>(platform::Rect{0, 0, 10, CaptionHeight});
    for (const auto& entry : ToolTags) {
        if (entry.tag == 107 || entry.tag == 108) {
            auto well = std::make_shared<platform::ColorWell>(platform::Rect{0, 3, 24, CaptionHeight - 6});
            well->setToolTip(platform::localizedString(entry.tooltip));
            (entry.tag == 107 ? m_foreWell : m_backWell) = well;
            m_toolbarItemsView->addSubview(well);
            continue;
        }
        if (!entry.title)
            continue;
        auto button = makeButton(entry.title, entry.tag, 28);
        button->setAction("toolbarAction:");
        button->setToolTip(tooltipForTag(entry.tag));
        if (entry.tag >= 101 && entry.tag <= 105)
            button->setButtonType(platform::ButtonType::PushOnPushOff);
        m_toolbarItemsView->addSubview(button);
        m_toolButtons[entry.tag] = button;
    }
    m_textView->setTextForeColorWell(m_foreWell.get());
    m_textView->setTextBackColorWell(m_backWell.get());
    m_foreWell->setAction("changeColorFromWell:");
    m_backWell->setAction("changeColorFromWell:");
    auto wellTarget = std::static_pointer_cast<platform::Responder>(shared_from_this());
    m_foreWell->setTarget(wellTarget);
    m_backWell->setTarget(wellTarget);
    setActionHandler("changeColorFromWell:", [this](platform::UserInterfaceItem* sender) {
        if (auto* well = dynamic_cast<platform::ColorWell*>(sender))
            m_textView->changeColor(well->color());
    });

    // Title, navigation, add and remove, tools.
    m_captionTitleView = std::make_shared<View>(platform::Rect{0, 0, 100, CaptionHeight});
    m_branchTitleField = platform::TextField::labelWithString("");
    m_noteNameField = platform::TextField::labelWithString("");
    m_captionTitleView->addSubview(m_branchTitleField);
    m_captionTitleView->addSubview(m_noteNameField);
    m_captionNavigationView = std::make_shared<View>(platform::Rect{0, 0, 124, CaptionHeight});
    m_prevNoteButton = makeButton("\u25c0", 0, 28);
    m_prevNoteButton->setAction("prevNoteAction:");
    m_nextNoteButton = makeButton("\u25b6", 0, 28);
    m_nextNoteButton->setAction("nextNoteAction:");
    m_nextNoteButton->setFrameOrigin({30, 2});
    m_noteCountField = platform::TextField::labelWithString("");
    m_noteCountField->setFrame({60, 4, 64, CaptionHeight - 8});
    m_captionNavigationView->addSubview(m_prevNoteButton);
    m_captionNavigationView->addSubview(m_nextNoteButton);
    m_captionNavigationView->addSubview(m_noteCountField);
    m_captionAddDelView = std::make_shared<View>(platform::Rect{0, 0, 60, CaptionHeight});
    m_addNoteButton = makeButton("+", 0, 28);
    m_addNoteButton->setAction("addNoteAction:");
    m_addNoteButton->setToolTip(platform::localizedString("Add Text Note"));
    m_removeNoteButton = makeButton("\u2212", 0, 28);
    m_removeNoteButton->setAction("removeNoteAction:");
    m_removeNoteButton->setToolTip(platform::localizedString("Remove Text Note"));
    m_removeNoteButton->setFrameOrigin({30, 2});
    m_captionAddDelView->addSubview(m_addNoteButton);
    m_captionAddDelView->addSubview(m_removeNoteButton);
    m_captionToolsView = std::make_shared<View>(platform::Rect{0, 0, 60, CaptionHeight});
    m_captionToolsView->setAutoresizingMask(View::MinXMargin);
    m_showToolbarButton = makeButton("\u2630", 0, 0);
    m_showToolbarButton->setAction("showToolbarAction:");
    m_showRulerButton = makeButton("R", 0, 28);
    m_showRulerButton->setButtonType(platform::ButtonType::PushOnPushOff);
    m_showRulerButton->setAction("showRulerAction:");
    m_showRulerButton->setToolTip(platform::localizedString("Toggle Ruler"));
    m_closeButton = makeButton("\u00d7", 0, 28);
    m_closeButton->setAction("toggleTextEditor:");
    m_closeButton->setFrameOrigin({30, 2});
    m_captionToolsView->addSubview(m_showRulerButton);
    m_captionToolsView->addSubview(m_closeButton);
    m_captionView->addSubview(m_captionTitleView);
    m_captionView->addSubview(m_captionToolsView);
    sizeCaptionItems();
    // The desktop's font may change, or be read only after the pane was made.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::controlLook::AppearanceDidChangeNotification, nullptr, [this](const platform::Notification&) {
            sizeCaptionItems();
            updateLayout();
        });
    layoutCaption();
}

void QXTextNoteInspector::sizeCaptionItems() {
    const double height = captionHeight();
    auto place = [height](platform::View& view, double x, double width, double inset) {
        view.setFrame({x, inset, width, height - 2 * inset});
    };
    double x = 4;
    for (const auto& entry : ToolTags) {
        if (entry.tag == 107 || entry.tag == 108) {
            const double side = platform::controlLook::scaled(24);
            place(*(entry.tag == 107 ? m_foreWell : m_backWell), x, side, 3);
            x += side + 4;
            continue;
        }
        auto found = m_toolButtons.find(entry.tag);
        if (found == m_toolButtons.end())
            continue;
        platform::Button& button = *found->second;
        // The label and the button's margins (6 points a side) with room to spare, never narrower than a square.
        const double width =
            std::max(28.0, std::ceil(platform::controlLook::labelWidth(button.title(), button.font())) + 18);
        place(button, x, width, 2);
        x += width + 2;
    }
    m_toolbarItemsView->setFrameSize({x + 2, height});
    const double count = platform::controlLook::scaled(64);
    place(*m_prevNoteButton, 0, 28, 2);
    place(*m_nextNoteButton, 30, 28, 2);
    place(*m_noteCountField, 60, count, 4);
    m_captionNavigationView->setFrameSize({60 + count, height});
    place(*m_addNoteButton, 0, 28, 2);
    place(*m_removeNoteButton, 30, 28, 2);
    m_captionAddDelView->setFrameSize({60, height});
    place(*m_showRulerButton, 0, 28, 2);
    place(*m_closeButton, 30, 28, 2);
    m_captionToolsView->setFrameSize({60, height});
    m_captionTitleView->setFrameSize({m_captionTitleView->frame().width(), height});
}

void QXTextNoteInspector::layoutCaption() {
    if (!m_loaded)
        return;
    const double width = m_captionView->frame().width();
    auto ensure = [this](const std::shared_ptr<platform::View>& view, bool wanted) {
        const bool inside = view->superview() == m_captionView.get();
        if (wanted && !inside)
            m_captionView->addSubview(view);
        else if (!wanted && inside)
            view->removeFromSuperview();
    };
    ensure(m_captionAddDelView, true);
    ensure(m_toolbarItemsView, true);
    ensure(m_captionNavigationView, m_references.size() >= 2);
    m_captionToolsView->setFrameOrigin({width - m_captionToolsView->frame().width(), 0});
    m_toolbarItemsView->setFrameOrigin({0, 0});
    const double addDelX = m_captionToolsView->frame().minX() - m_captionAddDelView->frame().width();
    m_captionAddDelView->setFrameOrigin({addDelX, 0});
    double titleEnd = addDelX;
    if (m_captionNavigationView->superview()) {
        titleEnd = addDelX - m_captionNavigationView->frame().width();
        m_captionNavigationView->setFrameOrigin({titleEnd, 0});
    }
    const double titleX = m_toolbarItemsView->frame().maxX();
    m_captionTitleView->setFrame({titleX, 0, std::max(0.0, titleEnd - titleX), captionHeight()});
}

// ---- Life cycle ----

void QXTextNoteInspector::documentWillSave() {
    save();
    updateControls();
}

void QXTextNoteInspector::selectionWillChange() {
    save();
    if (auto* node = controller() ? controller()->documentNode() : nullptr)
        node->removeFromObservers(this);
}

void QXTextNoteInspector::selectionDidChange() {
    m_branchIndex = m_referenceIndex = NotFound;
    updateSelection();
    updateControls();
}

// ---- Collecting the notes ----

void QXTextNoteInspector::updateSelection() {
    auto* document = controller() ? controller()->documentNode() : nullptr;
    if (document)
        document->removeFromObservers(this);
    m_references.clear();
    m_branches.clear();
    if (const auto& current = selection()) {
        for (const auto& reference : current->allReferencesForType(QXReferenceTextNote))
            if (auto note = std::dynamic_pointer_cast<QXCommentNode>(reference))
                m_references.push_back(note);
        m_branches = current->allBranches();
    }
    for (const auto& note : m_references)
        note->addObserver(observerSelf());
    for (const auto& branch : m_branches)
        branch->addObserver(observerSelf());
    if (!m_references.empty()) {
        if (m_referenceIndex == NotFound)
            m_referenceIndex = 0;
        else if (m_referenceIndex >= m_references.size())
            m_referenceIndex = m_references.size() - 1;
        m_branchIndex = NotFound;
        auto* parent = m_references[m_referenceIndex]->parentNode();
        for (size_t i = 0; i < m_branches.size(); ++i)
            if (m_branches[i].get() == parent)
                m_branchIndex = i;
    } else {
        m_referenceIndex = NotFound;
        if (m_branches.empty())
            m_branchIndex = NotFound;
        else if (m_branchIndex == NotFound)
            m_branchIndex = 0;
        else if (m_branchIndex >= m_branches.size())
            m_branchIndex = m_branches.size() - 1;
    }
    m_citations.clear();
    m_sources.clear();
    if (!document)
        return;
    for (const auto& note : m_references)
        for (const auto& citation : document->citationsForOwner(note->uniqueId()))
            m_citations.push_back(citation);
    for (const auto& citation : m_citations) {
        if (auto source = document->bibliographySourceForCitation(citation.get()))
            if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
                m_sources.push_back(source);
        citation->addObserver(observerSelf());
    }
    for (const auto& source : m_sources)
        source->addObserver(observerSelf());
    document->addObserver(observerSelf());
}

QXBranchNode* QXTextNoteInspector::currentBranch() const {
    return m_branchIndex < m_branches.size() ? m_branches[m_branchIndex].get() : nullptr;
}

QXCommentNode* QXTextNoteInspector::currentNote() const {
    return m_referenceIndex < m_references.size() ? m_references[m_referenceIndex].get() : nullptr;
}

// ---- Showing the current note ----

platform::TextAttributes QXTextNoteInspector::defaultTypingAttributes() const {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    platform::TextAttributes attributes;
    auto fontAttributes = defaults.dictionaryForKey("QXTextNoteEditorFontAttributes");
    auto name = fontAttributes.find(platform::FontNameAttribute);
    if (name != fontAttributes.end()) {
        double size = 0;
        auto sizeValue = fontAttributes.find(platform::FontSizeAttribute);
        if (sizeValue != fontAttributes.end())
            size = double(sizeValue->second.integerValue());
        platform::FontDescriptor descriptor;
        if (auto font = platform::Font::withName(name->second.stringValue(), size > 0 ? size : 12.0)) {
            descriptor.family = name->second.stringValue();
            descriptor.size = font->pointSize();
            descriptor.bold = font->weight() >= 9;
            descriptor.italic = (font->traits() & platform::ItalicFontMask) != 0;
        } else {
            descriptor.family = platform::Font::systemFont(12).familyName();
            descriptor.size = 12.0;
        }
        attributes.font = descriptor;
    }
    // An absent colour reads as white: new notes are black unless the default names a colour.
    const std::string colourText = defaults.stringForKey("QXTextNoteEditorFontColor");
    auto colour = colourText.empty() ? std::nullopt : NSColorFromString(colourText);
    attributes.foregroundColor = colour.value_or(platform::Color::blackColor());
    return attributes;
}

void QXTextNoteInspector::dropTextViewUndo() {
    if (m_textView)
        m_textView->undoManager().removeAllActions();
}

void QXTextNoteInspector::loadText(QXCommentNode* note) {
    // The steps of the text shown before belong to another text.
    dropTextViewUndo();
    platform::AttributedString text = note ? note->text() : platform::AttributedString();
    if (text.length()) {
        m_textView->setAttributedString(text);
    } else {
        auto typing = defaultTypingAttributes();
        m_textView->setAttributedString(platform::AttributedString("", typing));
        m_textView->setTypingAttributes(typing);
    }
    m_shownNote =
        note ? std::static_pointer_cast<QXCommentNode>(note->shared_from_this()) : std::shared_ptr<QXCommentNode>();
    auto* branch = currentBranch();
    m_shownBranch =
        branch ? std::static_pointer_cast<QXBranchNode>(branch->shared_from_this()) : std::shared_ptr<QXBranchNode>();
    Range selection{0, 0};
    if (m_textSelections && note) {
        auto saved = m_textSelections->find(note->uniqueId());
        if (saved != m_textSelections->end()) {
            selection = saved->second;
            if (selection.location + selection.length > m_textView->textStorage().length())
                selection = m_textView->selectedRange();
        }
    }
    m_textView->setSelectedRange(selection);
}

void QXTextNoteInspector::updateControls() {
    loadInterface();
    if (m_textViewDirty)
        save();
    auto* branch = currentBranch();
    auto* note = currentNote();
    loadText(note);
    layoutCaption();

    m_foreWell->deactivate();
    m_backWell->deactivate();
    for (auto* button :
         {m_addNoteButton.get(), m_removeNoteButton.get(), m_nextNoteButton.get(), m_prevNoteButton.get()})
        button->setEnabled(false);
    m_branchTitleField->setStringValue("");
    m_noteNameField->setStringValue("");
    m_noteCountField->setStringValue("");

    const bool editable = branch != nullptr;
    for (const auto& [tag, button] : m_toolButtons)
        button->setEnabled(editable);
    m_foreWell->setEnabled(editable);
    m_backWell->setEnabled(editable);
    m_textView->setEditable(editable);
    if (branch) {
        m_addNoteButton->setEnabled(true);
        m_removeNoteButton->setEnabled(true);
        m_nextNoteButton->setEnabled(m_referenceIndex != NotFound && m_referenceIndex + 1 < m_references.size());
        m_prevNoteButton->setEnabled(!m_references.empty() && m_referenceIndex != 0);
        const double titleWidth = m_captionTitleView->frame().width();
        const double limit = std::floor(titleWidth * 0.5 - 20);
        std::string title = note ? note->title() : std::string();
        m_noteNameField->setStringValue(title.empty() ? platform::localizedString("(untitled)") : title);
        m_noteNameField->setShowsDocumentText(!title.empty());
        m_noteNameField->sizeToFit();
        // The note's name keeps the room it needs; the branch's title shows in what is left, up to half.
        const double named = std::ceil(m_noteNameField->frame().width()) + 4;
        m_branchTitleField->setStringValue(branch->title() + ": ");
        m_branchTitleField->setShowsDocumentText(true);
        m_branchTitleField->sizeToFit();
        const double fitted = m_branchTitleField->frame().width();
        const double fieldWidth = std::clamp(fitted + 8 > limit ? limit : std::floor(fitted + 8), 0.0,
                                             std::max(0.0, titleWidth - named));
        m_branchTitleField->setFrame({0, 4, fieldWidth, captionHeight() - 8});
        m_noteNameField->setFrame({fieldWidth, 4, std::max(0.0, titleWidth - fieldWidth), captionHeight() - 8});
        const size_t count = m_references.size();
        if (count >= 2 && m_referenceIndex != NotFound)
            m_noteCountField->setStringValue(
                platform::format(platform::localizedString("%i of %i").c_str(), int(m_referenceIndex + 1), int(count)));
        else if (count > 0 && m_referenceIndex == NotFound)
            m_noteCountField->setStringValue(
                platform::format(platform::localizedString("%i of %i").c_str(), int(count + 1), int(count + 1)));
    }
    updateFontControls();
    updateLayout();
}

void QXTextNoteInspector::updateFontControls() {
    if (!m_loaded)
        return;
    using platform::Attribute;
    auto fore = m_textView->valueForSelectedAttribute(Attribute::ForegroundColor);
    auto* foreColour = std::get_if<platform::Color>(&fore);
    m_foreWell->setColor(foreColour ? *foreColour : platform::Color::blackColor());
    auto back = m_textView->valueForSelectedAttribute(Attribute::BackgroundColor);
    auto* backColour = std::get_if<platform::Color>(&back);
    m_backWell->setColor(backColour ? *backColour : platform::Color::clearColor());
    auto state = [](bool on) { return on ? platform::ControlStateValue::On : platform::ControlStateValue::Off; };
    if (const auto& font = m_textView->typingAttributes().font) {
        m_toolButtons[101]->setState(state(font->bold));
        m_toolButtons[102]->setState(state(font->italic));
    }
    auto script = m_textView->valueForSelectedAttribute(Attribute::Superscript);
    auto* level = std::get_if<int64_t>(&script);
    m_toolButtons[104]->setState(state(level && *level > 0));
    m_toolButtons[105]->setState(state(level && *level < 0));
    auto underline = m_textView->valueForSelectedAttribute(Attribute::UnderlineStyle);
    auto* style = std::get_if<int64_t>(&underline);
    m_toolButtons[103]->setState(state(style && *style != 0));
}

void QXTextNoteInspector::updateLayout() {
    if (!m_loaded)
        return;
    const platform::Rect frame = m_containerView->frame();
    const double caption = captionHeight();
    m_scrollView->setFrame({0, 0, frame.width(), std::max(0.0, frame.height() - caption)});
    m_captionView->setFrame({0, std::max(0.0, frame.height() - caption), frame.width(), caption});
    m_textView->setFrameSize({m_scrollView->contentSize().width, m_textView->frame().height()});
    m_textView->setRulerVisible(m_showRulerButton->state() == platform::ControlStateValue::On);
    layoutCaption();
    m_captionView->setNeedsDisplay(true);
}

// ---- Writing the text back ----

void QXTextNoteInspector::save() {
    if (!m_loaded || !controller())
        return;
    auto* document = controller()->documentNode();
    if (!document)
        return;
    dropTextViewUndo();
    document->removeFromObservers(this);
    auto note = m_shownNote.lock();
    auto branch = m_shownBranch.lock();
    std::shared_ptr<QXCommentNode> written;
    platform::AttributedString text = m_textView->textStorage();
    // A note that left its branch (removed elsewhere) takes nothing more.
    if (note && note->parentNode() && note->documentNode() == document) {
        auto* parent = dynamic_cast<QXBranchNode*>(note->parentNode());
        const bool unrecorded = m_unrecordedNote.lock() == note;
        if (unrecorded && parent && text.empty()) {
            // Typed into and emptied again before any save: the note never was.
            withoutUndo(*document, [&] { parent->removeReference(note); });
            m_shownNote.reset();
        } else if (m_textViewDirty || unrecorded) {
            if (text.empty() && !note->text().empty() && parent) {
                // The user emptied the note: it goes, as one "Text Note" step.
                parent->removeReference(note);
                m_shownNote.reset();
            } else {
                if (unrecorded && parent)
                    parent->registerUndo("Text Note", parent,
                                         [note](QXBranchNode& branch) { branch.removeReference(note); });
                note->setText(attributedStringMergeCitationsToReference(text, *note));
                written = note;
            }
        }
    } else if (!note && branch && branch->documentNode() == document && !text.empty()) {
        if (auto created = branch->addTextnote()) {
            created->setText(text);
            const std::string plain = text.string();
            created->setTitle(
                QXCommentNode::titleFromString(plain.empty() ? platform::localizedString("Text Note") : plain));
            written = created;
            m_shownNote = created;
        }
    }
    saveUIState();
    if (!m_textSelections)
        m_textSelections.emplace();
    if (!written && note && m_shownNote.lock() == note)
        written = note;
    if (written)
        (*m_textSelections)[written->uniqueId()] = m_textView->selectedRange();
    m_textViewDirty = false;
    m_unrecordedNote.reset();
    updateSelection();
}

void QXTextNoteInspector::remove() {
    dropTextViewUndo();
    auto* document = controller() ? controller()->documentNode() : nullptr;
    if (document)
        document->removeFromObservers(this);
    auto* branch = currentBranch();
    auto* note = currentNote();
    // Unsaved edits go with the note, so nothing of them reaches the note that takes its place.
    m_textViewDirty = false;
    if (branch && note) {
        auto removed = std::static_pointer_cast<QXCommentNode>(note->shared_from_this());
        // A note no step has recorded yet goes without one.
        if (document && m_unrecordedNote.lock() == removed)
            withoutUndo(*document, [&] { branch->removeReference(removed); });
        else
            branch->removeReference(removed);
    }
    m_unrecordedNote.reset();
    m_shownNote.reset();
    updateSelection();
}

// ---- Navigation ----

void QXTextNoteInspector::editNoteAtIndex(size_t index) {
    if (index >= m_references.size())
        return;
    save();
    if (index >= m_references.size())
        return;
    m_referenceIndex = index;
    updateSelection();
    updateControls();
}

void QXTextNoteInspector::addNoteAction() {
    save();
    if (auto* branch = currentBranch()) {
        branch->addTextnote();
        updateSelection();
        lastNoteAction();
    }
}

void QXTextNoteInspector::removeNoteAction() {
    remove();
    updateSelection();
    updateControls();
}

void QXTextNoteInspector::nextNoteAction() {
    save();
    if (m_references.empty())
        return;
    if (m_referenceIndex == NotFound)
        m_referenceIndex = m_references.size() - 1;
    else if (m_referenceIndex + 1 < m_references.size())
        ++m_referenceIndex;
    updateSelection();
    updateControls();
}

void QXTextNoteInspector::prevNoteAction() {
    save();
    if (m_references.empty())
        return;
    if (m_referenceIndex == NotFound)
        m_referenceIndex = m_references.size() - 1;
    else if (m_referenceIndex > 0)
        --m_referenceIndex;
    updateSelection();
    updateControls();
}

void QXTextNoteInspector::firstNoteAction() {
    if (m_references.empty())
        return;
    save();
    if (m_references.empty())
        return;
    m_referenceIndex = 0;
    updateSelection();
    updateControls();
}

void QXTextNoteInspector::lastNoteAction() {
    if (m_references.empty())
        return;
    save();
    if (m_references.empty())
        return;
    m_referenceIndex = m_references.size() - 1;
    updateSelection();
    updateControls();
}

// ---- Formatting ----

std::string QXTextNoteInspector::tooltipForTag(int64_t tag) {
    const auto* entry = toolTag(tag);
    return entry ? platform::localizedString(entry->tooltip) : std::string();
}

platform::Button* QXTextNoteInspector::toolButton(int64_t tag) const {
    auto found = m_toolButtons.find(tag);
    return found == m_toolButtons.end() ? nullptr : found->second.get();
}

void QXTextNoteInspector::toolbarAction(int64_t tag) {
    const auto* entry = toolTag(tag);
    if (!entry)
        return;
    auto& application = platform::Application::shared();
    if (entry->toEditor) {
        performAction(entry->action, nullptr);
        return;
    }
    if (tag == 107 || tag == 108)
        (tag == 107 ? m_foreWell : m_backWell)->activate(true);
    if (m_textView && m_textView->respondsToAction(entry->action))
        m_textView->performAction(entry->action, nullptr);
    else
        application.sendAction(entry->action, nullptr, nullptr);
    if (tag == 109 && m_textView)
        m_showRulerButton->setState(m_textView->isRulerVisible() ? platform::ControlStateValue::On
                                                                 : platform::ControlStateValue::Off);
}

void QXTextNoteInspector::fontTrait(uint32_t mask) {
    if (!m_textView)
        return;
    const bool bold = mask & platform::BoldFontMask, italic = mask & platform::ItalicFontMask;
    const Range selection = m_textView->selectedRange();
    auto hasTraits = [&](const platform::FontDescriptor& font) {
        return (!bold || font.bold) && (!italic || font.italic);
    };
    auto converted = [&](platform::FontDescriptor font, bool on) {
        if (bold)
            font.bold = on;
        if (italic)
            font.italic = on;
        return font;
    };
    if (selection.length > 0) {
        platform::TextAttributes attributes = m_textView->textStorage().attributesAtIndex(selection.location);
        // Text without a font of its own shows the typing font.
        const platform::FontDescriptor font =
            attributes.font.value_or(m_textView->typingAttributes().font.value_or(platform::FontDescriptor{}));
        attributes.font = converted(font, !hasTraits(font));
        platform::MutableAttributedString changed(m_textView->textStorage().attributedSubstringFromRange(selection));
        changed.setAttributes(attributes, changed.fullRange());
        m_textView->replaceCharactersInRange(selection, changed);
        m_textView->setSelectedRange(selection);
    } else {
        auto typing = m_textView->typingAttributes();
        platform::FontDescriptor font = typing.font.value_or(platform::FontDescriptor{});
        const bool any = (bold && font.bold) || (italic && font.italic);
        typing.font = converted(font, !any);
        m_textView->setTypingAttributes(typing);
    }
    updateFontControls();
}

void QXTextNoteInspector::insertPicture() {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    auto panel = std::make_shared<platform::OpenPanel>();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setAllowsMultipleSelection(false);
    panel->setAllowedFileTypes({"png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "ico"});
    panel->setMessage(platform::localizedString("Select File"));
    const std::string folder = defaults.stringForKey("QXLastPictureFolder");
    std::error_code error;
    if (!folder.empty() && std::filesystem::is_directory(folder, error))
        panel->setDirectoryURL(folder);
    if (panel->runModal() != platform::ModalResponseOK || panel->URLs().empty())
        return;
    const std::string path = panel->URLs().front();
    defaults.setObjectForKey(std::filesystem::path(path).parent_path().string(), "QXLastPictureFolder");
    insertPictureFromFile(path);
}

bool QXTextNoteInspector::insertPictureFromFile(const std::string& path) {
    std::optional<platform::Data> data;
    std::string extension = lowercased(std::filesystem::path(path).extension().string());
    if (!extension.empty())
        extension.erase(0, 1);
    auto image = platform::Image::withContentsOfFile(path);
    if (image && image->isValid()) {
        if (extension == "jpg" || extension == "jpeg" || extension == "png" || extension == "tif" ||
            extension == "tiff") {
            data = platform::Data::contentsOfFile(path);
        } else {
            data = image->pngRepresentation();
            extension = "png";
        }
    }
    if (!data || data->empty()) {
        auto alert = std::make_shared<platform::Alert>();
        alert->setMessageText(platform::localizedString("Picture cannot be insert."));
        alert->setInformativeText(platform::localizedString("Picture content is broken or unsupported."));
        alert->addButtonWithTitle(platform::localizedString("OK"));
        alert->runModal();
        return false;
    }
    const std::string name = platform::UUID().string() + "." + extension;
    auto attachment = std::make_shared<platform::TextAttachment>(platform::TextAttachment::withContents(name, *data));
    platform::TextAttributes attributes = m_textView->typingAttributes();
    attributes.link.reset();
    attributes.attachment = attachment;
    const Range selection = m_textView->selectedRange();
    m_textView->replaceCharactersInRange(selection, platform::AttributedString("\uFFFC", attributes));
    m_textView->setSelectedRange({selection.location + 1, 0});
    return true;
}

// ---- Citations ----

bool QXTextNoteInspector::hasBibliographySources() const {
    auto* document = controller() ? controller()->documentNode() : nullptr;
    return document && !document->bibliographySources().empty();
}

void QXTextNoteInspector::runCitationsManager(const std::string& citation) {
    auto* document = controller() ? controller()->documentNode() : nullptr;
    auto* note = currentNote();
    if (!document || !note)
        return;
    auto manager = QXBibliographyManager::citationsManager();
    manager->setCitationTargetId(note->uniqueId());
    if (!citation.empty())
        manager->selectCitationId(citation);
    m_citationEditing = true;
    manager->beginModalWithDocument(std::static_pointer_cast<QXDocumentNode>(document->shared_from_this()));
    revalidateCurrentNote();
    m_citationEditing = false;
}

void QXTextNoteInspector::revalidateCurrentNote() {
    if (auto* note = currentNote()) {
        const size_t start = m_textView ? m_textView->selectedRange().location : 0;
        note->validateCitationsWithInsertPositionForce(start == 0 || start == NotFound ? -1 : int64_t(start), true);
    }
    updateSelection();
}

void QXTextNoteInspector::managedCitations() {
    loadInterface();
    if (m_references.empty()) {
        if (m_textView->textStorage().empty()) {
            m_textView->insertText(" ");
        }
        m_textViewDirty = true;
        save();
        if (m_references.empty())
            return;
        updateControls();
    }
    if (!hasBibliographySources()) {
        auto alert = std::make_shared<platform::Alert>();
        alert->setMessageText(platform::localizedString("CitationCannonCreatedTitle"));
        alert->setInformativeText(platform::localizedString("BibliographyNotFoundMsg"));
        alert->addButtonWithTitle(platform::localizedString("Add New Source..."));
        alert->addButtonWithTitle(platform::localizedString("Cancel"));
        if (alert->runModal() == platform::AlertFirstButtonReturn)
            platform::RunLoop::main().performAfterDelay(
                this, [] { platform::Application::shared().sendAction("showBibliography:", nullptr, nullptr); }, 0.0);
        return;
    }
    save();
    runCitationsManager({});
}

void QXTextNoteInspector::manageCitation(const std::string& citation) {
    if (m_references.empty())
        return;
    if (!hasBibliographySources()) {
        auto alert = std::make_shared<platform::Alert>();
        alert->setMessageText(platform::localizedString("CitationCannonCreatedTitle"));
        alert->setInformativeText(platform::localizedString("BibliographyNotFoundMsg"));
        alert->addButtonWithTitle(platform::localizedString("OK"));
        alert->runModal();
        return;
    }
    runCitationsManager(citation);
}

void QXTextNoteInspector::openCitation(const std::string& url) {
    std::string source, citation, info;
    if (getSourceUIDCitationUIDInfo(url, &source, &citation, &info))
        manageCitation(citation);
}

// ---- Text view delegate ----

bool QXTextNoteInspector::shouldChangeTextInRange(platform::TextView& view, Range, const std::string&) {
    if (&view != m_textView.get())
        return true;
    if (auto* branch = currentBranch(); branch && !currentNote() && !m_shownNote.lock()) {
        // The first keystroke on an empty page makes the note; the notification shows it before the key lands.
        // Its undo step waits for the save that writes its text.
        auto* document = controller() ? controller()->documentNode() : nullptr;
        std::shared_ptr<QXCommentNode> made;
        if (document)
            withoutUndo(*document, [&] { made = branch->addTextnote(); });
        m_unrecordedNote = made;
        if (made) {
            m_referenceIndex = 0;
            if (m_references.empty())
                updateSelection();
        }
    }
    return true;
}

void QXTextNoteInspector::textDidChange(platform::TextView& view) {
    if (&view != m_textView.get())
        return;
    m_textViewDirty = true;
    if (!m_textView->citationsDirty())
        return;
    auto* document = controller() ? controller()->documentNode() : nullptr;
    auto note = m_shownNote.lock();
    if (document && note) {
        const bool loading = document->loading();
        document->setLoading(true);
        const Range selection = m_textView->selectedRange();
        m_textView->setAttributedString(attributedStringMergeCitationsToReference(m_textView->textStorage(), *note));
        if (selection.location + selection.length <= m_textView->textStorage().length())
            m_textView->setSelectedRange(selection);
        document->setLoading(loading);
    }
    m_textView->setCitationsDirty(false);
}

void QXTextNoteInspector::textViewDidChangeSelection(platform::TextView&) {
    updateFontControls();
}

std::vector<std::string> QXTextNoteInspector::completions(platform::TextView&, const std::vector<std::string>& words,
                                                          Range) {
    return words;
}

void QXTextNoteInspector::addTextViewMenuItems(platform::Menu& menu) {
    menu.addItem(platform::MenuItem::separatorItem());
    for (const auto& [title, action] :
         {std::pair{"Spacing...", "orderFrontSpacingPanel:"}, {"List...", "orderFrontListPanel:"},
          {"Link...", "orderFrontLinkPanel:"}, {"Table...", "orderFrontTablePanel:"}})
        menu.addItemWithTitle(platform::localizedString(title), action);
    auto self = std::static_pointer_cast<platform::Responder>(shared_from_this());
    for (const auto& [title, action] :
         {std::pair{"Insert Picture...", "insertPicture:"}, {"Citations...", "managedCitations:"}})
        menu.addItemWithTitle(platform::localizedString(title), action)->setTarget(self);
}

bool QXTextNoteInspector::clickedOnLink(platform::TextView&, const platform::TextLink& link, size_t) {
    if (!isCitationLink(link))
        return false;
    openCitation(link.target);
    return true;
}

// ---- Model notifications ----

void QXTextNoteInspector::notifiedOfBranchNodeDidChangeProperty(QXBranchNode* node, const std::string& property) {
    if (property == "references") {
        updateSelection();
        updateControls();
    } else if (property == "title" && node == currentBranch()) {
        updateControls();
    }
}

void QXTextNoteInspector::notifiedOfReferenceNodeDidChangeProperty(QXReferenceNode* node, const std::string& property) {
    if (property == "title" && node == currentNote())
        updateControls();
}

void QXTextNoteInspector::notifiedOfCommentNodeDidChangeProperty(QXCommentNode* node, const std::string& property) {
    if (property == "text" && node == currentNote())
        updateControls();
}

void QXTextNoteInspector::notifiedOfCitationNodeDidChangeProperty(QXCitationNode* node, const std::string&) {
    auto* note = currentNote();
    if (!m_citationEditing || !note || node->owner() != note->uniqueId())
        return;
    note->validateCitations();
    updateSelection();
}

void QXTextNoteInspector::notifiedOfBibliographySourceNodeDidChangeProperty(QXBibliographySourceNode* node,
                                                                            const std::string&) {
    auto* note = currentNote();
    auto* document = controller() ? controller()->documentNode() : nullptr;
    if (!m_citationEditing || !note || !document ||
        document->citationsForSourceAndOwner(node->uniqueId(), note->uniqueId()).empty())
        return;
    note->validateCitations();
    updateSelection();
}

void QXTextNoteInspector::notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode*, const std::string& property) {
    if (property != "citations" || m_citationEditing)
        return;
    revalidateCurrentNote();
}
