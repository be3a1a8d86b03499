#include "utilities/CellsUtility.h"

#include "platform/ui/ButtonCell.h"

using namespace platform;

void setShowStateBy(const std::vector<std::shared_ptr<Cell>>& cells, uint64_t mask) {
    for (const auto& cell : cells) {
        if (auto* button = dynamic_cast<ButtonCell*>(cell.get()))
            button->setShowsStateBy(mask);
    }
}
