#include "client/decode.hpp"

#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/try.hpp"
#include "client/record_members.hpp"
#include "json/members.hpp"
#include "json/reader.hpp"

namespace inkwarden::client {
namespace {

using json::Value;

// Reads the members of one object in turn and keeps the first failure, so a
// record can be built in one braced initialiser (evaluated left to right).
class Fields {
public:
    explicit Fields(const Value& object) : object_(object) {
        if (!object.is_object()) {
            error_ = DecodeError{"not an object"};
        }
    }

    std::string string(std::string_view name) { return take(json::required_string(object_, name)); }
    std::optional<std::string> optional_string(std::string_view name) {
        return take(json::optional_string(object_, name));
    }
    std::uint32_t u32(std::string_view name) { return take(json::required_u32(object_, name)); }
    bool boolean(std::string_view name) { return take(json::required_bool(object_, name)); }

    // A nested record, decoded by `decode_one` from the member's value.
    template <typename T, typename Decode>
    T record(std::string_view name, Decode decode_one) {
        const Value* v = take(json::required_object(object_, name));
        return v ? within(name, decode_one(*v)) : T{};
    }

    // An array of records; one bad element fails the whole answer.
    template <typename T, typename Decode>
    std::vector<T> array(std::string_view name, Decode decode_one) {
        std::vector<T> out;
        const Value* v = take(json::required_array(object_, name));
        if (!v) {
            return out;
        }
        out.reserve(v->size());
        for (std::size_t i = 0; i < v->size() && !error_; ++i) {
            out.push_back(within(std::string(name) + "[" + std::to_string(i) + "]", decode_one((*v)[i])));
        }
        return out;
    }

    template <typename T>
    std::expected<T, DecodeError> finish(T record) {
        if (error_) {
            return std::unexpected(std::move(*error_));
        }
        return record;
    }

private:
    template <typename T>
    T take(std::expected<T, json::Error> r) {
        if (!r) {
            if (!error_) {
                error_ = std::move(r.error());
            }
            return T{};
        }
        return std::move(*r);
    }

    template <typename T>
    T within(std::string_view where, std::expected<T, DecodeError> r) {
        if (!r) {
            r = std::unexpected(DecodeError{std::string(where) + ": " + r.error().message});
        }
        return take(std::move(r));
    }

    const Value& object_;
    std::optional<DecodeError> error_;
};

template <typename Record>
std::expected<Record, DecodeError> record_from(const Value& v);

// One member's value, read by the field's type.
template <typename T>
T read_member(Fields& f, std::string_view name) {
    if constexpr (std::is_same_v<T, std::string>) {
        return f.string(name);
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        return f.optional_string(name);
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        return f.u32(name);
    } else if constexpr (std::is_same_v<T, bool>) {
        return f.boolean(name);
    } else if constexpr (IsVector<T>::value) {
        return f.array<typename T::value_type>(name, record_from<typename T::value_type>);
    } else {
        return f.record<T>(name, record_from<T>);
    }
}

template <typename Record>
std::expected<Record, DecodeError> record_from(const Value& v) {
    Fields f(v);
    Record record{};
    // A fold over the comma operator: members are read in order, and the
    // first failure is the one reported.
    std::apply(
        [&](const auto&... member) {
            ((record.*member.field = read_member<FieldOf<Record, decltype(member)>>(f, member.name)), ...);
        },
        members_of<Record>);
    return f.finish(std::move(record));
}

// Parses the whole text, then decodes the record from its value.
template <typename Decode>
auto decode_text(std::string_view text, Decode decode_value) -> decltype(decode_value(std::declval<const Value&>())) {
    const Value v = TRY(json::parse(text));
    return decode_value(v);
}

} // namespace

std::expected<SessionUser, DecodeError> decode_session_user(std::string_view text) {
    return decode_text(text, record_from<SessionUser>);
}

std::expected<LoginResponse, DecodeError> decode_login_response(std::string_view text) {
    return decode_text(text, record_from<LoginResponse>);
}

std::expected<LibraryPage, DecodeError> decode_library_page(std::string_view text) {
    return decode_text(text, record_from<LibraryPage>);
}

std::expected<DevicePage, DecodeError> decode_device_page(std::string_view text) {
    return decode_text(text, record_from<DevicePage>);
}

std::expected<DeviceInfo, DecodeError> decode_device_info(std::string_view text) {
    return decode_text(text, record_from<DeviceInfo>);
}

std::expected<OpenResponse, DecodeError> decode_open_response(std::string_view text) {
    return decode_text(text, [](const Value& v) -> std::expected<OpenResponse, DecodeError> {
        const std::string delivery = TRY(json::required_string(v, "delivery"));
        if (delivery == "FILE") {
            return FileDelivery{};
        }
        if (delivery != "PAGES") {
            return std::unexpected(DecodeError{"unknown delivery \"" + delivery + "\""});
        }
        return TRY(record_from<PagesSession>(v));
    });
}

} // namespace inkwarden::client
