#include "model/QXBibliographyJournalArticle.h"

const QXBibliographyVocabulary& QXBibliographyJournalArticle::vocabulary() const {
    static const QXBibliographyVocabulary vocabulary{
        QXBibliographyTypeJournalArticle,
        {"Author", "title", "subtitle1", "subtitle2", "year", "city", "publisher", "volume", "issue", "standardnumber"},
        {"Editor", "journalname", "month", "day", "pages", "shorttitle", "comments"},
        {"Author", "Editor"},
        {"Author", "Editor"},
        {"title", "Author", "city", "year", "publisher", "standardnumber"},
        {"title", "Author"},
    };
    return vocabulary;
}
