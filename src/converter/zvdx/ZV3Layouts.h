#pragma once

#include <cstddef>

// The style parts of the two sides, paired row by row: package name, native name.
namespace zv3layouts {

inline constexpr size_t Count = 12;
inline constexpr const char* Package[Count] = {
    "mindmap.styles", "right.styles",  "left.styles",   "topdown.styles", "topdown1.styles",  "timeline.styles",
    "outline.styles", "common.styles", "shared.styles", "gantt.styles",   "timeline1.styles", "timeline2.styles"};
inline constexpr const char* Native[Count] = {"mindmap.styles", "leftright.styles",    "rightleft.style",
                                              "topdown.styles", "topdownright.styles", "timeline.styles",
                                              "outline.styles", "document.styles",     "shared.styles",
                                              "gantt.styles",   "timeline1.styles",    "timeline2.styles"};
inline constexpr size_t GanttRow = 9;

} // namespace zv3layouts
