#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <vector>

// The direct subviews in order, then, for each of them in order, all of its own subviews.
std::vector<std::shared_ptr<platform::View>> allSubviews(const platform::View& view);
// A scroll view loses its document view; any other view loses every subview. The view then needs display.
void removeAllSubviews(platform::View& view);
