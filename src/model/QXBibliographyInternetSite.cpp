#include "model/QXBibliographyInternetSite.h"

const QXBibliographyVocabulary& QXBibliographyInternetSite::vocabulary() const {
    static const QXBibliographyVocabulary vocabulary{
        QXBibliographyTypeInternetSite,
        {"Author", "title", "year", "standardnumber", "internetsitetitle", "productioncompany", "month", "day",
         "yearaccessed", "monthaccessed", "url"},
        {"Editor", "ProducerName", "version", "shorttitle", "comments"},
        {"Author", "Editor", "ProducerName"},
        {"Author", "Editor", "ProducerName"},
        {"title", "Author", "year", "standardnumber"},
        {"title", "Author", "year"},
    };
    return vocabulary;
}

void QXBibliographyInternetSite::didReadAttributes() {
    auto& values = mutableAttributes();
    if (auto found = values.find("URL"); found != values.end()) {
        values["url"] = found->second;
        values.erase("URL");
    }
}
