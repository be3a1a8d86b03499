#pragma once

#include <string>
#include <vector>

// Semicolon lists: items one after another, separated by ";", with no quoting and no escaping.
std::string stringCSVFromList(const std::vector<std::string>& items);
// Adds ";" and the item to a list that is not empty; an empty item adds nothing.
void appendCSVString(std::string& list, const std::string& item);
