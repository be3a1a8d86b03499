#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

class QXInspectorController;

// Adds the makers of the inspectors of branches, pictures, comments, connections, icons and filters to the
// inspector manager's list.
void QXRegisterSelectionInspectors(std::map<std::string, std::function<std::shared_ptr<QXInspectorController>()>>& makers);
