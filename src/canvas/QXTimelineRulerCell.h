#pragma once

#include "canvas/QXLayoutCell.h"
#include "canvas/QXTextMeasurer.h"
#include "platform/graphics/Color.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QXTimelineCell;

// The time scale of one piece of the timeline's axis: a band 32 high below the axis, shaded light in its
// middle and darker at its edges, with ticks along both edges and date labels whose steps and texts follow
// the document's time scale (0 standard, 1 days, 2 weeks, 3 historic, 4 geological; 5 and 6 as standard).
class QXTimelineRulerCell : public QXLayoutCell {
public:
    // What one drawing pass put on the ruler, in the ruler's local space.
    struct Tick {
        double x = 0;
        double length = 0;
        bool labelled = false;
    };
    struct Label {
        double x = 0; // the tick the label is centred on
        std::string text;
        bool major = false; // in the major font
    };
    struct Marks {
        std::vector<Tick> ticks;
        std::vector<Label> labels;
    };

    using QXLayoutCell::QXLayoutCell;

    void draw() override;
    // The ticks and labels a drawing pass makes, without drawing.
    Marks marks();

    // The shading of the band at t (0 bottom to 1 top) between a dark and a light colour, as RGBA.
    static std::array<double, 4> shadingValues(double t, const platform::Color& dark, const platform::Color& light);

private:
    struct LabelContext;
    QXTimelineCell* timeline() const;
    void drawBackground();
    void drawLabels(Marks* marks);
    bool drawLabel(const std::optional<std::string>& text, LabelContext& context);
    void drawLabelsStandard(LabelContext& context);
    void drawLabelsStandardDays(LabelContext& context);
    void drawLabelsDays(LabelContext& context);
    void drawLabelsWeeks(LabelContext& context);
    void drawLabelsHistoric(LabelContext& context);
    void drawLabelsGeological(LabelContext& context);
};
