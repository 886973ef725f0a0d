#include "runtime/modules.h"

#include <algorithm>

#include "runtime/codepage.h"
#include "runtime/errors.h"

namespace kestora {

const ModuleInfo* ModuleTable::find(std::string_view upperName) const
{
    auto it = std::lower_bound(modules_.begin(), modules_.end(), upperName,
                               [](const ModuleInfo& m, std::string_view name) { return m.name < name; });
    return it != modules_.end() && it->name == upperName ? &*it : nullptr;
}

const ModuleInfo* ProcedureLibrary::find(std::string_view upperName) const
{
    for (const ModuleInfo& procedure : procedures) {
        if (procedure.name == upperName) return &procedure;
    }
    return nullptr;
}

ValueText normaliseModuleName(std::string_view name)
{
    // Every call names its module: the name after the last drive or folder separator is
    // found by one pass from its end, and upper-cased as it is copied.
    std::size_t start = name.size();
    while (start > 0 && name[start - 1] != ':' && name[start - 1] != '\\') --start;
    name.remove_prefix(start);
    ValueText upper;
    upper.assign(name);
    for (std::size_t i = 0; i < upper.size(); ++i) upper[i] = asciiUpper(upper[i]);
    return upper;
}

void CallStack::push(std::string_view name)
{
    if (level_ + 1 >= MaxCallLevels) throw RuntimeError(error::CallsTooDeep, name);
    ++level_;
    records_[static_cast<std::size_t>(level_)] = Record{name.substr(0, ModuleNameLength), false};
}

void CallStack::reset(std::string_view mainModule)
{
    level_ = 0;
    records_[0] = Record{mainModule.substr(0, ModuleNameLength), false};
}

}  // namespace kestora
