#pragma once

#include "platform/text/ParagraphStyle.h"
#include "platform/ui/View.h"

#include <optional>

namespace platform {

class TextView;

// The ruler of a text view, shown above it by the enclosing scroll view: a scale in points with the first-line
// indent (a triangle from the top), the head indent (a triangle from the bottom) and the tab stops of the
// paragraph at the selection. Dragging a marker changes it for the selected paragraphs, a click on the scale
// adds a left tab stop there, and a tab stop dragged off the ruler goes.
class RulerView : public View {
public:
    static constexpr double Thickness = 22;
    static constexpr double MarkerHalfWidth = 5;

    // The client is not owned; it holds the ruler through its scroll view.
    explicit RulerView(TextView& client);
    ~RulerView() override;

    // What a point of the ruler is over.
    enum class Marker { None, FirstLineIndent, HeadIndent, TabStop };
    struct Hit {
        Marker marker = Marker::None;
        size_t tab = 0; // the tab stop's index
    };
    Hit markerAtPoint(Point point) const;
    // The location (points from the text's left margin) of an x in the ruler, on whole points.
    double locationOfX(double x) const;
    double xOfLocation(double location) const;
    // The paragraph style the ruler shows: the selection's first paragraph's, else the typing attributes'.
    ParagraphStyle shownStyle() const;
    // Moves a marker to a location for the selected paragraphs, or (a tab stop dropped off the ruler,
    // `remove`) takes it away; a click off every marker adds a tab stop.
    void moveMarker(const Hit& hit, double location, bool remove = false);
    void addTabStop(double location);

    bool isFlipped() const override { return true; }
    void drawRect(const Rect& dirtyRect) override;
    void mouseDown(const Event& event) override;

private:
    TextView& m_client;
};

} // namespace platform
