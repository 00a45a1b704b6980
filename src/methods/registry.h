#pragma once
// The table of the fourteen methods: menu item name, caption, CLI name, run function.
// The main window builds the methods menu from it; the CLI looks methods up in it.

#include <span>
#include <string_view>

#include "methods/run_context.h"

namespace korvane {

struct MethodEntry {
    std::string_view itemName;  // menu item name, e.g. "cLagrangeInsert"
    std::string_view caption;   // menu caption, e.g. "拉格朗日插值多项式"
    std::string_view cliName;   // e.g. "lagrange"
    std::string_view submenu;   // item name of the submenu it sits in ("" for the methods menu itself)
    void (*run)(RunContext&);
};

// All fourteen methods in menu order.
std::span<const MethodEntry> MethodRegistry();

// The method with this menu item name or CLI name, or nullptr.
const MethodEntry* FindMethod(std::string_view name);

}  // namespace korvane
