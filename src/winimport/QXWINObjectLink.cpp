/*
 * Stops with an assertion for link types that do not override linkTarget.
 */
#include "winimport/QXWINObjectLink.h"

#include "platform/foundation/Exception.h"

std::optional<std::string> QXWINObjectLink::linkTarget() const {
    platform::assertionFailure("Not implemented!");
}
