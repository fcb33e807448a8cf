/*
 * Routes a page call by name to its command body and describes the same commands as JSON. Both
 * uses read one table, so an entry added there becomes callable and appears in the contract
 * together. A call passes through name lookup, argument extraction against the entry's specs, and
 * then the body, run on the caller's thread or handed to the spawn service. Outcomes travel
 * through the reply callback, except an unknown name, which is reported by the return value.
 */
#include "commands/dispatcher.hpp"

#include "client/contract_records.hpp"
#include "commands/arguments.hpp"
#include "commands/bodies.hpp"
#include "commands/command_table.hpp"
#include "json/writer.hpp"

#include <exception>
#include <vector>

namespace inkwarden::commands {

// Built on the first call and never changed afterwards, so references to its entries stay valid
// for the rest of the run; worker tasks in dispatch rely on that.
const std::vector<Command>& command_table() {
    static const std::vector<Command> table{
        command<get_server>("get_server", Runs::Main, "string | null"),
        command<restart_app>("restart_app", Runs::Main, "never"),
        command<start_browser_login>("start_browser_login", Runs::Worker, "null"),
        command<take_pending_auth>("take_pending_auth", Runs::Worker, "SessionUser | null"),
        command<take_pending_link>("take_pending_link", Runs::Worker, "string | null"),
        command<login>("login", Runs::Worker, "SessionUser", {"email", "password"}),
        command<logout>("logout", Runs::Worker, "null"),
        command<me>("me", Runs::Worker, "SessionUser | null"),
        command<library>("library", Runs::Worker, "Paginated<LibraryItem>", {"page"}),
        command<open_pdf>("open_pdf", Runs::Worker, "PagesSession", {"pdfId"}),
        command<get_page>("get_page", Runs::Worker, "bytes", {"page", "focus", "scale"}),
        command<seek>("seek", Runs::Worker, "null", {"page"}),
        command<close_session>("close_session", Runs::Worker, "null"),
    };
    return table;
}

namespace {

// A body that throws must still answer, and nothing may escape into the
// shell's C callbacks or a worker thread.
Answer run_body(const Command& command, Context& context, std::vector<ArgValue>& args) {
    try {
        return command.body(context, args);
    } catch (const std::exception& error) {
        return Answer::failure(error.what());
    } catch (...) {
        return Answer::failure("Something went wrong");
    }
}

const char* type_name(ArgType type) {
    // Without a default label, a compiler that checks enum switches can point out an ArgType added
    // without a name here.
    switch (type) {
    case ArgType::U32: return "u32";
    case ArgType::F32: return "f32";
    case ArgType::Bool: return "boolean";
    case ArgType::String: return "string";
    }
    return "unknown";
}

} // namespace

std::string contract_json() {
    json::OrderedValue commands = json::OrderedValue::array();
    for (const auto& command : command_table()) {
        // Starts as an array so that a command without arguments, such as logout, still lists an
        // empty "args".
        json::OrderedValue args = json::OrderedValue::array();
        for (const auto& arg : command.args) {
            args.push_back({{"name", arg.name}, {"type", type_name(arg.type)}});
        }
        commands.push_back({
            {"name", command.name},
            {"runs", command.runs == Runs::Main ? "main" : "worker"},
            {"answer", command.answers.type},
            {"args", std::move(args)},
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
        // Arguments are checked before the thread is chosen, so a malformed call is answered on
        // the calling thread even for a worker command. The result is still true, because the name
        // was known.
        auto args = extract_arguments(name, command.args, args_json);
        if (!args) {
            reply(Answer::failure(std::move(args.error())));
            return true;
        }
        if (command.runs == Runs::Main) {
            reply(run_body(command, context, *args));
        } else {
            // The task can outlive this call, so it owns the arguments and the reply. The context
            // is only referenced and must outlive every spawned task.
            context.services.spawn([&context, &command, args = std::move(*args), reply = std::move(reply)]() mutable {
                reply(run_body(command, context, args));
            });
        }
        return true;
    }
    return false;
}

} // namespace inkwarden::commands
