/*
 * Asks CUPS for its destinations and copies their names and paper names into plain structs, so
 * callers hold no CUPS memory.
 */
#include "platform/ui/Printers.h"

#include <cups/cups.h>
#include <cups/pwg.h>

namespace platform {

std::optional<std::vector<PrinterDescription>> localPrinters() {
    cups_dest_t* dests = nullptr;
    int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    if (count <= 0) {
        // A count of zero can mean no printers or a failed request; statuses above the last
        // successful one mean failure.
        bool failed = cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE;
        cupsFreeDests(count, dests);
        if (failed)
            return std::nullopt;
        return std::vector<PrinterDescription>{};
    }
    std::vector<PrinterDescription> printers;
    for (int i = 0; i < count; ++i) {
        cups_dest_t* dest = &dests[i];
        PrinterDescription printer{dest->name ? dest->name : "", {}};
        // A printer whose details cannot be fetched is still listed, with no papers.
        if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
            int media = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info, 0);
            for (int m = 0; m < media; ++m) {
                cups_size_t size{};
                if (!cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info, m, 0, &size))
                    continue;
                pwg_media_t* known = pwgMediaForPWG(size.media);
                const char* localized = cupsLocalizeDestMedia(CUPS_HTTP_DEFAULT, dest, info, 0, &size);
                if (!known || !known->ppd || !localized)
                    continue;
                // Both names are copied into strings here, before the destination info is freed
                // below.
                printer.papers.push_back({known->ppd, localized});
            }
            cupsFreeDestInfo(info);
        }
        printers.push_back(std::move(printer));
    }
    cupsFreeDests(count, dests);
    return printers;
}

} // namespace platform
