#pragma once
// A terminfo string of the terminal set up by setupterm, or null where it has none.

namespace kestora {

// terminfo strings are absent as null or as (char*)-1. They are read through terminfo's own
// variables (cursor_address, ...), never looked up by name: the first lookup by name builds a
// table, and with memory short the library goes on without it and crashes.
inline const char* capability(const char* value)
{
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return nullptr;
    return value;
}

}  // namespace kestora
