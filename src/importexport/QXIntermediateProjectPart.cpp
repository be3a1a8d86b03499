/*
 * Keeps one process-wide project part, made as the project model's on first use; a reference from
 * installed() lasts only until install() replaces that part, unless another owner still shares it.
 */
#include "importexport/QXIntermediateProjectPart.h"

#include "importexport/QXIntermediateProjectModelPart.h"

namespace {

std::shared_ptr<QXIntermediateProjectPart>& installedPart() {
    static std::shared_ptr<QXIntermediateProjectPart> part = std::make_shared<QXIntermediateProjectModelPart>();
    return part;
}

} // namespace

QXIntermediateProjectPart& QXIntermediateProjectPart::installed() {
    return *installedPart();
}

void QXIntermediateProjectPart::install(std::shared_ptr<QXIntermediateProjectPart> part) {
    installedPart() = part ? std::move(part) : std::make_shared<QXIntermediateProjectModelPart>();
}
