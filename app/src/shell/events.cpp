#include "json/writer.hpp"
#include "shell/main_thread.hpp"
#include "shell/shell.hpp"

namespace inkwarden::shell {

// Delivers an event as a DOM event the page listens for. The payload is JSON
// text, which is also a valid script expression.
void emit_event(Shell&, const std::string& event, const std::string& payload_json) {
    std::string script =
        "window.dispatchEvent(new CustomEvent(\"inkwarden-event\",{detail:{event:" + json::string_literal(event) +
        ",payload:" + payload_json + "}}));";
    run_on_main([script = std::move(script)] {
        if (!shell().view) return;
        webkit_web_view_evaluate_javascript(shell().view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
    });
}

} // namespace inkwarden::shell
