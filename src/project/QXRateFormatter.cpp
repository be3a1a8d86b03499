#include "project/QXRateFormatter.h"

#include "platform/foundation/Log.h"
#include "project/QXCostFormatter.h"
#include "project/QXTaskResourceNode.h"

std::string QXRateFormatter::stringForRate(double rate, int64_t rateFormat, int32_t type, const std::string& symbols,
                                           int32_t mode, int32_t decimals) {
    std::string text = QXCostFormatter::stringForCost(rate, symbols, mode, decimals);
    // A material's rate is per unit and has none.
    if (type != QXTaskResourceNode::MaterialType)
        text += "/" + QXTaskResourceNode::stringForRateFormat(rateFormat);
    return text;
}

bool QXRateFormatter::getObjectValue(double* /*value*/, const std::string& /*text*/) const {
    platform::log("Not implemented");
    return false;
}
