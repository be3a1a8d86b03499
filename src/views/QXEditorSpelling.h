#pragma once

class QXLayoutContext;

namespace platform {
class TextView;
}

// Spelling of the in-place editors (branch titles, floating comments, comment notes): the text view marks the
// words that the layout context's spell checker finds misspelled while the context shows spelling, ignoring the
// words ignored for the document.
void QXStartEditorSpelling(platform::TextView& view, QXLayoutContext& context);
// Stops marking and forgets the words ignored under the view's spell-document tag.
void QXCloseEditorSpelling(platform::TextView& view, QXLayoutContext* context);
