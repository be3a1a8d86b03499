#pragma once

#include <cstddef>

// Style keys shared by the two directions of the style mapping.
namespace zv3styles {

// Keys with the same name and value form on both sides.
extern const char* const Identical[];
extern const size_t IdenticalCount;
// Colour keys with the same name on both sides.
extern const char* const Colors[];
extern const size_t ColorsCount;
inline constexpr const char* TaskTypes[] = {"standard", "summery", "milestone"};
// Numbering patterns of the native numberings 1 to 7.
inline constexpr const char* Numbering[] = {"1.@1@.1@.1@.1@.1@.1@.1@.1@",   "i.@i@.i@.i@.i@.i@.i@.i@.i@",
                                            "I.@I@.I@.I@.I@.I@.I@.I@.I@",   "a.@a@.a@.a@.a@.a@.a@.a@.a@",
                                            "A.@A@.A@.A@.A@.A@.A@.A@.A@",   "1.@a@.i@.1@.a@.i@.1@.a@.i@",
                                            "I.@A@.1@.a@.1@.I@.A@.1@.a@.1@"};
// Keys that only one side's table names but that both sides store under one name.
struct Pair {
    const char* native;
    const char* package;
};
inline constexpr Pair Floating[] = {{"floating.frame.fgcolor", "floatingtextshape.border.color"},
                                    {"floating.frame.bgcolor", "floatingtextshape.fillcolor1"},
                                    {"floating.frame.bgcolor2", "floatingtextshape.fillcolor2"},
                                    {"branch.line.enddotcolor", "branchline.enddotcolor"}};

} // namespace zv3styles
