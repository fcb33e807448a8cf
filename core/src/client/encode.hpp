// Compact JSON of the records handed on to the interface: the server's
// member names in the record's order, absent optional members as null.
#pragma once

#include <string>

#include "client/records.hpp"

namespace inkwarden::client {

std::string encode(const SessionUser& user);
std::string encode(const LibraryPage& page);
std::string encode(const PagesSession& session); // without "delivery"

} // namespace inkwarden::client
