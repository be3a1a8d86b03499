#include "model/QXBibliographyFilm.h"

const QXBibliographyVocabulary& QXBibliographyFilm::vocabulary() const {
    static const QXBibliographyVocabulary vocabulary{
        QXBibliographyTypeFilm,
        {"title", "productioncompany", "year", "Director"},
        {"Performer", "ProducerName", "Writer", "countryregion", "distributor", "medium", "shorttitle",
         "standardnumber", "comments"},
        {"Director", "Writer", "ProducerName", "Performer"},
        {"Director", "Performer", "ProducerName", "Writer", "Distributor"},
        {"title", "Director", "productioncompany", "year"},
        {"title", "Director"},
    };
    return vocabulary;
}
