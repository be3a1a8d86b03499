#pragma once

#include "utilities/HSDateTimeFormatter.h"
#include "utilities/HSFormatterValue.h"

#include <memory>
#include <string>

namespace platform {
class TextView;
class TextField;
class View;
struct Rect;
} // namespace platform
class HSDateTimePickerDelegate;

// The value side of a date field or date column: it always has an HSDateTimeFormatter, through which
// its value is shown and typed text is read back.
class HSDateTimeCell {
public:
    HSDateTimeCell() = default;

    // The cell's formatter; a new one of format type 0 on first use.
    const std::shared_ptr<HSDateTimeFormatter>& dateFormatter();
    const std::shared_ptr<HSDateTimeFormatter>& formatter() { return dateFormatter(); }
    // A null formatter throws InternalInconsistencyException.
    void setFormatter(std::shared_ptr<HSDateTimeFormatter> formatter);

    // A cell with the same value and its own copy of the formatter.
    HSDateTimeCell copy() const;

    const HSFormatterValue& objectValue() const { return m_value; }
    void setObjectValue(HSFormatterValue value) { m_value = std::move(value); }
    std::string stringValue();
    std::string editingString();
    // Reads typed text through the formatter; the value is kept when the formatter refuses the text.
    bool setStringValue(const std::string& text, std::string* errorDescription = nullptr);

    // Editing hands the session to the shared date-time picker: it attaches before the field begins
    // editing and commits the typed text into this cell before the field ends it.
    void editWithFrame(const platform::Rect& frame, platform::TextField& view, platform::TextView* editor,
                       HSDateTimePickerDelegate* delegate);
    void selectWithFrame(const platform::Rect& frame, platform::TextField& view, platform::TextView* editor,
                         HSDateTimePickerDelegate* delegate);
    void endEditing(platform::TextView* editor);
    // The display text in the frame of the view, as a text field's cell draws it.
    void drawWithFrame(const platform::Rect& frame, platform::View& view, bool enabled = true);

private:
    std::shared_ptr<HSDateTimeFormatter> m_formatter;
    HSFormatterValue m_value;
};
