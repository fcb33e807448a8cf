// Command calls through the script message handler "inkwarden": the page
// posts {command, args} and awaits the reply.
#include "json/writer.hpp"
#include "platform/owned.hpp"
#include "shell/main_thread.hpp"
#include "shell/shell.hpp"

#include <memory>

namespace inkwarden::shell {

using glib::GCharPtr;

namespace {

using ReplyPtr = glib::Owned<WebKitScriptMessageReply, webkit_script_message_reply_unref>;

constexpr const char* handler_name = "inkwarden";

// Every call resolves with {"ok":true,"value":…} or {"ok":false,"error":"…"};
// the page's bridge turns the second into a failure. Rejecting the reply
// instead is unreliable while WebDriver is evaluating scripts in the page.
std::string envelope(const commands::Answer& answer) {
    switch (answer.kind) {
    case commands::Answer::Kind::Json: return "{\"ok\":true,\"value\":" + answer.text + "}";
    case commands::Answer::Kind::Failure: return "{\"ok\":false,\"error\":" + json::string_literal(answer.text) + "}";
    case commands::Answer::Kind::Bytes: break;
    }
    // Byte buffers do not survive this channel; such commands use the ipc scheme.
    return "{\"ok\":false,\"error\":\"this command answers bytes: call it through ipc://localhost\"}";
}

void send_reply(JSCContext* context, WebKitScriptMessageReply* reply, const commands::Answer& answer) {
    const auto value = glib::Object<JSCValue>::adopt(jsc_value_new_from_json(context, envelope(answer).c_str()));
    if (value) {
        webkit_script_message_reply_return_value(reply, value.get());
    } else {
        webkit_script_message_reply_return_error_message(reply, "Something went wrong");
    }
}

std::string string_property(JSCValue* object, const char* name) {
    const auto value = glib::Object<JSCValue>::adopt(jsc_value_object_get_property(object, name));
    if (!value || !jsc_value_is_string(value.get())) return {};
    GCharPtr text(jsc_value_to_string(value.get()));
    return text ? text.get() : "";
}

std::string json_property(JSCValue* object, const char* name) {
    const auto value = glib::Object<JSCValue>::adopt(jsc_value_object_get_property(object, name));
    if (!value || jsc_value_is_undefined(value.get())) return "{}";
    GCharPtr json(jsc_value_to_json(value.get(), 0));
    return json ? json.get() : "";
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
    if (!is_own_page(shell().view) || !jsc_value_is_object(message)) {
        webkit_script_message_reply_return_error_message(reply, "not allowed");
        return TRUE;
    }
    const std::string command = string_property(message, "command");
    const std::string args = json_property(message, "args");

    // Held for the answer and given back with it, on the main thread: the
    // last reference to a WebKit object is never dropped on a worker. An
    // answer that comes after the window has gone keeps them to the end.
    // They cross the worker as bare pointers, so that only the main thread
    // can drop them.
    auto* context = glib::Object<JSCContext>::ref(jsc_value_get_context(message)).release();
    webkit_script_message_reply_ref(reply);
    // The reply always comes from a later turn of the main loop: WebKit turns
    // a reply given during the message's own delivery into an exception.
    auto answer = [context, reply](commands::Answer result) {
        post_to_main([context, reply, result = std::move(result)] {
            const auto held_context = glib::Object<JSCContext>::adopt(context);
            const ReplyPtr held_reply(reply);
            send_reply(context, reply, result);
        });
    };
    if (!commands::dispatch(*shell().commands, command, args, answer)) {
        answer(commands::Answer::failure(commands::unknown_command_message(command)));
    }
    return TRUE;
}

} // namespace

void register_message_handler(Shell&, WebKitUserContentManager* manager) {
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler_name, nullptr);
    g_signal_connect(manager, "script-message-with-reply-received::inkwarden", G_CALLBACK(on_message), nullptr);
}

} // namespace inkwarden::shell
