#pragma once
// The modules of the program and how they call each other: a module is a plain function over
// the runtime, found by name in the ModuleTable or in the active ProcedureLibrary. Call
// levels count the nesting; the CallStack keeps the name called into each level.
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "runtime/fixed_text.h"

namespace kestora {

class Runtime;
using ModuleEntry = void (*)(Runtime&);

struct ModuleInfo {
    std::string_view name;  // in capitals
    ModuleEntry entry;
};

// Whether a module table is in the order its bisection needs: strictly ascending names. A
// misplaced entry would leave modules silently unfindable, so a table is checked where written.
constexpr bool sortedByName(std::span<const ModuleInfo> table)
{
    for (std::size_t i = 1; i < table.size(); ++i)
        if (!(table[i - 1].name < table[i].name)) return false;
    return true;
}

// The modules of the system, sorted by upper-case name and looked up by bisection.
class ModuleTable {
public:
    constexpr explicit ModuleTable(std::span<const ModuleInfo> sorted) : modules_(sorted) {}
    const ModuleInfo* find(std::string_view upperName) const;

private:
    std::span<const ModuleInfo> modules_;
};

// A named group of procedures; only the active one's procedures can be called.
struct ProcedureLibrary {
    std::string_view name;  // in capitals
    std::span<const ModuleInfo> procedures;
    const ModuleInfo* find(std::string_view upperName) const;
};

// What the runtime runs: its modules, its procedure libraries and the main module's name.
struct Program {
    ModuleTable modules;
    std::span<const ProcedureLibrary> libraries;
    std::string_view mainModule;
};

constexpr int ModuleNameLength = 8;
constexpr int MaxCallLevels = 48;

// The name a call gives, as it is looked up: upper case, without a leading directory part.
ValueText normaliseModuleName(std::string_view name);

class CallStack {
public:
    // The name called into a level: a module table's own name, or the main module's as the
    // program gives it, cut to ModuleNameLength. Both stay for the whole run.
    struct Record {
        std::string_view name;
        bool createdVariables = false;
    };

    int level() const { return level_; }
    // Throws RuntimeError when the calls would nest deeper than the stack holds.
    // The name must stay for the whole run, as a module table's names do.
    void push(std::string_view name);
    void pop() { --level_; }
    Record& current() { return records_[static_cast<std::size_t>(level_)]; }
    const Record& at(int level) const { return records_[static_cast<std::size_t>(level)]; }
    void reset(std::string_view mainModule);

private:
    std::array<Record, MaxCallLevels> records_{};
    int level_ = 0;
};

}  // namespace kestora
