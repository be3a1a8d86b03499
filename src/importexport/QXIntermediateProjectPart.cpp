#include "importexport/QXIntermediateProjectPart.h"

namespace {

std::shared_ptr<QXIntermediateProjectPart>& installedPart() {
    static auto part = std::make_shared<QXIntermediateProjectPart>();
    return part;
}

} // namespace

QXIntermediateProjectPart& QXIntermediateProjectPart::installed() {
    return *installedPart();
}

void QXIntermediateProjectPart::install(std::shared_ptr<QXIntermediateProjectPart> part) {
    installedPart() = part ? std::move(part) : std::make_shared<QXIntermediateProjectPart>();
}
