#pragma once

#include <functional>
#include <memory>
#include <string>

// Starting an interaction tool by name on an object, with no view and no event, for the model's fixes of its
// warnings; the canvas's tool manager installs it. Without one nothing starts.
using QXToolActivation = std::function<void(const std::string& name, std::shared_ptr<void> object)>;
void QXSetToolActivation(QXToolActivation activation);
void QXActivateTool(const std::string& name, std::shared_ptr<void> object);
