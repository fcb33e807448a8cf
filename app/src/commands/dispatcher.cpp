/*
 * Matches a command name against one table, binds its JSON arguments, and runs the body either on
 * the calling thread or on a worker. The same table feeds contract_json, so the description of the
 * interface and the commands that can be called come from one list. Whichever path a known command
 * takes, its result goes out through the reply callback.
 */
#include "commands/dispatcher.hpp"

#include "client/contract_records.hpp"
#include "commands/bodies.hpp"
#include "commands/command_table.hpp"
#include "json/writer.hpp"

#include <exception>
#include <string>
#include <vector>

namespace inkwarden::commands {

// Built on the first call and shared afterwards; initialisation of a local static is thread-safe,
// and the table is const from then on.
const std::vector<Command>& command_table() {
    static const std::vector<Command> table{
        command<get_server>("get_server", Runs::Main),
        command<restart_app>("restart_app", Runs::Main),
        command<start_browser_login>("start_browser_login", Runs::Worker),
        command<take_pending_auth>("take_pending_auth", Runs::Worker),
        command<take_pending_link>("take_pending_link", Runs::Worker),
        command<login>("login", Runs::Worker),
        command<logout>("logout", Runs::Worker),
        command<me>("me", Runs::Worker),
        command<library>("library", Runs::Worker),
        command<open_pdf>("open_pdf", Runs::Worker),
        command<get_page>("get_page", Runs::Worker),
        command<seek>("seek", Runs::Worker),
        command<close_session>("close_session", Runs::Worker),
    };
    return table;
}

namespace {

// A body that throws must still answer, and nothing may escape into the
// shell's C callbacks or a worker thread.
Answer run_body(const BoundCall& call, Context& context) {
    try {
        return call(context);
    } catch (const std::exception& error) {
        return Answer::failure(error.what());
    } catch (...) {
        return Answer::failure("Something went wrong");
    }
}

} // namespace

// Describes each command by name, thread, answer and arguments, in table order, followed by the
// record types. Reordering the table therefore changes this text, though not how commands are
// dispatched.
std::string contract_json() {
    json::OrderedValue commands = json::OrderedValue::array();
    for (const auto& command : command_table()) {
        commands.push_back({
            {"name", command.name},
            {"runs", command.runs == Runs::Main ? "main" : "worker"},
            {"answer", command.answer},
            {"args", command.arguments()},
        });
    }
    json::OrderedValue contract = json::OrderedValue::object();
    contract["commands"] = std::move(commands);
    contract["records"] = client::interface_records();
    return json::write_indented(contract);
}

std::string unknown_command_message(std::string_view name) { return "command " + std::string(name) + " not found"; }

bool dispatch(Context& context, std::string_view name, std::string_view args_json, Reply reply) {
    for (const auto& command : command_table()) {
        if (command.name != name) continue;
        // Arguments are bound on the calling thread, so a bad call to a worker command is refused
        // before this returns and no task is started.
        auto call = command.bind(args_json);
        if (!call) {
            reply(Answer::failure("invalid args for command " + std::string(name) + ": " + call.error()));
            return true;
        }
        if (command.runs == Runs::Main) {
            reply(run_body(*call, context));
        } else {
            // The bound call and the reply move into the task, but the context is captured by
            // reference, so it must outlive every task spawned here.
            context.services.spawn(
                [&context, call = std::move(*call), reply = std::move(reply)] { reply(run_body(call, context)); });
        }
        return true;
    }
    // Nothing has been sent at this point; answering is left to the caller.
    return false;
}

} // namespace inkwarden::commands
