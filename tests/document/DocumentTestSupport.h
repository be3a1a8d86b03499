#pragma once

#include "document/QXDocument.h"

#include <gtest/gtest.h>
#include <string>

namespace documenttest {

inline platform::Data readFile(const std::string& path) {
    platform::Data data;
    EXPECT_TRUE(platform::Data::readFile(path, data, false, nullptr)) << path;
    return data;
}

// The title of the first root branch; empty without one.
inline std::string rootTitle(QXDocument& document) {
    auto& roots = document.documentNode()->rootBranches();
    return roots.empty() ? std::string() : roots.front()->title();
}

} // namespace documenttest
