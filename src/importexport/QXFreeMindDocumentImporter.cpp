#include "importexport/QXFreeMindDocumentImporter.h"

#include "model/QXBranchNode.h"
#include "model/QXStyleNode.h"
#include "utilities/QXCustomXMLAttributes.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

bool QXFreeMindDocumentImporter::isValidSourceData(const platform::Data& data, platform::Error* error) {
    return transformSourceData(data, "map", FreeMindDocumentType, "freemind", false, error);
}

std::string QXFreeMindDocumentImporter::sourceTitle(const std::string& text) const {
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || text.size() - start < 5)
        return text;
    std::string head = text.substr(start, 5);
    for (char& c : head)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return head == "<html" ? plainTextOfHTML(text) : text;
}

std::string QXFreeMindDocumentImporter::standardIconName(const std::string& name) {
    static const std::map<std::string, std::string> standard = {
        {"full-1", "priority_1"},     {"full-2", "priority_2"},      {"full-3", "priority_3"},
        {"full-4", "priority_4"},     {"full-5", "priority_5"},      {"0%", "progress_0"},
        {"25%", "progress_25"},       {"50%", "progress_50"},        {"75%", "progress_75"},
        {"100%", "progress_100"},     {"button_ok", "check"},        {"button_cancel", "cross"},
        {"help", "question"},         {"messagebox_warning", "exclamation"}, {"yes", "exclamation"},
        {"flag", "flag_red"},         {"flag-orange", "flag_orange"}, {"flag-yellow", "flag_yellow"},
        {"flag-green", "flag_green"}, {"flag-blue", "flag_blue"},    {"flag-pink", "flag_purple"},
        {"bookmark", "star"},         {"emoji-2B50", "star"},        {"emoji-2764", "heart"},
    };
    auto found = standard.find(name);
    return found == standard.end() ? name : found->second;
}

void QXFreeMindDocumentImporter::didImportBranch(const platform::XMLElement& element, QXBranchNode& branch) {
    // Branches come parent first, depth first: the lines open above this branch are its ancestors'.
    QXBranchNode* parent = branch.parentBranch();
    while (!m_openLines.empty() && m_openLines.back().branch != parent)
        m_openLines.pop_back();
    Line line = m_openLines.empty() ? Line{} : m_openLines.back();
    line.branch = &branch;
    if (auto color = element.attributeValue("EdgeColor"))
        line.color = std::move(color);
    if (auto width = element.attributeValue("EdgeWidth"))
        line.width = std::move(width);
    m_openLines.push_back(line);

    auto side = element.attributeValue("Side");
    // The root draws no line from a parent.
    auto edgeColor = parent && line.color ? NSColorFromHexRGB(*line.color) : std::nullopt;
    auto edgeWidth = parent ? line.width : std::nullopt;
    // The style sheet orders the main branches by side: only the last on the right and the first on the left
    // keep theirs, and the mind map deals the same sides to the others (those before the last on the right go to
    // the right, those after the first on the left to the left), so a wide map stores two sides, not one a branch.
    const bool mainBranch = parent && !parent->parentBranch();
    if (side && mainBranch) {
        const bool left = *side == "left";
        if (left && m_firstLeft)
            side.reset();
        else if (left)
            m_firstLeft = &branch;
        else if (m_lastRight)
            if (auto previous = m_lastRight->style())
                previous->setValueForAttribute(std::nullopt, "branch.layout.type");
        if (!left)
            m_lastRight = &branch;
    }
    if (side || edgeColor || edgeWidth) {
        if (auto style = branch.style()) {
            if (side)
                style->setBranchLayoutType(*side == "left" ? 3 : 2);
            if (edgeColor)
                style->setBranchLineColor(edgeColor);
            // FreeMind's widths are pixels; anything else keeps the style's width.
            if (double width = edgeWidth ? std::atof(edgeWidth->c_str()) : 0; width > 0 && width <= 64)
                style->setBranchLineWidth(static_cast<float>(width));
        }
    }
    auto icons = branch.icons();
    if (icons.empty())
        return;
    std::vector<std::string> names;
    for (auto& icon : icons) {
        auto name = standardIconName(icon);
        // Two FreeMind icons can stand for one of ours; a branch shows that one once.
        if (name == icon || std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    if (names != icons)
        branch.setIcons(names);
}
