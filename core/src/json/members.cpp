/*
 * Turns parsed JSON values into C++ types and reports a mismatch as an error value. The as_ checks
 * see one bare value and know no name; the required_ functions look the member up, pass it to such
 * a check and put the member's name on the error it returns. Object and array results are pointers
 * into the caller's tree, so they hold only while that tree lives and is not changed.
 */
#include "json/members.hpp"

#include "base/try.hpp"

#include <limits>

namespace inkwarden::json {
namespace {

// Leaves `member` empty because a bare value has no name here; `named` adds it. When the enclosing
// value is itself no object, the error never passes through `named` and stays without one.
std::unexpected<Error> wrong_type(const char* expected) {
    return std::unexpected(Error{std::string("not ") + expected, {}, expected});
}

// The member's value, or an error when `object` is no object or lacks it.
std::expected<const Value*, Error> member(const Value& object, std::string_view name) {
    if (!object.is_object()) {
        return wrong_type("an object");
    }
    auto it = object.find(name);
    if (it == object.end()) {
        return std::unexpected(Error{"member \"" + std::string(name) + "\": missing", std::string(name)});
    }
    return &*it;
}

// Prefixes the member's name to an error of a value check.
template <typename T>
std::expected<T, Error> named(std::string_view name, std::expected<T, Error> result) {
    if (!result) {
        auto& error = result.error();
        // With "id" holding 5, "not a string" becomes `member "id": not a string`, and `expected`
        // is carried over unchanged.
        return std::unexpected(
            Error{"member \"" + std::string(name) + "\": " + error.message, std::string(name), error.expected});
    }
    return result;
}

template <typename T, typename Check>
std::expected<T, Error> required(const Value& object, std::string_view name, Check check) {
    // A failed lookup returns here, before `named`, so a missing member's name is not prefixed
    // twice.
    const Value* v = TRY(member(object, name));
    return named<T>(name, check(*v));
}

} // namespace

std::expected<std::string, Error> as_string(const Value& v) {
    if (!v.is_string()) {
        return wrong_type("a string");
    }
    return v.get_ref<const std::string&>();
}

std::expected<std::uint32_t, Error> as_u32(const Value& v) {
    // The reader stores unsigned numbers only for integers written without a
    // minus sign; "-0", "1.0" and "1e2" are signed or float and fail here.
    if (!v.is_number_unsigned()) {
        return wrong_type("an unsigned 32-bit integer");
    }
    const auto n = v.get<Value::number_unsigned_t>();
    // Compared at full width before narrowing: 4294967296 cast first would turn into 0 and pass.
    if (n > std::numeric_limits<std::uint32_t>::max()) {
        return wrong_type("an unsigned 32-bit integer");
    }
    return static_cast<std::uint32_t>(n);
}

std::expected<bool, Error> as_bool(const Value& v) {
    if (!v.is_boolean()) {
        return wrong_type("a boolean");
    }
    return v.get<bool>();
}

std::expected<float, Error> as_f32(const Value& v) {
    // Must come before the signed test, which nlohmann also answers with true for unsigned
    // numbers; 18446744073709551615 read as signed would come out as -1.
    if (v.is_number_unsigned()) {
        return static_cast<float>(v.get<Value::number_unsigned_t>());
    }
    if (v.is_number_integer()) {
        return static_cast<float>(v.get<Value::number_integer_t>());
    }
    if (v.is_number_float()) {
        return static_cast<float>(v.get<Value::number_float_t>());
    }
    return wrong_type("a number");
}

std::expected<const Value*, Error> as_object(const Value& v) {
    if (!v.is_object()) {
        return wrong_type("an object");
    }
    return &v;
}

std::expected<const Value*, Error> as_array(const Value& v) {
    if (!v.is_array()) {
        return wrong_type("an array");
    }
    return &v;
}

std::expected<std::string, Error> required_string(const Value& object, std::string_view name) {
    return required<std::string>(object, name, as_string);
}

std::expected<std::optional<std::string>, Error> optional_string(const Value& object, std::string_view name) {
    if (!object.is_object()) {
        return wrong_type("an object");
    }
    auto it = object.find(name);
    // Null has to be caught here, since as_string would refuse it; a present value of another
    // type, such as 5, is still an error.
    if (it == object.end() || it->is_null()) {
        return std::optional<std::string>{};
    }
    return std::optional<std::string>(TRY(named(name, as_string(*it))));
}

std::expected<std::uint32_t, Error> required_u32(const Value& object, std::string_view name) {
    return required<std::uint32_t>(object, name, as_u32);
}

std::expected<bool, Error> required_bool(const Value& object, std::string_view name) {
    return required<bool>(object, name, as_bool);
}

std::expected<float, Error> required_f32(const Value& object, std::string_view name) {
    return required<float>(object, name, as_f32);
}

std::expected<const Value*, Error> required_object(const Value& object, std::string_view name) {
    return required<const Value*>(object, name, as_object);
}

std::expected<const Value*, Error> required_array(const Value& object, std::string_view name) {
    return required<const Value*>(object, name, as_array);
}

} // namespace inkwarden::json
