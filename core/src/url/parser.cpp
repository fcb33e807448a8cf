// The basic URL parser: the URL Standard's state machine, one member
// function per state, named as the standard names them.
#include "base/utf8.hpp"
#include "host.hpp"
#include "percent_encode.hpp"
#include "url.hpp"

namespace inkwarden::url {
namespace {

using detail::EncodeSet;

// Which state function reads the next code point. A state hands over by setting this value, and it
// also moves the pointer back when the next state has to see the same code point.
enum class State {
    scheme_start,
    scheme,
    no_scheme,
    special_relative_or_authority,
    path_or_authority,
    relative,
    relative_slash,
    special_authority_slashes,
    special_authority_ignore_slashes,
    authority,
    host,
    port,
    file,
    file_slash,
    file_host,
    path_start,
    path,
    opaque_path,
    query,
    fragment,
};

// Stands for the end of the input; no scalar value has this value.
constexpr char32_t eof = 0xFFFFFFFF;

// Setting bit 0x20 folds upper case onto lower case. The neighbours stay out, as '@' becomes 0x60
// and '[' becomes 0x7B, and so does eof.
bool is_ascii_alpha(char32_t c) { return (c | 0x20) >= U'a' && (c | 0x20) <= U'z'; }
bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
char32_t ascii_lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 0x20 : c; }

bool is_windows_drive_letter(std::u32string_view s) {
    return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == U':' || s[1] == U'|');
}

// The stored form has only ':'; path_state rewrites a leading "C|" to "C:".
bool is_normalized_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(s[0])) && s[1] == ':';
}

// The letter must be a whole segment: "C:", "C|/x" and "C:?q" match, "C:x" does not.
bool starts_with_windows_drive_letter(std::u32string_view s) {
    if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
    if (s.size() == 2) return true;
    const char32_t third = s[2];
    return third == U'/' || third == U'\\' || third == U'?' || third == U'#';
}

// Only `s` is folded, so `lower_ascii` must already be in lower case.
bool ascii_iequals(std::u32string_view s, std::u32string_view lower_ascii) {
    if (s.size() != lower_ascii.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (ascii_lower(s[i]) != lower_ascii[i]) return false;
    }
    return true;
}

bool is_single_dot_segment(std::u32string_view s) { return s == U"." || ascii_iequals(s, U"%2e"); }

// An escaped dot counts as a dot, so "%2E." climbs a directory just as ".." does.
bool is_double_dot_segment(std::u32string_view s) {
    return s == U".." || ascii_iequals(s, U".%2e") || ascii_iequals(s, U"%2e.") || ascii_iequals(s, U"%2e%2e");
}

// The buffer only holds ASCII where it is narrowed.
std::string narrow(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) out.push_back(static_cast<char>(c));
    return out;
}

// Input cleaned as the parser's first steps say: UTF-8 decoded, leading and
// trailing C0 controls and spaces removed, tabs and newlines removed.
std::u32string prepare_input(std::string_view input) {
    std::u32string decoded = text::decode(input);
    std::size_t begin = 0;
    std::size_t end = decoded.size();
    while (begin < end && decoded[begin] <= 0x20) ++begin;
    while (end > begin && decoded[end - 1] <= 0x20) --end;
    std::u32string out;
    out.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        const char32_t c = decoded[i];
        // These go wherever they stand, so a scheme broken by a newline still reads as one word.
        // States never see them.
        if (c != U'\t' && c != U'\n' && c != U'\r') out.push_back(c);
    }
    return out;
}

// `next` lets run() advance the pointer by one; `failure` gives up the whole URL.
enum class Step { next, failure };

// Holds one parse from start to end. run() moves `url` out when it succeeds, so an object serves
// for a single run.
struct BasicParser {
    BasicParser(std::u32string prepared, const Url* base_url) : input(std::move(prepared)), base(base_url) {}

    const std::u32string input;
    // Not owned, and null when there is no base; it must outlive the run.
    const Url* const base;
    Url url;
    State state = State::scheme_start;
    // The component being collected. A state empties it before handing over, except that
    // file_host_state leaves a drive letter in it for path_state.
    std::u32string buffer;
    bool at_sign_seen = false;
    // While true, a ':' belongs to an IPv6 address and does not start the port.
    bool inside_brackets = false;
    // Set by the first ':' of the credentials; what follows goes to the password, further colons
    // included.
    bool password_token_seen = false;
    // Signed because a state may set it to -1, either by stepping back from the first code point
    // or to start over; run() then adds one before the next state reads.
    std::ptrdiff_t pointer = 0;

    std::ptrdiff_t size() const { return static_cast<std::ptrdiff_t>(input.size()); }
    char32_t c() const { return pointer < size() ? input[static_cast<std::size_t>(pointer)] : eof; }
    // The code points after c; empty at or past the end.
    std::u32string_view remaining() const {
        const std::ptrdiff_t start = pointer + 1;
        if (start >= size()) return {};
        return std::u32string_view(input).substr(static_cast<std::size_t>(start));
    }
    bool remaining_starts_with(char32_t ch) const {
        const auto rest = remaining();
        return !rest.empty() && rest.front() == ch;
    }
    std::u32string_view from_pointer() const {
        if (pointer >= size()) return {};
        return std::u32string_view(input).substr(static_cast<std::size_t>(pointer));
    }
    // Reads the scheme stored so far, so a state must set url.scheme before it relies on this,
    // is_slash or ends_component.
    bool special() const { return is_special(url.scheme); }
    // "/" always ends a path segment or authority; "\" only in special URLs.
    bool is_slash(char32_t ch) const { return ch == U'/' || (special() && ch == U'\\'); }
    // What ends the authority, the host, the port and a path segment.
    bool ends_component(char32_t ch) const { return ch == eof || is_slash(ch) || ch == U'?' || ch == U'#'; }

    void shorten_path() {
        auto& path = url.path;
        if (url.scheme == "file" && path.size() == 1 && is_normalized_windows_drive_letter(path[0])) return;
        if (!path.empty()) path.pop_back();
    }

    // Needs a base. The relative states that call this are entered only after scheme_state or
    // no_scheme_state has checked that there is one.
    void copy_authority_from_base() {
        url.username = base->username;
        url.password = base->password;
        url.host = base->host;
        url.port = base->port;
    }

    std::optional<Url> run() {
        for (;;) {
            if (run_state() == Step::failure) return std::nullopt;
            if (pointer >= size()) return std::move(url);
            ++pointer;
        }
    }

    Step run_state() {
        switch (state) {
        case State::scheme_start: return scheme_start_state();
        case State::scheme: return scheme_state();
        case State::no_scheme: return no_scheme_state();
        case State::special_relative_or_authority: return special_relative_or_authority_state();
        case State::path_or_authority: return path_or_authority_state();
        case State::relative: return relative_state();
        case State::relative_slash: return relative_slash_state();
        case State::special_authority_slashes: return special_authority_slashes_state();
        case State::special_authority_ignore_slashes: return special_authority_ignore_slashes_state();
        case State::authority: return authority_state();
        case State::host: return host_state();
        case State::port: return port_state();
        case State::file: return file_state();
        case State::file_slash: return file_slash_state();
        case State::file_host: return file_host_state();
        case State::path_start: return path_start_state();
        case State::path: return path_state();
        case State::opaque_path: return opaque_path_state();
        case State::query: return query_state();
        case State::fragment: return fragment_state();
        }
        return Step::failure;
    }

    Step scheme_start_state() {
        if (is_ascii_alpha(c())) {
            buffer.push_back(ascii_lower(c()));
            state = State::scheme;
        } else {
            state = State::no_scheme;
            // Stepping back cancels the advance in run(), so no_scheme_state sees this same code
            // point.
            --pointer;
        }
        return Step::next;
    }

    Step scheme_state() {
        const char32_t ch = c();
        if (is_ascii_alpha(ch) || is_ascii_digit(ch) || ch == U'+' || ch == U'-' || ch == U'.') {
            buffer.push_back(ascii_lower(ch));
        } else if (ch == U':') {
            url.scheme = narrow(buffer);
            buffer.clear();
            // "file" is tested first, as it is handled by states of its own whether or not the
            // base matches.
            if (url.scheme == "file") {
                state = State::file;
            } else if (special() && base != nullptr && base->scheme == url.scheme) {
                state = State::special_relative_or_authority;
            } else if (special()) {
                state = State::special_authority_slashes;
            } else if (remaining_starts_with(U'/')) {
                state = State::path_or_authority;
                // Skips the '/' just seen ahead, so path_or_authority_state looks at what follows
                // it.
                ++pointer;
            } else {
                url.opaque_path = true;
                // An opaque path is one string in path[0], and opaque_path_state appends to it, so
                // the element has to exist first.
                url.path.assign(1, std::string());
                state = State::opaque_path;
            }
        } else {
            // Not a scheme after all: start over from the first code point.
            buffer.clear();
            state = State::no_scheme;
            // run() adds one, which makes this index 0. The end of the input also lands here, so
            // "abc" without a colon is read again as a relative reference.
            pointer = -1;
        }
        return Step::next;
    }

    Step no_scheme_state() {
        // Without a base a relative reference has no meaning, and a base with an opaque path can
        // only have its fragment replaced.
        if (base == nullptr || (base->opaque_path && c() != U'#')) return Step::failure;
        if (base->opaque_path && c() == U'#') {
            url.scheme = base->scheme;
            url.opaque_path = true;
            url.path = base->path;
            url.query = base->query;
            url.fragment = std::string();
            state = State::fragment;
        } else if (base->scheme != "file") {
            state = State::relative;
            --pointer;
        } else {
            state = State::file;
            --pointer;
        }
        return Step::next;
    }

    Step special_relative_or_authority_state() {
        if (c() == U'/' && remaining_starts_with(U'/')) {
            state = State::special_authority_ignore_slashes;
            // Skips the second slash; the next state then passes over any extra ones.
            ++pointer;
        } else {
            state = State::relative;
            --pointer;
        }
        return Step::next;
    }

    Step path_or_authority_state() {
        if (c() == U'/') {
            // This is the second slash after the scheme, so an authority follows; with only one
            // slash, the text is already the path.
            state = State::authority;
        } else {
            state = State::path;
            --pointer;
        }
        return Step::next;
    }

    Step relative_state() {
        // Must come before is_slash, which treats '\' as a slash only when the scheme is special.
        url.scheme = base->scheme;
        const char32_t ch = c();
        if (is_slash(ch)) {
            state = State::relative_slash;
            return Step::next;
        }
        copy_authority_from_base();
        url.path = base->path;
        // An empty reference stops here with the base's path and query. The fragment is not
        // copied.
        url.query = base->query;
        if (ch == U'?') {
            url.query = std::string();
            state = State::query;
        } else if (ch == U'#') {
            url.fragment = std::string();
            state = State::fragment;
        } else if (ch != eof) {
            url.query.reset();
            // The last segment gives way to the new text: "c" against the path a/b gives a/c.
            shorten_path();
            state = State::path;
            --pointer;
        }
        return Step::next;
    }

    Step relative_slash_state() {
        if (special() && (c() == U'/' || c() == U'\\')) {
            state = State::special_authority_ignore_slashes;
        } else if (c() == U'/') {
            state = State::authority;
        } else {
            // One slash keeps the base's authority only. The path was not copied, so it starts
            // empty.
            copy_authority_from_base();
            state = State::path;
            --pointer;
        }
        return Step::next;
    }

    Step special_authority_slashes_state() {
        if (c() == U'/' && remaining_starts_with(U'/')) {
            ++pointer;
        } else {
            // Missing slashes are tolerated: "https:h" without a matching base still reads "h" as
            // the authority.
            --pointer;
        }
        state = State::special_authority_ignore_slashes;
        return Step::next;
    }

    Step special_authority_ignore_slashes_state() {
        if (c() != U'/' && c() != U'\\') {
            state = State::authority;
            --pointer;
        }
        return Step::next;
    }

    Step authority_state() {
        const char32_t ch = c();
        if (ch == U'@') {
            // An earlier '@' turns out to be part of the credentials, so it is put back in escaped
            // form: "u@v@h" gives the user name "u%40v" and the host "h".
            if (at_sign_seen) buffer.insert(0, U"%40");
            at_sign_seen = true;
            for (char32_t code_point : buffer) {
                if (code_point == U':' && !password_token_seen) {
                    password_token_seen = true;
                    continue;
                }
                std::string& target = password_token_seen ? url.password : url.username;
                detail::append_percent_encoded(target, code_point, EncodeSet::userinfo);
            }
            buffer.clear();
        } else if (ends_component(ch)) {
            if (at_sign_seen && buffer.empty()) return Step::failure;
            pointer -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
            buffer.clear();
            state = State::host;
        } else {
            buffer.push_back(ch);
        }
        return Step::next;
    }

    // Parses the buffer as the host, empties it and moves on to `next`.
    Step take_host(bool is_opaque, State next) {
        auto host = detail::parse_host(buffer, is_opaque);
        if (!host) return Step::failure;
        url.host = std::move(*host);
        buffer.clear();
        state = next;
        return Step::next;
    }

    // The host state and the hostname state are the same without a state override.
    Step host_state() {
        const char32_t ch = c();
        if (ch == U':' && !inside_brackets) {
            // A port needs a host, even when the scheme is not special.
            if (buffer.empty()) return Step::failure;
            return take_host(!special(), State::port);
        } else if (ends_component(ch)) {
            --pointer;
            // Other schemes may have an empty host, which is stored as an empty string and not as
            // an absent one.
            if (special() && buffer.empty()) return Step::failure;
            return take_host(!special(), State::path_start);
        } else {
            if (ch == U'[') inside_brackets = true;
            if (ch == U']') inside_brackets = false;
            buffer.push_back(ch);
        }
        return Step::next;
    }

    Step port_state() {
        const char32_t ch = c();
        if (is_ascii_digit(ch)) {
            buffer.push_back(ch);
        } else if (ends_component(ch)) {
            if (!buffer.empty()) {
                std::uint32_t port = 0;
                for (char32_t digit : buffer) {
                    port = port * 10 + (digit - U'0');
                    // Testing after each digit keeps the sum from overflowing on long input, while
                    // leading zeros do no harm: "0080" is 80.
                    if (port > 0xFFFF) return Step::failure;
                }
                if (default_port(url.scheme) == port) {
                    url.port.reset();
                } else {
                    url.port = static_cast<std::uint16_t>(port);
                }
                buffer.clear();
            }
            state = State::path_start;
            --pointer;
        } else {
            return Step::failure;
        }
        return Step::next;
    }

    Step file_state() {
        url.scheme = "file";
        // A file URL always has a host, empty unless the base or the text supplies one.
        url.host = std::string();
        const char32_t ch = c();
        if (ch == U'/' || ch == U'\\') {
            state = State::file_slash;
        } else if (base != nullptr && base->scheme == "file") {
            url.host = base->host;
            url.path = base->path;
            url.query = base->query;
            if (ch == U'?') {
                url.query = std::string();
                state = State::query;
            } else if (ch == U'#') {
                url.fragment = std::string();
                state = State::fragment;
            } else if (ch != eof) {
                url.query.reset();
                // A reference that opens with a drive letter, such as "C|/x", replaces the base's
                // whole path; any other replaces only its last segment. from_pointer() includes
                // the current code point, so this has to come before the step back.
                if (!starts_with_windows_drive_letter(from_pointer())) {
                    shorten_path();
                } else {
                    url.path.clear();
                }
                state = State::path;
                --pointer;
            }
        } else {
            state = State::path;
            --pointer;
        }
        return Step::next;
    }

    Step file_slash_state() {
        if (c() == U'/' || c() == U'\\') {
            state = State::file_host;
            return Step::next;
        }
        if (base != nullptr && base->scheme == "file") {
            url.host = base->host;
            if (!starts_with_windows_drive_letter(from_pointer()) && !base->path.empty() &&
                is_normalized_windows_drive_letter(base->path[0])) {
                url.path.push_back(base->path[0]);
            }
        }
        state = State::path;
        --pointer;
        return Step::next;
    }

    Step file_host_state() {
        const char32_t ch = c();
        if (ch == eof || ch == U'/' || ch == U'\\' || ch == U'?' || ch == U'#') {
            --pointer;
            if (is_windows_drive_letter(buffer)) {
                // The drive letter stays in the buffer and becomes the first path segment.
                state = State::path;
            } else if (buffer.empty()) {
                url.host = std::string();
                state = State::path_start;
            } else {
                if (take_host(false, State::path_start) == Step::failure) return Step::failure;
                if (url.host == "localhost") url.host->clear();
            }
        } else {
            buffer.push_back(ch);
        }
        return Step::next;
    }

    Step path_start_state() {
        const char32_t ch = c();
        if (special()) {
            state = State::path;
            if (ch != U'/' && ch != U'\\') --pointer;
        } else if (ch == U'?') {
            url.query = std::string();
            state = State::query;
        } else if (ch == U'#') {
            url.fragment = std::string();
            state = State::fragment;
        } else if (ch != eof) {
            state = State::path;
            if (ch != U'/') --pointer;
        }
        return Step::next;
    }

    Step path_state() {
        const char32_t ch = c();
        if (ends_component(ch)) {
            // Tells "/a/.." from "/a/../": only without a closing slash must an empty last segment
            // be added, as a slash leads on to another segment anyway.
            const bool ends_with_slash = is_slash(ch);
            if (is_double_dot_segment(buffer)) {
                shorten_path();
                // "/usr/.." gives "/", not an empty path.
                if (!ends_with_slash) url.path.emplace_back();
            } else if (is_single_dot_segment(buffer)) {
                if (!ends_with_slash) url.path.emplace_back();
            } else {
                // Only the first segment of a file path is a drive letter; "C|" further along is
                // left as it is.
                if (url.scheme == "file" && url.path.empty() && is_windows_drive_letter(buffer)) buffer[1] = U':';
                url.path.push_back(narrow(buffer));
            }
            buffer.clear();
            if (ch == U'?') {
                url.query = std::string();
                state = State::query;
            } else if (ch == U'#') {
                url.fragment = std::string();
                state = State::fragment;
            }
        } else {
            std::string encoded;
            detail::append_percent_encoded(encoded, ch, EncodeSet::path);
            // The buffer takes the encoded text, so it is ASCII by the time it is narrowed and the
            // dot tests see escapes as written.
            buffer.append(encoded.begin(), encoded.end());
        }
        return Step::next;
    }

    Step opaque_path_state() {
        const char32_t ch = c();
        std::string& path = url.path[0];
        if (ch == U'?') {
            url.query = std::string();
            state = State::query;
        } else if (ch == U'#') {
            url.fragment = std::string();
            state = State::fragment;
        } else if (ch == U' ') {
            // A space right before "?" or "#" would be stripped when the
            // serialised URL is parsed again, so it is written encoded.
            const auto rest = remaining();
            if (!rest.empty() && (rest.front() == U'?' || rest.front() == U'#')) {
                path += "%20";
            } else {
                path.push_back(' ');
            }
        } else if (ch != eof) {
            detail::append_percent_encoded(path, ch, EncodeSet::c0_control);
        }
        return Step::next;
    }

    Step query_state() {
        const char32_t ch = c();
        if (ch == U'#' || ch == eof) {
            const EncodeSet set = special() ? EncodeSet::special_query : EncodeSet::query;
            // The state that switches here must have set url.query to an empty string first; the
            // same holds for url.fragment in fragment_state.
            std::string& query = *url.query;
            for (char32_t code_point : buffer) detail::append_percent_encoded(query, code_point, set);
            buffer.clear();
            if (ch == U'#') {
                url.fragment = std::string();
                state = State::fragment;
            }
        } else {
            buffer.push_back(ch);
        }
        return Step::next;
    }

    Step fragment_state() {
        // No code point leaves this state, so a further '#' or '?' is part of the fragment.
        if (c() != eof) detail::append_percent_encoded(*url.fragment, c(), EncodeSet::fragment);
        return Step::next;
    }
};

} // namespace

// `base` may be null, in which case only input with a scheme of its own can succeed. A non-null
// base is only read, and the result holds its own copies of what it takes from it.
std::optional<Url> parse(std::string_view input, const Url* base) {
    BasicParser parser(prepare_input(input), base);
    return parser.run();
}

} // namespace inkwarden::url
