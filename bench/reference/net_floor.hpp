// The protocol's floor for the bare window: requests to the document server
// through one libcurl handle that stays connected, answered to the page as a
// custom scheme.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace inkwarden::bench {

// The server's address, the authority to trust and the bearer token every request carries.
void net_floor_init(std::string base, std::string ca_file, std::string token);

// A request whose query is m=METHOD&p=PATH[&b=JSON BODY] answers the server's status, type and body.
void on_net_request(WebKitURISchemeRequest* request, gpointer);

} // namespace inkwarden::bench
