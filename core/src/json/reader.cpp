#include "json/reader.hpp"

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace inkwarden::json {
namespace {

// Builds the value tree from nlohmann's SAX events, refusing what the plain
// nlohmann parser lets through: duplicate members (it keeps the last one, so
// two readers of one answer could see different values) and unbounded
// nesting. Only this thin layer is written here; the parsing is nlohmann's.
// Returning false stops the parse.
class StrictBuilder {
public:
    using number_integer_t = Value::number_integer_t;
    using number_unsigned_t = Value::number_unsigned_t;
    using number_float_t = Value::number_float_t;
    using string_t = Value::string_t;
    using binary_t = Value::binary_t;

    bool null() { return add(Value(nullptr)); }
    bool boolean(bool v) { return add(Value(v)); }
    bool number_integer(number_integer_t v) { return add(Value(v)); }
    bool number_unsigned(number_unsigned_t v) { return add(Value(v)); }
    bool number_float(number_float_t v, const string_t&) { return add(Value(v)); }
    bool string(string_t& v) { return add(Value(std::move(v))); }
    bool binary(binary_t&) { return fail("binary values are not JSON"); }

    bool start_object(std::size_t) { return open(Value::object()); }
    bool start_array(std::size_t) { return open(Value::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(string_t& name) {
        Value& object = *stack_.back();
        if (object.contains(name)) {
            return fail("duplicate member \"" + name + "\"");
        }
        member_slot_ = &object[std::move(name)];
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        if (error_.empty()) {
            error_ = e.what();
        }
        return false;
    }

    Value take_root() { return std::move(root_); }
    std::string take_error() { return std::move(error_); }

private:
    bool fail(std::string message) {
        error_ = std::move(message);
        return false;
    }

    // Places a value where the parser is: the root, the next array element, or
    // the slot of the member whose name came last.
    Value* place(Value v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Value& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        *member_slot_ = std::move(v);
        return member_slot_;
    }

    bool add(Value v) {
        place(std::move(v));
        return true;
    }

    bool open(Value container) {
        if (stack_.size() >= max_depth) {
            return fail("nesting deeper than " + std::to_string(max_depth));
        }
        stack_.push_back(place(std::move(container)));
        return true;
    }

    bool close() {
        stack_.pop_back();
        return true;
    }

    Value root_;
    std::vector<Value*> stack_;
    Value* member_slot_ = nullptr;
    std::string error_;
};

} // namespace

std::expected<Value, Error> parse(std::string_view text) {
    // nlohmann stops at a NUL byte as if the text ended there, and skips a
    // leading byte order mark; neither belongs to a JSON text.
    if (text.find('\0') != std::string_view::npos) {
        return std::unexpected(Error{"NUL byte in the text"});
    }
    if (text.starts_with("\xEF\xBB\xBF")) {
        return std::unexpected(Error{"byte order mark before the value"});
    }
    StrictBuilder builder;
    try {
        if (!Value::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json,
                              /*strict=*/true, /*ignore_comments=*/false)) {
            std::string error = builder.take_error();
            return std::unexpected(Error{error.empty() ? std::string("not JSON") : std::move(error)});
        }
    } catch (const std::exception& e) {
        // Running out of memory on a huge text is the only way here.
        return std::unexpected(Error{e.what()});
    }
    return builder.take_root();
}

} // namespace inkwarden::json
