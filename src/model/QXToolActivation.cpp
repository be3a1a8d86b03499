#include "model/QXToolActivation.h"

namespace {

QXToolActivation& installedActivation() {
    static QXToolActivation activation;
    return activation;
}

} // namespace

void QXSetToolActivation(QXToolActivation activation) {
    installedActivation() = std::move(activation);
}

void QXActivateTool(const std::string& name, std::shared_ptr<void> object) {
    if (installedActivation())
        installedActivation()(name, std::move(object));
}
