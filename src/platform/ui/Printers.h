#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The printing system's local printers and the papers each offers, named as printer descriptions name
// them ("A4") and as people read them ("A4 (210 x 297 mm)").
struct PrinterPaper {
    std::string ppdName;
    std::string localizedName;
};

struct PrinterDescription {
    std::string name;
    std::vector<PrinterPaper> papers;
};

// None when the printing system cannot be asked. Papers whose names cannot be read are left out.
std::optional<std::vector<PrinterDescription>> localPrinters();

} // namespace platform
