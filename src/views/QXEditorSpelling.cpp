/*
 * Connects a text view to the layout context's spell checker when editing starts, and disconnects
 * it and closes its spelling tag when editing ends.
 */
#include "views/QXEditorSpelling.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXSpellChecker.h"
#include "model/QXDocumentNode.h"
#include "platform/ui/TextView.h"

void QXStartEditorSpelling(platform::TextView& view, QXLayoutContext& context) {
    view.setContinuousSpellCheckingEnabled(context.showSpelling());
    QXSpellChecker& checker = context.spellChecker();
    std::set<std::string> ignored;
    // The checker's own list for the document's tag takes precedence; the words stored in the
    // document serve only when the checker has none.
    if (QXDocumentNode* document = context.documentNode()) {
        const int64_t tag = document->spellDocumentTag();
        if (checker.hasIgnoredWords(tag))
            ignored = checker.ignoredWords(tag);
        else if (const auto& words = document->ignoredWords())
            ignored = {words->begin(), words->end()};
    }
    if (!ignored.empty())
        checker.setIgnoredWords(ignored, view.spellCheckerDocumentTag());
    // The checker is captured by reference, so it must outlive this callback, which closing
    // removes.
    view.setSpellingChecker(
        [&checker](const std::string& text, int64_t tag) { return checker.misspelledRanges(text, tag); });
}

void QXCloseEditorSpelling(platform::TextView& view, QXLayoutContext* context) {
    view.setSpellingChecker(nullptr);
    (context ? context->spellChecker() : QXSpellChecker::shared()).closeSpellDocumentWithTag(view.spellCheckerDocumentTag());
}
