#pragma once

#include "bibliography/QXBibliographyService.h"

// A public library catalogue spoken to through SRU 1.1 (searchRetrieve with a CQL query, Dublin Core records),
// by default the German National Library's. Keywords search all words ("woe"); a language other than "all"
// adds "spr" (the catalogue's language index, ISO 639-2 codes). The catalogue has no index for the source
// types, so found records are books whatever type filter is chosen.
class QXBibliographySRUService : public QXBibliographyService {
public:
    static constexpr const char* DefaultAddress = "https://services.dnb.de/sru/dnb";

    explicit QXBibliographySRUService(std::string hostMask = DefaultAddress)
        : QXBibliographyService(std::move(hostMask)) {}

    std::string requestURL(const std::string& base, const QXBibliographySearch& search) const override;
    std::string styleSheetName() const override { return "sru2zvbib"; }
    // The CQL query of the search.
    static std::string query(const QXBibliographySearch& search);
};
