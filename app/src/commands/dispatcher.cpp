#include "commands/dispatcher.hpp"

#include "commands/arguments.hpp"
#include "commands/bodies.hpp"

#include <array>
#include <exception>
#include <vector>

namespace inkwarden::commands {

namespace {

enum class Runs { Main, Worker };

using Body = Answer (*)(Context&, const std::vector<ArgValue>&);

struct Command {
    std::string_view name;
    Runs runs;
    std::vector<ArgSpec> args;
    Body body;
};

const std::vector<Command>& command_table() {
    static const std::vector<Command> table{
        {"get_server", Runs::Main, {}, [](Context& c, const auto&) { return get_server(c); }},
        {"restart_app", Runs::Main, {}, [](Context& c, const auto&) { return restart_app(c); }},
        {"start_browser_login", Runs::Worker, {}, [](Context& c, const auto&) { return start_browser_login(c); }},
        {"take_pending_auth", Runs::Worker, {}, [](Context& c, const auto&) { return take_pending_auth(c); }},
        {"take_pending_link", Runs::Worker, {}, [](Context& c, const auto&) { return take_pending_link(c); }},
        {"login",
         Runs::Worker,
         {{"email", ArgType::String}, {"password", ArgType::String}},
         [](Context& c, const auto& a) { return login(c, std::get<std::string>(a[0]), std::get<std::string>(a[1])); }},
        {"logout", Runs::Worker, {}, [](Context& c, const auto&) { return logout(c); }},
        {"me", Runs::Worker, {}, [](Context& c, const auto&) { return me(c); }},
        {"library",
         Runs::Worker,
         {{"page", ArgType::U32}},
         [](Context& c, const auto& a) { return library(c, std::get<std::uint32_t>(a[0])); }},
        {"open_pdf",
         Runs::Worker,
         {{"pdfId", ArgType::String}},
         [](Context& c, const auto& a) { return open_pdf(c, std::get<std::string>(a[0])); }},
        {"get_page",
         Runs::Worker,
         {{"page", ArgType::U32}, {"focus", ArgType::Bool}, {"scale", ArgType::F32}},
         [](Context& c, const auto& a) {
             return get_page(c, std::get<std::uint32_t>(a[0]), std::get<bool>(a[1]), std::get<float>(a[2]));
         }},
        {"seek",
         Runs::Worker,
         {{"page", ArgType::U32}},
         [](Context& c, const auto& a) { return seek(c, std::get<std::uint32_t>(a[0])); }},
        {"close_session", Runs::Worker, {}, [](Context& c, const auto&) { return close_session(c); }},
    };
    return table;
}

// A body that throws must still answer, and nothing may escape into the
// shell's C callbacks or a worker thread.
Answer run_body(const Command& command, Context& context, const std::vector<ArgValue>& args) {
    try {
        return command.body(context, args);
    } catch (const std::exception& error) {
        return Answer::failure(error.what());
    } catch (...) {
        return Answer::failure("Something went wrong");
    }
}

} // namespace

std::string unknown_command_message(std::string_view name) { return "command " + std::string(name) + " not found"; }

bool dispatch(Context& context, std::string_view name, std::string_view args_json, Reply reply) {
    for (const auto& command : command_table()) {
        if (command.name != name) continue;
        auto args = extract_arguments(name, command.args, args_json);
        if (!args) {
            reply(Answer::failure(std::move(args.error())));
            return true;
        }
        if (command.runs == Runs::Main) {
            reply(run_body(command, context, *args));
        } else {
            context.services.spawn([&context, &command, args = std::move(*args), reply = std::move(reply)] {
                reply(run_body(command, context, args));
            });
        }
        return true;
    }
    return false;
}

} // namespace inkwarden::commands
