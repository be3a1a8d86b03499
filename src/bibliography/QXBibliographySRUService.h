#pragma once

#include "bibliography/QXBibliographyService.h"

// A public library catalogue spoken to through SRU 1.1 (searchRetrieve with a CQL query, Dublin Core records),
// by default the German National Library's. Keywords search all words ("woe"); a language other than "all"
// adds "spr" (the catalogue's language index, ISO 639-2 codes), and a type filter adds "mat" (the catalogue's
// material index). The style sheet makes each record a source of the type filtered for, or without a filter
// of the type its Dublin Core fields show.
class QXBibliographySRUService : public QXBibliographyService {
public:
    static constexpr const char* DefaultAddress = "https://services.dnb.de/sru/dnb";

    explicit QXBibliographySRUService(std::string hostMask = DefaultAddress)
        : QXBibliographyService(std::move(hostMask)) {}

    std::string requestURL(const std::string& base, const QXBibliographySearch& search) const override;
    std::string styleSheetName() const override { return "sru2zvbib"; }
    platform::XSLTStylesheet::Parameters styleSheetParameters(const QXBibliographySearch& search) const override;
    // The CQL query of the search.
    static std::string query(const QXBibliographySearch& search);
    // The catalogue's material code of a source type; empty for "All" and for types it cannot filter.
    static std::string materialCode(const std::string& type);
};
