/*
 * Builds a grid of picture tiles in a popover and writes the chosen picture's file name into the
 * document's style as its page tile. The list of entries is made on first use, from a property
 * list or a folder scan, and then kept. Showing the popover builds a new grid from that list, and
 * a cell's tag is its index in the list. A click comes back through the "toggleIcon:" action,
 * which turns the tag into an entry again. Grid and list must therefore stay in step: after
 * setBackgrounds, reconstruct has to run before the tags match the new entries.
 */
#include "inspectors/QXBackgroundInspector.h"

#include "canvas/QXLayoutContext.h"
#include "inspectors/QXInspectedWindow.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyValue.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/Matrix.h"
#include "utilities/HSMatrix.h"
#include "utilities/NSImageEx.h"
#include "utilities/NSWorkspaceEx.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

platform::Image QXBackgroundInspector::drawnPreview(const platform::Image& picture, double scale) {
    const double e = scale > 1 ? 2 : 1;
    const platform::Size size{64 * e, 48 * e};
    platform::Size tile = picture.size();
    if (tile.width > size.width / 2 || tile.height > size.height / 2) {
        // The longer side picks the ratio and the proportions stay: at scale 1 a 200 x 100 picture
        // gets 32 / 200 = 0.16 and is drawn as 32 x 16. A 16 x 16 picture does not get here and
        // keeps its size, which gives four tiles across and three down.
        const double ratio = tile.width > tile.height ? (size.width / 2) / tile.width : (size.height / 2) / tile.height;
        tile = {tile.width * ratio, tile.height * ratio};
    }
    return platform::Image::withSize(size, false, [&](const platform::Rect& bounds) {
        auto* graphics = platform::Graphics::current();
        graphics->setFillColor(platform::Color::whiteColor());
        graphics->fillPath(platform::BezierPath::withRect(bounds));
        // A tile with a zero side would not advance the loops, so such a picture leaves the
        // preview plain white inside its frame.
        if (tile.width > 0 && tile.height > 0)
            for (double y = 0; y < size.height; y += tile.height)
                for (double x = 0; x < size.width; x += tile.width)
                    picture.drawInRect({x, y, tile.width, tile.height});
        graphics->setStrokeColor(platform::Color::blackColor());
        // A stroke is centred on its path, so the path is inset by half the line width: at scale 1
        // it runs from 0.5 to 63.5 across, and the line covers 0 to 64 without being cut.
        auto frame = platform::BezierPath::withRect({e / 2, e / 2, size.width - e, size.height - e});
        frame.setLineWidth(e);
        graphics->strokePath(frame);
    });
}

std::vector<QXBackgroundInspector::Entry> QXBackgroundInspector::scanBackgrounds(const std::string& folder,
                                                                                double scale) {
    std::vector<Entry> entries;
    std::vector<fs::path> files;
    std::error_code error;
    // With the error code a missing folder gives an empty walk instead of an exception, and the
    // result then holds just the entry for no background.
    for (const auto& item : fs::directory_iterator(folder, error))
        if (item.is_regular_file() && item.path().extension() == ".png" &&
            (item.path().filename().string().find("@2x") != std::string::npos) == (scale > 1))
            files.push_back(item.path());
    // Directory order is unspecified, and the position in this list becomes the tile's tag, so
    // sorting gives a stable grid.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        auto picture = platform::Image::withContentsOfFile(file.string());
        if (!picture)
            continue;
        const std::string stem = file.stem().string();
        Entry entry{file.filename().string(), stem, std::nullopt};
        const fs::path tiff = fs::path(folder) / "bgicons" / (stem + ".tiff");
        if (fs::exists(tiff))
            entry.preview = platform::Image::withContentsOfFile(tiff.string());
        // Also reached when the TIFF exists but does not load, as the preview is then still empty.
        if (!entry.preview)
            entry.preview = drawnPreview(*picture, scale);
        entries.push_back(std::move(entry));
    }
    entries.push_back({"", "", platform::Image::withContentsOfFile((fs::path(folder) / "bgicons" / "bgtilenone.tiff").string())});
    return entries;
}

QXBackgroundInspector::QXBackgroundInspector() {
    setActionHandler("toggleIcon:", [this](platform::UserInterfaceItem* sender) {
        if (auto* matrix = dynamic_cast<platform::Matrix*>(sender))
            toggleIcon(*matrix);
    });
}

QXBackgroundInspector::~QXBackgroundInspector() {
    // The popover closes while the controller is still set; the pointer is not owned here and is
    // just dropped.
    close();
    m_controller = nullptr;
}

const std::vector<QXBackgroundInspector::Entry>& QXBackgroundInspector::backgrounds() {
    if (m_backgrounds)
        return *m_backgrounds;
    auto& bundle = platform::Bundle::main();
    const std::string list = bundle.pathForResource("backgrounds", "plist", "Backgrounds");
    platform::PropertyValue entries;
    // A readable array wins even when it is empty. The folder is scanned when the file is absent,
    // fails to parse or holds something other than an array.
    if (!list.empty() && platform::PropertyValue::fromXMLPropertyListFile(list, entries) && entries.isArray()) {
        m_backgrounds.emplace();
        // Nothing is appended here, unlike in the folder scan: a tile for no background has to be
        // an item without a name, and such an item gets no preview.
        for (const auto& item : entries.arrayValue()) {
            const std::string name = item["name"].isString() ? item["name"].stringValue() : std::string();
            const std::string stem = fs::path(name).stem().string();
            m_backgrounds->push_back(
                {name, item["title"].isString() ? item["title"].stringValue() : stem,
                 name.empty() ? std::nullopt : imageNamedInDirectory(stem, "Backgrounds/bgicons")});
        }
    } else {
        m_backgrounds = scanBackgrounds((fs::path(bundle.resourcePath()) / "Backgrounds").string(), mainScreenScale());
    }
    return *m_backgrounds;
}

void QXBackgroundInspector::reconstruct() {
    const auto& entries = backgrounds();
    const int64_t n = int64_t(entries.size());
    // A part row counts as a whole one: 11 entries over 5 columns give 3 rows, and the view starts
    // out 4 * 6 + 3 * 40 = 144 high.
    const int64_t rows = int64_t(std::ceil(float(n) / float(Columns)));
    auto view = std::make_shared<platform::View>(
        platform::Rect{0, 0, ViewWidth, double(rows + 1) * Spacing + double(rows) * TileHeight});
    view->setFlipped(true);
    auto prototype = std::make_shared<platform::ButtonCell>();
    prototype->setButtonType(platform::ButtonType::Switch);
    prototype->setAllowsMixedState(true);
    prototype->setBordered(false);
    prototype->setAction("toggleIcon:");
    if (m_backsMatrix)
        m_backsMatrix->removeFromSuperview();
    m_backsMatrix = std::make_shared<HSMatrix>(platform::Rect{0, 0, 10, 10}, platform::MatrixMode::Highlight, prototype,
                                               rows, Columns);
    m_backsMatrix->setCellSize({TileWidth, TileHeight});
    m_backsMatrix->setIntercellSpacing({Spacing, Spacing});
    m_backsMatrix->sizeToCells();
    m_backsMatrix->setAction("toggleIcon:");
    // shared_from_this() needs the inspector to be owned by a shared_ptr already, so the grid
    // can't be built from the constructor.
    m_backsMatrix->setTarget(std::static_pointer_cast<platform::Responder>(shared_from_this()));
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < Columns; ++j) {
            auto cell = m_backsMatrix->cellAtRowColumn(i, j);
            const int64_t tag = Columns * i + j;
            cell->setEnabled(true);
            cell->setState(platform::ControlStateValue::Off);
            cell->setTag(tag);
            cell->setTarget(std::static_pointer_cast<platform::Responder>(shared_from_this()));
            // The last row can have more cells than entries: with 11 entries, tags 11 to 14 stay
            // without a picture and toggleIcon turns them away.
            if (tag < n)
                cell->setImage(entries[size_t(tag)].preview);
        }
    view->addSubview(m_backsMatrix);
    // The 12 is a margin of 6 above and below the grid, matching the origin set further down. Five
    // cells of 54 with four gaps of 6 are 294 wide, so centring in 306 leaves 6 at each side as
    // well.
    const double gridHeight = m_backsMatrix->frame().height();
    if (gridHeight != view->frame().height() + 12)
        view->setFrameSize({view->frame().width(), gridHeight + 12});
    m_backsMatrix->setFrameOrigin({std::floor((view->frame().width() - m_backsMatrix->frame().width()) * 0.5), 6});
    setView(view);
}

void QXBackgroundInspector::toggleIcon(platform::Matrix& sender) {
    auto cell = sender.selectedCell();
    const auto& entries = backgrounds();
    if (!cell || cell->tag() < 0 || cell->tag() >= int64_t(entries.size()) || !m_controller)
        return;
    auto* context = m_controller->layoutContext();
    auto* document = m_controller->documentNode();
    auto style = context && document ? context->styleForNode(document) : nullptr;
    if (!style)
        return;
    const std::string& name = entries[size_t(cell->tag())].name;
    // An empty name clears the tile instead of storing an empty file name.
    style->setDocumentPageTile(name.empty() ? std::nullopt : std::optional<std::string>(name));
}

void QXBackgroundInspector::showWithPositioningView(platform::View& view, const platform::Rect& rect) {
    // The grid is rebuilt before the popover opens, so it follows the current list. An empty
    // rectangle, as the one-argument form passes, stands for the whole view.
    reconstruct();
    QXPopoverController::showWithPositioningView(view, rect.width() > 0 && rect.height() > 0 ? rect : view.bounds());
}
