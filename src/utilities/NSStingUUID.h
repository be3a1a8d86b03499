#pragma once

#include <string>

// New identifiers from the system's generator, in upper-case hexadecimal:
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (38 characters), the same without braces (36), and the 16 bytes
// as 32 digits without separators.
std::string bracketedUUID();
std::string UUID();
std::string uniqueId();
