/*
 * Lets the user edit a document's descriptive properties in a sheet and writes back what was
 * changed. beginSheetForWindowController builds the sheet once, copies each property into its
 * control and into m_shown, and presents the sheet. Cancel and Done both lead to didEndSheet,
 * through the parent window if the sheet has one, and only return code 1 writes. There each
 * control's text is compared with m_shown, so that snapshot must stay untouched while the sheet is
 * open. m_open makes a second begin, or an end without a begin, do nothing.
 */
#include "inspectors/QXDocumentSettingsManager.h"

#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace {

// Indexed by QXDocumentSettingsManager::Field, so the order must follow the enum. The strings are
// also the keys given to localizedString.
const char* const Labels[] = {"Title", "Subject", "Company", "Author", "Manager", "Category", "Keywords", "Comments"};

// Comments has no case of its own and is served by the default branch, here and in setPropertyOf.
// The two switches must stay in step, or a field would be read from one property and written to
// another.
std::string propertyOf(QXDocumentNode& node, QXDocumentSettingsManager::Field field) {
    switch (field) {
    case QXDocumentSettingsManager::Title:
        return node.documentTitle();
    case QXDocumentSettingsManager::Subject:
        return node.documentSubject();
    case QXDocumentSettingsManager::Company:
        return node.documentCompany();
    case QXDocumentSettingsManager::Author:
        return node.userName();
    case QXDocumentSettingsManager::Manager:
        return node.documentManager();
    case QXDocumentSettingsManager::Category:
        return node.documentCategory();
    case QXDocumentSettingsManager::Keywords:
        return node.documentKeywords();
    default:
        return node.documentComments();
    }
}

void setPropertyOf(QXDocumentNode& node, QXDocumentSettingsManager::Field field, const std::string& value) {
    switch (field) {
    case QXDocumentSettingsManager::Title:
        return node.setDocumentTitle(value);
    case QXDocumentSettingsManager::Subject:
        return node.setDocumentSubject(value);
    case QXDocumentSettingsManager::Company:
        return node.setDocumentCompany(value);
    case QXDocumentSettingsManager::Author:
        return node.setUserName(value);
    case QXDocumentSettingsManager::Manager:
        return node.setDocumentManager(value);
    case QXDocumentSettingsManager::Category:
        return node.setDocumentCategory(value);
    case QXDocumentSettingsManager::Keywords:
        return node.setDocumentKeywords(value);
    default:
        return node.setDocumentComments(value);
    }
}

} // namespace

// Each call makes a separate manager. It has to be owned by a shared_ptr because loadSheet and
// beginSheetForWindowController call shared_from_this.
std::shared_ptr<QXDocumentSettingsManager> QXDocumentSettingsManager::manager() {
    return std::make_shared<QXDocumentSettingsManager>();
}

// The action names must match those given to the two buttons in loadSheet.
QXDocumentSettingsManager::QXDocumentSettingsManager() {
    setActionHandler("cancel:", [this](auto*) { cancel(); });
    setActionHandler("done:", [this](auto*) { done(); });
}

QXDocumentSettingsManager::~QXDocumentSettingsManager() {
    if (m_attached)
        detachFromController();
}

void QXDocumentSettingsManager::loadSheet() {
    if (m_sheet)
        return;
    m_sheet = std::make_shared<platform::Window>(platform::Rect{0, 0, 420, 360}, platform::Window::Titled);
    m_sheet->setTitle(platform::localizedString("Document Settings"));
    auto content = m_sheet->contentView();
    // Rows go down from y = 330 in steps of 28, so the seven single-line fields end at 162 and y
    // is 134 after the loop.
    double y = 330;
    // Comments is both the loop's end and the size of m_fields, so a new single-line field must
    // come before it in the enum.
    for (int i = 0; i < Comments; ++i, y -= 28) {
        auto label = platform::TextField::labelWithString(platform::localizedString(Labels[i]));
        label->setFrame({16, y, 90, 20});
        content->addSubview(label);
        m_fields[size_t(i)] = platform::TextField::textFieldWithString({});
        m_fields[size_t(i)]->setFrame({110, y, 290, 22});
        content->addSubview(m_fields[size_t(i)]);
    }
    auto label = platform::TextField::labelWithString(platform::localizedString(Labels[Comments]));
    label->setFrame({16, y, 90, 20});
    content->addSubview(label);
    // Fills the space from 48, above the buttons, up to the top of its label: with y = 134 the
    // height is 134 + 20 - 48 = 106.
    m_comments = std::make_shared<platform::TextView>(platform::Rect{110, 48, 290, y + 20 - 48});
    content->addSubview(m_comments);
    auto self = std::static_pointer_cast<platform::Responder>(shared_from_this());
    auto cancelButton = platform::Button::buttonWithTitle(platform::localizedString("Cancel"), "cancel:");
    cancelButton->setFrame({220, 12, 86, 24});
    cancelButton->setTarget(self);
    // Escape presses Cancel, and Return presses Done below.
    cancelButton->setKeyEquivalent("\x1b");
    auto doneButton = platform::Button::buttonWithTitle(platform::localizedString("Done"), "done:");
    doneButton->setFrame({314, 12, 86, 24});
    doneButton->setTarget(self);
    doneButton->setKeyEquivalent("\r");
    content->addSubview(cancelButton);
    content->addSubview(doneButton);
}

platform::Window& QXDocumentSettingsManager::sheet() {
    loadSheet();
    return *m_sheet;
}

// Only for the single-line fields: for Comments, at() throws std::out_of_range, since m_fields
// ends before it. Use fieldText and setFieldText for code that handles both kinds.
platform::TextField& QXDocumentSettingsManager::field(Field field) {
    loadSheet();
    return *m_fields.at(size_t(field));
}

platform::TextView& QXDocumentSettingsManager::commentsView() {
    loadSheet();
    return *m_comments;
}

std::string QXDocumentSettingsManager::fieldText(Field which) {
    return which == Comments ? commentsView().string() : field(which).stringValue();
}

void QXDocumentSettingsManager::setFieldText(Field which, const std::string& text) {
    if (which == Comments)
        commentsView().setString(text);
    else
        field(which).setStringValue(text);
}

// A controller without a document is not remembered, so m_attached is set only together with a
// registration on a document node.
void QXDocumentSettingsManager::attachToController(QXInspectedWindow* controller) {
    if (auto* node = controller ? controller->documentNode() : nullptr) {
        node->addToObservers(observerSelf());
        m_attached = controller;
    }
}

// The node is asked of the controller again, not stored, so this has to run while the controller
// still returns the document that was registered with.
void QXDocumentSettingsManager::detachFromController() {
    if (auto* node = m_attached ? m_attached->documentNode() : nullptr)
        node->removeFromObservers(this);
    m_attached = nullptr;
}

void QXDocumentSettingsManager::beginSheetForWindowController(QXInspectedWindow* controller) {
    auto* node = controller ? controller->documentNode() : nullptr;
    if (!node || m_open)
        return;
    // didEndSheet finds the document to write to through this controller, so it stays set until
    // the sheet has ended.
    setController(controller);
    setTracksControllerSelection(true);
    loadSheet();
    attachToController(controller);
    for (int i = 0; i < FieldCount; ++i) {
        // Keeps the text as first shown, to be compared with the control's text when the sheet
        // ends.
        m_shown[size_t(i)] = propertyOf(*node, Field(i));
        setFieldText(Field(i), m_shown[size_t(i)]);
    }
    // Set before the sheet is presented, since didEndSheet ignores a call while m_open is false.
    m_open = true;
    // Without a window nothing is presented, yet the sheet counts as open and its fields are
    // filled. cancel and done then find no parent and call didEndSheet themselves.
    if (auto* window = controller->inspectedWindow()) {
        auto self = std::static_pointer_cast<QXDocumentSettingsManager>(shared_from_this());
        // The handler captures a shared_ptr, which keeps the manager alive for as long as the
        // handler is held.
        window->beginSheet(m_sheet, [self](int64_t code) { self->didEndSheet(code); });
    }
}

void QXDocumentSettingsManager::cancel() {
    if (!m_open)
        return;
    // With a parent, didEndSheet is reached through the handler given to beginSheet. Code 0
    // discards the edits.
    if (auto* parent = m_sheet->sheetParent())
        parent->endSheet(*m_sheet, 0);
    else
        didEndSheet(0);
}

void QXDocumentSettingsManager::done() {
    if (!m_open)
        return;
    // Ends the edit of the field being typed in, keeping its text.
    m_sheet->makeFirstResponder(nullptr);
    if (auto* parent = m_sheet->sheetParent())
        parent->endSheet(*m_sheet, 1);
    else
        didEndSheet(1);
}

void QXDocumentSettingsManager::didEndSheet(int64_t returnCode) {
    if (!m_open)
        return;
    // Cleared first, so that a further call made while the sheet is being closed returns at the
    // check above.
    m_open = false;
    m_sheet->orderOut();
    auto* node = controller() ? controller()->documentNode() : nullptr;
    if (returnCode == 1 && node) {
        // Only what the user changed is written: a property the sheet showed unchanged (an unset one among
        // them) stays as it was, so Done without edits changes nothing.
        for (Field which : {Author, Title, Subject, Company, Manager, Category, Keywords, Comments}) {
            // If the title was shown as "Plan" and still reads "Plan", it is skipped; if it now
            // reads "Plan B", or was emptied, the new text is written.
            std::string text = fieldText(which);
            if (text != m_shown[size_t(which)])
                setPropertyOf(*node, which, text);
        }
    }
    // Runs for both return codes and undoes the setup of beginSheetForWindowController, so the
    // same manager can open its sheet again for another controller.
    detachFromController();
    setController(nullptr);
    setTracksControllerSelection(false);
}
