#pragma once

#include <memory>

namespace platform {
class Menu;
}

// The application's main menus, built in code: the editor menu of documents and the menu of the style
// designer. Layout items carry their layout number as tag inside the View menu's layouts submenu (tag 88);
// the branch-information item has tag 777, the Tools item tag 999.
namespace QXMainMenu {
std::shared_ptr<platform::Menu> makeEditorMenu();
std::shared_ptr<platform::Menu> makeStyleMenu();
} // namespace QXMainMenu
