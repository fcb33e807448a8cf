// The command bodies, one function per command.
#pragma once

#include "commands/answer.hpp"
#include "commands/dispatcher.hpp"

#include <cstdint>
#include <string>

namespace inkwarden::commands {

// Shell commands (main thread).
Answer get_server(Context& context);
Answer restart_app(Context& context);

// Sign-in and links.
Answer start_browser_login(Context& context);
Answer take_pending_auth(Context& context);
Answer take_pending_link(Context& context);

// Account.
Answer login(Context& context, const std::string& email, const std::string& password);
Answer logout(Context& context);
Answer me(Context& context);

// Documents.
Answer library(Context& context, std::uint32_t page);
Answer open_pdf(Context& context, const std::string& pdf_id);
Answer get_page(Context& context, std::uint32_t page, bool focus, float scale);
Answer seek(Context& context, std::uint32_t page);
Answer close_session(Context& context);

} // namespace inkwarden::commands
