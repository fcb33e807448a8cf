// Command calls through the script message handler "inkwarden": the page
// posts {command, args} and awaits the reply.
#include "shell/gobject_ptr.hpp"
#include "shell/main_thread.hpp"
#include "shell/shell.hpp"

namespace inkwarden::shell {

namespace {

constexpr const char* kHandlerName = "inkwarden";

void send_reply(JSCContext* context, WebKitScriptMessageReply* reply, const commands::Answer& answer) {
    switch (answer.kind) {
    case commands::Answer::Kind::Json: {
        GObjectPtr<JSCValue> value(jsc_value_new_from_json(context, answer.text.c_str()));
        if (value) {
            webkit_script_message_reply_return_value(reply, value.get());
        } else {
            webkit_script_message_reply_return_error_message(reply, "Something went wrong");
        }
        break;
    }
    case commands::Answer::Kind::Failure:
        webkit_script_message_reply_return_error_message(reply, answer.text.c_str());
        break;
    case commands::Answer::Kind::Bytes:
        // Byte buffers do not survive this channel; such commands use the ipc scheme.
        webkit_script_message_reply_return_error_message(reply, "this command answers bytes: call it through ipc://localhost");
        break;
    }
}

std::string string_property(JSCValue* object, const char* name) {
    GObjectPtr<JSCValue> value(jsc_value_object_get_property(object, name));
    if (!value || !jsc_value_is_string(value.get())) return {};
    GCharPtr text(jsc_value_to_string(value.get()));
    return text ? text.get() : "";
}

std::string json_property(JSCValue* object, const char* name) {
    GObjectPtr<JSCValue> value(jsc_value_object_get_property(object, name));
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

    JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
    webkit_script_message_reply_ref(reply);
    auto answer = [context, reply](commands::Answer result) {
        run_on_main([context, reply, result = std::move(result)] {
            send_reply(context, reply, result);
            webkit_script_message_reply_unref(reply);
            g_object_unref(context);
        });
    };
    if (!commands::dispatch(*shell().commands, command, args, answer)) {
        answer(commands::Answer::failure(commands::unknown_command_message(command)));
    }
    return TRUE;
}

} // namespace

void register_message_handler(Shell&, WebKitUserContentManager* manager) {
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName, nullptr);
    g_signal_connect(manager, "script-message-with-reply-received::inkwarden", G_CALLBACK(on_message), nullptr);
}

} // namespace inkwarden::shell
