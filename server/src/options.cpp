/*
 * Turns the command line into an Options value or a one-line error for the user. A single pass
 * over the arguments splits off inline values, checks each option and stores it. Rules that span
 * several options, and the default data directory, wait until the pass is over, because options
 * may come in any order. Parsing stops at the first error, and the environment values arrive as
 * parameters rather than being read here.
 */
#include "options.hpp"

#include <charconv>

namespace devserver {
namespace {

// The whole text must be digits: from_chars takes no sign or leading space for an unsigned type,
// and the end test rejects "80x". With max 65535, "65536" fails the range test, while "4294967296"
// already fails in from_chars. Zero is accepted, so callers that cannot use it must test for it.
std::optional<unsigned> parse_unsigned(std::string_view text, unsigned max) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty() || value > max) {
        return std::nullopt;
    }
    return value;
}

// Only absolute paths count; an unset, empty or relative variable is passed over for the next
// choice. The last resort is relative to the working directory.
std::filesystem::path default_data_dir(const char* xdg_data_home, const char* home) {
    if (xdg_data_home != nullptr && xdg_data_home[0] == '/') {
        return std::filesystem::path(xdg_data_home) / "inkwarden-devserver";
    }
    if (home != nullptr && home[0] == '/') {
        return std::filesystem::path(home) / ".local/share/inkwarden-devserver";
    }
    return "inkwarden-demo-data";
}

} // namespace

// Written by hand: defaults and limits named here must be kept in step with parse_options and the
// Options defaults.
std::string usage_text() {
    return "Usage: inkwarden-devserver [options]\n"
           "  --host HOST          address to listen on (default 127.0.0.1)\n"
           "  --port N             port (default 8787; 0 picks a free one)\n"
           "  --data DIR           where the demo library is generated and kept\n"
           "  --docs DIR           serve the PDF files of DIR instead of the demo library\n"
           "  --user EMAIL:PASS    an account (repeatable; default the demo user)\n"
           "  --hold-devices       new devices wait for approval (PENDING)\n"
           "  --window N           pages served on either side of the current page (default 2;\n"
           "                       up to 4294967295, to try clients with a huge window)\n"
           "  --rate-limit N       requests per second per token or address before 429\n"
           "                       (default 100; 0 turns it off)\n"
           "  --stall-page N       hold every request for page N until the server stops\n"
           "                       (for testing clients that give up or close meanwhile)\n"
           "  --garbage-page N     answer every request for page N with bytes that begin as a\n"
           "                       WebP file and are no picture (for testing what a client shows)\n"
           "  --extreme-library    list first a document with a 100000-letter title and a\n"
           "                       long description, and claim 4294967295 documents and pages\n"
           "                       (for testing how a client lays out and pages such values)\n"
           "  --big-library N      list N documents to a page, the library filled up to N with\n"
           "                       numbered documents that read its first streamed document\n"
           "                       (for testing how a client lays out a long page; up to 100000)\n"
           "  --latency MS         answer as a server MS milliseconds away would: every answer\n"
           "                       waits MS, a new connection MS more (TCP), and MS more for TLS\n"
           "  --rate KBIT          send answers as over a link of KBIT kbit/s that every\n"
           "                       connection shares (with --latency: a distant, slow link)\n"
           "  --tls-cert FILE      serve HTTPS with this certificate chain (PEM)\n"
           "  --tls-key FILE       and this private key (PEM)\n"
           "Admin (from loopback only): POST /admin/devices/ID/approve, POST /admin/devices/ID/revoke\n";
}

// Expects args without the program name. When an option is repeated the last value wins, except
// that --user adds an account each time. Asking for help does not end the parse, so a bad option
// after --help is still an error.
std::expected<Options, std::string> parse_options(std::span<const std::string_view> args, const char* xdg_data_home,
                                                  const char* home) {
    Options options;
    bool data_given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view name = args[i];
        std::optional<std::string_view> inline_value;
        // Splits at the first equals sign: "--port=8787" becomes "--port" and "8787", and a
        // password containing "=" stays whole in "--user=EMAIL:PASS". Short options such as -h are
        // not split.
        if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string_view::npos) {
            inline_value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // For options without a value. Even "--help=" is refused, since an empty inline value
        // still counts as given.
        const auto flag = [&]() -> std::expected<void, std::string> {
            if (inline_value) return std::unexpected(std::string(name) + " takes no value");
            return {};
        };
        // Prefers the inline value and otherwise takes the next argument, whatever it begins with.
        // Taking it moves i forward so that the loop does not read it as an option; call this at
        // most once per option.
        const auto value = [&]() -> std::expected<std::string_view, std::string> {
            if (inline_value) return *inline_value;
            if (i + 1 >= args.size()) return std::unexpected(std::string(name) + " needs a value");
            return args[++i];
        };

        if (name == "--help" || name == "-h") {
            if (auto ok = flag(); !ok) return std::unexpected(ok.error());
            options.help = true;
        } else if (name == "--hold-devices") {
            if (auto ok = flag(); !ok) return std::unexpected(ok.error());
            options.hold_devices = true;
        } else if (name == "--extreme-library") {
            if (auto ok = flag(); !ok) return std::unexpected(ok.error());
            options.extreme_library = true;
        } else if (name == "--host" || name == "--port" || name == "--data" || name == "--docs" || name == "--user" ||
                   name == "--window" || name == "--rate-limit" || name == "--stall-page" || name == "--garbage-page" ||
                   name == "--tls-cert" || name == "--tls-key" || name == "--latency" || name == "--rate" ||
                   name == "--big-library") {
            // The list above and the chain below must name the same options: the final else stores
            // the text as the TLS key, so a name added only above would end up there.
            const auto v = value();
            if (!v) return std::unexpected(v.error());
            const std::string text(*v);
            if (name == "--host") {
                if (text.empty()) return std::unexpected("--host must not be empty");
                options.host = text;
            } else if (name == "--port") {
                // Zero passes, because it asks for a free port.
                const auto port = parse_unsigned(text, 65535);
                if (!port) return std::unexpected("--port wants a number from 0 to 65535");
                options.port = static_cast<int>(*port);
            } else if (name == "--data") {
                if (text.empty()) return std::unexpected("--data must not be empty");
                options.data_dir = text;
                // Remembered separately because the default is worked out only after the loop.
                data_given = true;
            } else if (name == "--docs") {
                if (text.empty()) return std::unexpected("--docs must not be empty");
                options.docs_dir = text;
            } else if (name == "--user") {
                auto user = parse_user(text);
                if (!user) return std::unexpected(user.error());
                options.users.push_back(std::move(*user));
            } else if (name == "--window") {
                const auto window = parse_unsigned(text, 4294967295u);
                if (!window) return std::unexpected("--window wants a number from 0 to 4294967295");
                options.window = *window;
            } else if (name == "--rate-limit") {
                const auto limit = parse_unsigned(text, 1000000);
                if (!limit) return std::unexpected("--rate-limit wants a number from 0 to 1000000");
                options.rate_limit = *limit;
            } else if (name == "--stall-page") {
                const auto page = parse_unsigned(text, 1000000);
                // Pages count from 1, so 0 is refused although parse_unsigned accepts it. The null
                // test must come first, before *page is read.
                if (!page || *page == 0) return std::unexpected("--stall-page wants a page number from 1");
                options.stall_page = *page;
            } else if (name == "--garbage-page") {
                const auto page = parse_unsigned(text, 1000000);
                if (!page || *page == 0) return std::unexpected("--garbage-page wants a page number from 1");
                options.garbage_page = *page;
            } else if (name == "--latency") {
                // Zero is allowed here, unlike for --rate, where it is refused.
                const auto latency = parse_unsigned(text, 60000);
                if (!latency) return std::unexpected("--latency wants milliseconds from 0 to 60000");
                options.latency_ms = *latency;
            } else if (name == "--rate") {
                const auto rate = parse_unsigned(text, 100000000);
                if (!rate || *rate == 0) return std::unexpected("--rate wants kbit/s from 1 to 100000000");
                options.rate_kbit = *rate;
            } else if (name == "--big-library") {
                // The same constant feeds the check and the message, so they cannot drift apart.
                const auto size = parse_unsigned(text, max_big_library);
                if (!size || *size == 0)
                    return std::unexpected("--big-library wants a number of documents from 1 to " +
                                           std::to_string(max_big_library));
                options.big_library = *size;
            } else if (name == "--tls-cert") {
                // Only the text is stored; whether the file exists or can be read is not checked
                // during parsing.
                options.tls_cert = text;
            } else {
                options.tls_key = text;
            }
        } else {
            // Shows the argument as typed, including any "=value" part. No value has been taken on
            // this path, so i still points at it.
            return std::unexpected("unknown option " + std::string(args[i]));
        }
    }
    // True when exactly one of the two is set. An empty value, as in "--tls-cert=", counts as not
    // set.
    if (options.tls_cert.empty() != options.tls_key.empty()) {
        return std::unexpected("--tls-cert and --tls-key go together");
    }
    // Compares each pair of accounts once, by id rather than by the e-mail as typed. The message
    // names the later of the two.
    for (std::size_t a = 0; a < options.users.size(); ++a) {
        for (std::size_t b = a + 1; b < options.users.size(); ++b) {
            if (options.users[a].id == options.users[b].id) {
                return std::unexpected("--user " + options.users[b].email + " is given twice");
            }
        }
    }
    // Runs last, so the environment matters only when --data was not given.
    if (!data_given) options.data_dir = default_data_dir(xdg_data_home, home);
    return options;
}

} // namespace devserver
