/*
 * Declares the calls that attach the endpoints to one httplib server. Each takes the same kind of
 * context by non-const reference, so the groups can work on shared tokens, devices and sessions.
 */
#pragma once
// The server's endpoints, one group per file.

#include "server_context.hpp"

#include <httplib.h>

namespace devserver {

void add_auth_routes(httplib::Server& server, ServerContext& context);
void add_login_page_routes(httplib::Server& server, ServerContext& context);
void add_device_routes(httplib::Server& server, ServerContext& context);
void add_library_routes(httplib::Server& server, ServerContext& context);
void add_document_routes(httplib::Server& server, ServerContext& context);
void add_admin_routes(httplib::Server& server, ServerContext& context);

} // namespace devserver
