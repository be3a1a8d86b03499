/*
 * Adds a row for the part below those of the XML editor and carries its text to and from the
 * source.
 */
#include "window/QXZipXMLSuggestionEditor.h"

#include "platform/ui/TextField.h"
#include "window/QXZipXMLSuggesionSource.h"

double QXZipXMLSuggestionEditor::addFields(platform::View& content, double top) {
    const double used = QXXMLSuggestionEditor::addFields(content, top);
    // The base uses 68, so this row sits at top - 68 and the total becomes 102.
    m_part = addField(content, "Part:", top - used, [this](const std::string& text) {
        static_cast<QXZipXMLSuggesionSource&>(*source()).setPart(text);
    });
    return used + 34;
}

void QXZipXMLSuggestionEditor::updateUI() {
    QXXMLSuggestionEditor::updateUI();
    if (m_part)
        m_part->setStringValue(static_cast<QXZipXMLSuggesionSource&>(*source()).part());
}
