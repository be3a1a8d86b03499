/*
 * Holds the table of known papers and the paper choice of a print job, with sizes in points. Names
 * are matched without regard to case and stored in the table's spelling, or as "Custom" for a size
 * that fits no entry. A new object takes its paper from defaultPaperName, and the stored size
 * stays unrotated, with paperSize applying the orientation on each call.
 */
#include "platform/ui/PrintInfo.h"

#include "platform/text/TextUtilities.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace platform {

namespace {
constexpr double mm = 72.0 / 25.4;
// Rounds to whole points: A4 at 210 by 297 mm is 595.28 by 841.89, stored as 595 by 842.
Size metric(double w, double h) {
    return {std::round(w * mm), std::round(h * mm)};
}
} // namespace

const std::vector<PrintInfo::Paper>& PrintInfo::papers() {
    static const std::vector<Paper> list = {
        {"Letter", "US Letter", {612, 792}},
        {"Legal", "US Legal", {612, 1008}},
        {"Tabloid", "Tabloid", {792, 1224}},
        {"Executive", "Executive", {522, 756}},
        {"Statement", "Statement", {396, 612}},
        {"A3", "A3", metric(297, 420)},
        {"A4", "A4", metric(210, 297)},
        {"A5", "A5", metric(148, 210)},
        {"A6", "A6", metric(105, 148)},
        {"B4", "B4", metric(250, 353)},
        {"B5", "B5", metric(176, 250)},
        {"EnvDL", "DL Envelope", metric(110, 220)},
        {"EnvC5", "C5 Envelope", metric(162, 229)},
        {"Env10", "#10 Envelope", {297, 684}},
    };
    return list;
}

std::optional<Size> PrintInfo::sizeOfPaper(const std::string& name) {
    std::string folded = foldCase(name);
    for (auto& paper : papers()) {
        if (foldCase(paper.name) == folded)
            return paper.size;
    }
    return std::nullopt;
}

namespace {
std::string canonicalPaperName(const std::string& name) {
    std::string folded = foldCase(trimmedWhitespace(name));
    for (auto& paper : PrintInfo::papers()) {
        if (foldCase(paper.name) == folded)
            return paper.name;
    }
    return {};
}
} // namespace

std::string PrintInfo::defaultPaperName() {
    if (const char* env = std::getenv("PAPERSIZE")) {
        if (auto name = canonicalPaperName(env); !name.empty())
            return name;
    }
    std::ifstream file("/etc/papersize");
    std::string line;
    // Only the first line that is neither empty nor a # comment counts; if it names no known
    // paper, the locale decides. A file that cannot be opened skips the loop.
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (auto name = canonicalPaperName(line); !name.empty())
            return name;
        break;
    }
    const char* locale = std::getenv("LC_PAPER");
    if (!locale || !*locale)
        locale = std::getenv("LANG");
    std::string lang = locale ? locale : "";
    // "en_US.UTF-8" gives Letter; "de_DE.UTF-8", "C" or no locale gives A4.
    if (lang.find("_US") != std::string::npos || lang.find("_CA") != std::string::npos)
        return "Letter";
    return "A4";
}

PrintInfo::PrintInfo() {
    setPaperName(defaultPaperName());
}

PrintInfo& PrintInfo::sharedPrintInfo() {
    static PrintInfo info;
    return info;
}

bool PrintInfo::setPaperName(const std::string& name) {
    std::string canonical = canonicalPaperName(name);
    if (canonical.empty())
        return false;
    m_paperName = canonical;
    // The dereference holds because the canonical name comes from the same table that sizeOfPaper
    // searches.
    m_paperSize = *sizeOfPaper(canonical);
    return true;
}

Size PrintInfo::paperSize() const {
    if (m_orientation == Orientation::Landscape)
        return {m_paperSize.height, m_paperSize.width};
    return m_paperSize;
}

void PrintInfo::setPaperSize(Size size) {
    if (size.width <= 0 || size.height <= 0)
        return;
    m_paperSize = size;
    m_paperName = "Custom";
    for (auto& paper : papers()) {
        // A tolerance of one point lets 595.28 by 841.89 count as A4, while m_paperSize keeps the
        // exact values given.
        if (std::abs(paper.size.width - size.width) < 1 && std::abs(paper.size.height - size.height) < 1)
            m_paperName = paper.name;
    }
}

Rect PrintInfo::imageablePageBounds() const {
    Size paper = paperSize();
    // Uses the oriented size with unrotated margins: Letter with the default margins leaves 468 by
    // 612 in portrait and 648 by 432 in landscape. The floor of 1 keeps the area positive when
    // margins exceed the paper.
    return {m_left, m_bottom, std::max(1.0, paper.width - m_left - m_right),
            std::max(1.0, paper.height - m_top - m_bottom)};
}

} // namespace platform
