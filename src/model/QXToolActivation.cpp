#include "model/QXToolActivation.h"

namespace {

QXToolActivation& installed() {
    static QXToolActivation activation;
    return activation;
}

} // namespace

void QXSetToolActivation(QXToolActivation activation) {
    installed() = std::move(activation);
}

void QXActivateTool(const std::string& name, std::shared_ptr<void> object) {
    if (installed())
        installed()(name, std::move(object));
}
