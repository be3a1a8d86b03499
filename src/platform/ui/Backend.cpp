/*
 * Answers both file dialogs with the cancel code at once, for backends that do not override them.
 */
#include "platform/ui/Backend.h"

#include "platform/ui/Application.h"

namespace platform {

int64_t Backend::runSavePanel(SavePanel&) {
    return ModalResponseCancel;
}

int64_t Backend::runOpenPanel(OpenPanel&) {
    return ModalResponseCancel;
}

} // namespace platform
