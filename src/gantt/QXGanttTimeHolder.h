#pragma once

#include "gantt/QXLabelPair.h"
#include "gantt/QXTierUnit.h"

#include <memory>
#include <string>
#include <vector>

class HSTimeSpanTask;
namespace platform {
struct Error;
}

// Posted on the default notification centre, with the time holder as object, whenever the bottom label is set.
inline constexpr const char* QXGanttTimeHolderDidChangeNotification = "QXGanttTimeHolderDidChange";

// The Gantt time-scale definition read from "GanttTime.plist" (units with their labels, the zoom steps from
// coarse to fine and the fit-to-width candidates) and the current top and bottom tier labels.
class QXGanttTimeHolder {
public:
    QXGanttTimeHolder() = default;
    QXGanttTimeHolder(const QXGanttTimeHolder&) = delete;
    QXGanttTimeHolder& operator=(const QXGanttTimeHolder&) = delete;

    // A holder of the built-in scale (weeks over days, and the units around them), for when the definition
    // file cannot be read.
    static std::unique_ptr<QXGanttTimeHolder> defaultTimeHolder();

    void clearList();
    // The last zoom pair.
    std::shared_ptr<QXLabelPair> currentPair() const;
    // Seconds of one cell of the label's unit divided by the label's minimum width.
    static double secondsPerPixel(const QXTierLabel& label);
    // Whether two units can share a tier scale: both of a day or longer, or both of a day or shorter.
    static bool canPairUnits(const QXTierUnit& top, const QXTierUnit& bottom);

    QXTierUnit* addUnit(const std::string& uid, const std::string& unitLabel, const std::string& timeSpan,
                        const std::string& bottomTiers, const std::string& defBottomTier,
                        const std::string& defTopLabel, const std::string& defBottomLabel);
    QXTierLabel* addLabel(QXTierUnit* unit, const std::string& uid, const std::string& format, const std::string& label,
                          int64_t minWidth);

    // Reads the definition; false (with the reason where there is one) when the file does not follow the format.
    bool loadFromFile(const std::string& path, platform::Error* error = nullptr);
    bool writeToFile(const std::string& path);

    bool setTopUnitTopLabel(const std::string& unitId, const std::string& labelId);
    bool setBottomUnitBottomLabel(const std::string& unitId, const std::string& labelId);
    bool setUnitsTopBottom(const std::shared_ptr<QXTierLabel>& top, const std::shared_ptr<QXTierLabel>& bottom);

    QXTierUnit* unitWithId(const std::string& uid) const;
    std::shared_ptr<QXTierLabel> labelForUnitUidFailIfNotExist(const QXTierUnit* unit, const std::string& uid,
                                                               bool failIfNotExist) const;
    const std::vector<std::unique_ptr<QXTierUnit>>& unitList() const { return m_unitList; }
    const std::string& defaultTopUnit() const { return m_defTopUnit; }
    QXTierUnit* topUnit() const { return m_topTierLabel ? m_topTierLabel->owner() : nullptr; }
    QXTierUnit* bottomUnit() const { return m_bottomTierLabel ? m_bottomTierLabel->owner() : nullptr; }
    const std::shared_ptr<QXTierLabel>& topTierLabel() const { return m_topTierLabel; }
    const std::shared_ptr<QXTierLabel>& bottomTierLabel() const { return m_bottomTierLabel; }

    void resetLastZoomPair() { m_lastZoomPair.reset(); }
    const std::vector<std::shared_ptr<QXLabelPair>>& zoomList() const { return m_zoomList; }
    const std::vector<std::shared_ptr<QXLabelPair>>& fitToScreenList() const { return m_fitToScreenList; }
    bool zoomIn();
    bool zoomOut();
    bool canZoomIn() const;
    bool canZoomOut() const;
    // Chooses the fit pair that needs the most width still within `width` points for the span.
    bool fitToScreenWidth(const HSTimeSpanTask& span, double width);

private:
    bool readPairs(const void* general, const std::string& prefix, std::vector<std::shared_ptr<QXLabelPair>>& list,
                   platform::Error* error);
    bool zoomTo(const std::shared_ptr<QXLabelPair>& pair);

    std::vector<std::unique_ptr<QXTierUnit>> m_unitList;
    std::string m_defTopUnit = "Years";
    std::vector<std::shared_ptr<QXLabelPair>> m_zoomList;
    std::vector<std::shared_ptr<QXLabelPair>> m_fitToScreenList;
    std::shared_ptr<QXTierLabel> m_topTierLabel;
    std::shared_ptr<QXTierLabel> m_bottomTierLabel;
    std::shared_ptr<QXLabelPair> m_lastZoomPair;
};
