// The records handed on to the interface, described for its contract.
#pragma once

#include "json/value.hpp"

namespace inkwarden::client {

// Each record's members in order, with their types as the contract names
// them ("string", "string | null", "u32", "boolean", a record's name, "T[]").
json::OrderedValue interface_records();

} // namespace inkwarden::client
