#include "platform/graphics/Shadow.h"

#include "platform/graphics/Graphics.h"

namespace platform {

void Shadow::set() const {
    if (Graphics* g = Graphics::current())
        g->setShadow(*this);
}

} // namespace platform
