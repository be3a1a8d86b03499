/*
 * Shows three metadata strings of one source item in text fields and writes edits back. view()
 * builds the fields on first use and routes their shared action to action(), which finds the key
 * from the field that sent it. updateUI() goes the other way, from the item's metadata to the
 * fields, and does nothing until the view exists.
 */
#include "media/QXCaptureMetaEditor.h"

#include "media/QXCaptureSourceItem.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

std::shared_ptr<platform::View> QXCaptureMetaEditor::view() {
    if (m_view)
        return m_view;
    using platform::Rect;
    using platform::View;
    const double width = 520, height = 90;
    m_view = std::make_shared<View>(Rect(0, 0, width, height));
    m_view->setAutoresizingMask(View::WidthSizable | View::MaxYMargin);
    // shared_from_this() needs the editor to be owned by a shared_ptr already, otherwise it
    // throws; so view() and the field accessors, which call it, cannot be used on a plain local
    // object.
    auto self = std::static_pointer_cast<platform::Responder>(shared_from_this());
    const std::pair<const char*, std::shared_ptr<platform::TextField>*> rows[] = {
        {"Title:", &m_titleField}, {"URL:", &m_urlField}, {"Keywords:", &m_keywordsField}};
    // Rows step down by 28 from the top: y is 62, 34 and then 6 in the height of 90.
    double y = height - 28;
    for (const auto& [label, field] : rows) {
        auto title = platform::TextField::labelWithString(platform::localizedString(label, "Capture_Localizable"));
        title->setFrame(Rect(8, y, 70, 22));
        m_view->addSubview(title);
        *field = std::make_shared<platform::TextField>(Rect(80, y, width - 88, 22));
        (*field)->setEditable(true);
        (*field)->setAction("action:");
        (*field)->setTarget(self);
        (*field)->setAutoresizingMask(View::WidthSizable);
        m_view->addSubview(*field);
        y -= 28;
    }
    setActionHandler("action:", [this](platform::UserInterfaceItem* sender) {
        if (auto* field = dynamic_cast<platform::TextField*>(sender))
            action(*field);
    });
    // Catches up with a resource set before the view was built, when updateUI() returned early.
    updateUI();
    return m_view;
}

platform::TextField& QXCaptureMetaEditor::titleField() {
    view();
    return *m_titleField;
}

platform::TextField& QXCaptureMetaEditor::urlField() {
    view();
    return *m_urlField;
}

platform::TextField& QXCaptureMetaEditor::keywordsField() {
    view();
    return *m_keywordsField;
}

void QXCaptureMetaEditor::setResource(QXCaptureSourceItem* resource) {
    // Setting the same item again refreshes nothing; after changing its metadata elsewhere, call
    // updateUI().
    if (resource == m_resource)
        return;
    m_resource = resource;
    updateUI();
}

void QXCaptureMetaEditor::updateUI() {
    if (!m_view)
        return;
    auto text = [&](const char* key) {
        // Without an item, or with a missing or non-text value, the field is emptied, so nothing
        // of the previous item stays on show.
        return m_resource ? m_resource->metadataString(key).value_or("") : std::string();
    };
    m_titleField->setStringValue(text(kMetaKeyTitle));
    m_urlField->setStringValue(text(kMetaKeyURL));
    m_keywordsField->setStringValue(text(kMetaKeyKeywords));
}

void QXCaptureMetaEditor::action(platform::TextField& field) {
    if (!m_resource)
        return;
    // Fields are told apart by address, not by content; a field that is none of the three gives no
    // key and changes nothing.
    const char* key = &field == m_titleField.get() ? kMetaKeyTitle
                      : &field == m_urlField.get() ? kMetaKeyURL
                      : &field == m_keywordsField.get() ? kMetaKeyKeywords
                                                         : nullptr;
    if (key)
        m_resource->metadata()[key] = platform::PropertyValue(field.stringValue());
}
