#pragma once

#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <memory>
#include <optional>

// Hatch fills: a small tile of a fore and a back colour repeated over a shape. Ids 0 to 52 are the
// standard hatches (in the numbering of the usual hatch-style list of the Windows edition), 101 the
// one custom hatch. Tiles are drawn in a y-up space, one unit per pixel of the 1x bitmap.

// Pattern colour of the hatch's tile; the clear colour for an id without a tile (below 0 or above 52).
platform::Color colorWithHatchForeColorBackColor(int32_t hatch, const platform::Color& fore,
                                                 const platform::Color& back);
// Pattern colour of a 3 x 3 custom tile: id 101 has one; other ids give a transparent tile.
platform::Color colorWithCustomHatchForeColorBackColor(int32_t hatch, const platform::Color& fore,
                                                       const platform::Color& back);
// The tile size and line width of a standard id; 0 for an id without a tile.
double widthForHatch(int32_t hatch);
double heightForHatch(int32_t hatch);
double lineWidthForHatch(int32_t hatch);

// The tile as an image of w x h points with its 1x bitmap and, when the current context draws at
// a scale above 1, a 2x bitmap of doubled pixels. An invalid image for an id without a tile.
platform::Image imageWithHatchPatternForeColorBackColor(int32_t hatch, const platform::Color& fore,
                                                        const platform::Color& back);
std::shared_ptr<platform::BitmapImageRep>
bitmapWithHatchPatternForeColorBackColor(int32_t hatch, const platform::Color& fore, const platform::Color& back);
// Draws the tile into the current context; an id without a family draws a purple dot.
void drawHatchPatternForeColorBackColor(int32_t hatch, const platform::Color& fore, const platform::Color& back);

// A cleared bitmap of size x scale pixels whose point size is size.
std::shared_ptr<platform::BitmapImageRep> imageRepWithSizeScale(platform::Size size, int scale);
// A bitmap of premultiplied native-endian ARGB words copied from `buffer` (rows `bytesPerRow`
// apart), or cleared when the buffer is null.
std::shared_ptr<platform::BitmapImageRep> imageRepWith32bitBufferPixelsWidePixelsHighBytesPerRow(const uint8_t* buffer,
                                                                                                 int pixelsWide,
                                                                                                 int pixelsHigh,
                                                                                                 int bytesPerRow);
// An image holding both bitmaps at that size; none when either is missing.
std::optional<platform::Image> imageWithSizeRep1Rep2(platform::Size size,
                                                     std::shared_ptr<platform::BitmapImageRep> rep1,
                                                     std::shared_ptr<platform::BitmapImageRep> rep2);
void drawBackgroundColorWidthHeight(const platform::Color& color, double width, double height);
void drawPixelsRect(const platform::Rect& rect);
void drawPixelsXY(double x, double y);
void drawPixelsXYWidth(double x, double y, double width);
