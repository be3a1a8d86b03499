#include "model/QXBibliographyBook.h"

const QXBibliographyVocabulary& QXBibliographyBook::vocabulary() const {
    static const QXBibliographyVocabulary vocabulary{
        QXBibliographyTypeBook,
        {"Author", "title", "subtitle1", "subtitle2", "year", "city", "publisher", "standardnumber"},
        {"Editor", "Translator", "stateprovince", "countryregion", "volume", "numbervolumes", "pages", "edition",
         "comments"},
        {"Author", "Editor", "Translator"},
        {"Author", "Editor", "Translator"},
        {"title", "Author", "year", "city", "publisher", "standardnumber"},
        {"title", "Author"},
    };
    return vocabulary;
}
