/*
 * Converts between JSON text and the client's records, and builds the request bodies and the scale
 * text for queries. To decode, the text is parsed and record_from walks the record's members_of
 * list, reading each member through a Fields object by its C++ type and recursing into nested
 * records and arrays. The encoder and interface_records walk the same lists, so a change to a list
 * reaches all three. Decoding failures are returned as DecodeError values; Fields keeps the first
 * and finish gives back either it or the record.
 */
#include "client/records.hpp"

#include <array>
#include <charconv>
#include <cstdlib>
#include <tuple>
#include <type_traits>
#include <utility>

#include "json/members.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "result/try.hpp"

namespace inkwarden::client {
namespace {

using json::OrderedValue;
using json::Value;

// Reads the members of one object in turn and keeps the first failure, so a
// record can be built in one braced initialiser (evaluated left to right).
class Fields {
public:
    // Setting the error here, before any member is read, makes "not an object" the failure
    // reported whatever the later reads run into.
    explicit Fields(const Value& object) : object_(object) {
        if (!object.is_object()) {
            error_ = DecodeError{"not an object"};
        }
    }

    // A failed read gives a default value and the caller carries on; the failure shows only in
    // finish.
    std::string string(std::string_view name) { return take(json::required_string(object_, name)); }
    std::optional<std::string> optional_string(std::string_view name) {
        return take(json::optional_string(object_, name));
    }
    std::uint32_t u32(std::string_view name) { return take(json::required_u32(object_, name)); }
    bool boolean(std::string_view name) { return take(json::required_bool(object_, name)); }

    // A nested record, decoded by `decode_one` from the member's value.
    template <typename T, typename Decode>
    T record(std::string_view name, Decode decode_one) {
        // On failure take returns T{}, which for a pointer is null, so decode_one runs only on an
        // object that was found.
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
        // Stops at the first bad element. If an earlier member of the same object has already
        // failed, no element is decoded at all, since the record will be dropped anyway.
        for (std::size_t i = 0; i < v->size() && !error_; ++i) {
            // The index becomes part of the message: a failure in the third element of "items"
            // starts with "items[2]: ".
            out.push_back(within(std::string(name) + "[" + std::to_string(i) + "]", decode_one((*v)[i])));
        }
        return out;
    }

    // Ends the reading: the stored error is moved out, so call this once, after the last member.
    template <typename T>
    std::expected<T, DecodeError> finish(T record) {
        if (error_) {
            return std::unexpected(std::move(*error_));
        }
        return record;
    }

private:
    // Unwraps a result or records its failure. An error already stored is kept, so the message
    // names the first problem in member order. T must be default-constructible, because a failed
    // read still has to return something.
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

    // Puts the place in front of a nested failure before storing it. Each level adds its own part,
    // so the message reads from the outer member to the inner one, as in "items[2]: " followed by
    // the element's message. Passing the result to take compiles only while DecodeError and
    // json::Error are the same type.
    template <typename T>
    T within(std::string_view where, std::expected<T, DecodeError> r) {
        if (!r) {
            r = std::unexpected(DecodeError{std::string(where) + ": " + r.error().message});
        }
        return take(std::move(r));
    }

    // Only a reference: the parsed value has to outlive this object.
    const Value& object_;
    std::optional<DecodeError> error_;
};

// Each record is described once, as its members in the order of the
// server's documentation: JSON name and field. The decoder and the encoder
// below both walk this description, so a member cannot be spelt two ways.
template <typename Record, typename T>
struct Member {
    std::string_view name;
    T Record::*field;
};

template <typename Record, typename T>
constexpr Member<Record, T> member(std::string_view name, T Record::*field) {
    return {name, field};
}

// A null pointer is no tuple, so decoding or encoding a record without a list does not compile.
template <typename Record>
constexpr auto members_of = nullptr; // every record below has its own

template <>
constexpr auto members_of<SessionUser> = std::tuple{
    member("id", &SessionUser::id),
    member("email", &SessionUser::email),
    member("name", &SessionUser::name),
    member("role", &SessionUser::role),
};
template <>
constexpr auto members_of<LoginResponse> = std::tuple{
    member("token", &LoginResponse::token),
    member("user", &LoginResponse::user),
};
template <>
constexpr auto members_of<PageMeta> = std::tuple{
    member("page", &PageMeta::page),
    member("limit", &PageMeta::limit),
    member("total", &PageMeta::total),
    member("totalPages", &PageMeta::total_pages),
};
template <>
constexpr auto members_of<LibraryItem> = std::tuple{
    member("id", &LibraryItem::id),
    member("title", &LibraryItem::title),
    member("description", &LibraryItem::description),
    member("delivery", &LibraryItem::delivery),
    member("allowOffline", &LibraryItem::allow_offline),
    member("availability", &LibraryItem::availability),
    member("expiresAt", &LibraryItem::expires_at),
};
template <>
constexpr auto members_of<Row> = std::tuple{
    member("id", &Row::id),
    member("status", &Row::status),
};
template <>
constexpr auto members_of<DeviceInfo> = std::tuple{
    member("id", &DeviceInfo::id),
    member("status", &DeviceInfo::status),
};
template <typename T>
constexpr auto members_of<Paginated<T>> = std::tuple{
    member("items", &Paginated<T>::items),
    member("meta", &Paginated<T>::meta),
};
// "delivery" is missing on purpose of decoding: decode_open_response reads it first to choose the
// kind of answer, and the record itself does not keep it.
template <>
constexpr auto members_of<PagesSession> = std::tuple{
    member("id", &PagesSession::id),
    member("title", &PagesSession::title),
    member("sessionId", &PagesSession::session_id),
    member("pageCount", &PagesSession::page_count),
    member("window", &PagesSession::window),
    member("watermark", &PagesSession::watermark),
};

template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};

// Declared ahead because read_member needs it for nested records while its definition needs
// read_member.
template <typename Record>
std::expected<Record, DecodeError> record_from(const Value& v);

// One member's value, read by the field's type.
template <typename T>
T read_member(Fields& f, std::string_view name) {
    // The type has to match one branch exactly. A type not named here, such as a 64-bit integer,
    // falls to the last branch as a nested record and fails to compile for want of a members_of
    // list.
    if constexpr (std::is_same_v<T, std::string>) {
        return f.string(name);
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        return f.optional_string(name);
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        return f.u32(name);
    } else if constexpr (std::is_same_v<T, bool>) {
        return f.boolean(name);
    } else if constexpr (IsVector<T>::value) {
        // Elements are decoded as records, so a vector of plain strings would not compile without
        // a branch of its own.
        return f.array<typename T::value_type>(name, record_from<typename T::value_type>);
    } else {
        return f.record<T>(name, record_from<T>);
    }
}

// The fold does not stop at a failure: later members are still read, but finish then discards the
// half-filled record and returns the error.
template <typename Record>
std::expected<Record, DecodeError> record_from(const Value& v) {
    Fields f(v);
    Record record{};
    // A fold over the comma operator: members are read in order, and the
    // first failure is the one reported.
    std::apply(
        [&](const auto&... member) {
            ((record.*member.field = read_member<std::remove_cvref_t<decltype(record.*member.field)>>(f, member.name)),
             ...);
        },
        members_of<Record>);
    return f.finish(std::move(record));
}

template <typename Record>
OrderedValue to_value(const Record& record);

// The counterpart of read_member: the same choice by field type, in the other direction. An empty
// optional is written as null, so its member is still present in the object.
template <typename T>
OrderedValue value_of(const T& field) {
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::uint32_t> || std::is_same_v<T, bool>) {
        return OrderedValue(field);
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        return field ? OrderedValue(*field) : OrderedValue(nullptr);
    } else if constexpr (IsVector<T>::value) {
        OrderedValue items = OrderedValue::array();
        for (const auto& item : field) items.push_back(to_value(item));
        return items;
    } else {
        return to_value(field);
    }
}

template <typename Record>
OrderedValue to_value(const Record& record) {
    OrderedValue v = OrderedValue::object();
    // Each member is assigned in list order, and the name is copied into a string to serve as the
    // key.
    std::apply([&](const auto&... member) { ((v[std::string(member.name)] = value_of(record.*member.field)), ...); },
               members_of<Record>);
    return v;
}

// Parses the whole text, then decodes the record from its value.
template <typename Decode>
auto decode_text(std::string_view text, Decode decode_value) -> decltype(decode_value(std::declval<const Value&>())) {
    // The parsed value lives until decode_value returns, which Fields relies on. Text that does
    // not parse leaves here with the parser's error.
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

// Reads "delivery" before anything else, because it decides which alternative of OpenResponse the
// rest of the object describes.
std::expected<OpenResponse, DecodeError> decode_open_response(std::string_view text) {
    // The return type is spelt out because the branches return different types, which could not be
    // deduced as one.
    return decode_text(text, [](const Value& v) -> std::expected<OpenResponse, DecodeError> {
        const std::string delivery = TRY(json::required_string(v, "delivery"));
        if (delivery == "FILE") {
            // Other members of a FILE answer are neither read nor checked.
            return FileDelivery{};
        }
        // The comparison is exact, so "pages" in lower case is refused as unknown.
        if (delivery != "PAGES") {
            return std::unexpected(DecodeError{"unknown delivery \"" + delivery + "\""});
        }
        // Unwraps the session first, so that it can be wrapped again as an OpenResponse; a failure
        // in any member is passed on.
        return TRY(record_from<PagesSession>(v));
    });
}

namespace {

// A record used in the interface description needs its own entry below: describe takes the name as
// the key, and type_name uses it wherever the record is the type of a field.
template <typename Record>
constexpr std::string_view record_name = "";
template <>
constexpr std::string_view record_name<SessionUser> = "SessionUser";
template <>
constexpr std::string_view record_name<PageMeta> = "PageMeta";
template <>
constexpr std::string_view record_name<LibraryItem> = "LibraryItem";
template <>
constexpr std::string_view record_name<LibraryPage> = "Paginated<LibraryItem>";
template <>
constexpr std::string_view record_name<PagesSession> = "PagesSession";

// Names a field's type for the description, with the same choice by type as read_member. Vectors
// recurse on their element, so a vector of LibraryItem becomes "LibraryItem[]".
template <typename T>
std::string type_name() {
    if constexpr (std::is_same_v<T, std::string>) {
        return "string";
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        return "string | null";
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        return "u32";
    } else if constexpr (std::is_same_v<T, bool>) {
        return "boolean";
    } else if constexpr (IsVector<T>::value) {
        return type_name<typename T::value_type>() + "[]";
    } else {
        return std::string(record_name<T>);
    }
}

// Adds one entry to `records`: the record's name, with an array of name and type pairs in list
// order. Only types are inspected, so no record is ever constructed.
template <typename Record>
void describe(OrderedValue& records) {
    OrderedValue members = OrderedValue::array();
    std::apply(
        [&](const auto&... member) {
            (members.push_back(
                 {{"name", member.name},
                  {"type", type_name<std::remove_cvref_t<decltype(std::declval<Record>().*member.field)>>()}}),
             ...);
        },
        members_of<Record>);
    records[std::string(record_name<Record>)] = std::move(members);
}

} // namespace

// Nested records are mentioned only by name inside another entry, so each needs a describe call of
// its own, as PageMeta and LibraryItem have beside LibraryPage.
json::OrderedValue interface_records() {
    OrderedValue records = OrderedValue::object();
    describe<SessionUser>(records);
    describe<PageMeta>(records);
    describe<LibraryItem>(records);
    describe<LibraryPage>(records);
    describe<PagesSession>(records);
    return records;
}

std::string encode(const SessionUser& user) { return json::write_compact(to_value(user)); }

std::string encode(const LibraryPage& page) { return json::write_compact(to_value(page)); }

std::string encode(const PagesSession& session) { return json::write_compact(to_value(session)); }

json::OrderedValue login_body(std::string_view email, std::string_view password) {
    OrderedValue v = OrderedValue::object();
    v["client"] = "desktop";
    v["email"] = email;
    v["password"] = password;
    return v;
}

json::OrderedValue open_body(std::string_view device_id) {
    OrderedValue v = OrderedValue::object();
    v["deviceId"] = device_id;
    return v;
}

json::OrderedValue seek_body(std::string_view device_id, std::uint32_t page, std::string_view session_id) {
    OrderedValue v = OrderedValue::object();
    v["deviceId"] = device_id;
    v["page"] = page;
    v["sessionId"] = session_id;
    return v;
}

json::OrderedValue register_body(std::string_view name, std::string_view public_key_pem) {
    OrderedValue v = OrderedValue::object();
    v["name"] = name;
    v["platform"] = "linux";
    v["publicKey"] = public_key_pem;
    return v;
}

// Writes a scale as plain decimal text. A scientific result is taken apart into sign, digits and
// the position of the decimal point; the exponent shifts that position, and the text is put
// together again around it.
std::string format_scale(float scale) {
    // Shortest round-trip digits; to_chars picks scientific form when it is
    // shorter, which a query must not carry, so that form is written out.
    std::array<char, 64> buf{};
    const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), scale);
    if (ec != std::errc{}) {
        return "0"; // cannot happen: 64 characters hold every float
    }
    // to_chars writes no terminating zero, so the length comes from `end`.
    const std::string_view text(buf.data(), static_cast<std::size_t>(end - buf.data()));
    const auto e = text.find('e');
    if (e == std::string_view::npos) {
        return std::string(text); // also "inf", "-inf" and "nan"
    }

    std::string_view mantissa = text.substr(0, e);
    // The sign is kept apart so that padding zeros go between it and the digits: "-1e-05" becomes
    // "-0.00001".
    std::string sign;
    if (mantissa.starts_with('-')) {
        sign = "-";
        mantissa.remove_prefix(1);
    }
    std::string digits;
    long point = 0; // position of the decimal point within `digits`
    const auto dot = mantissa.find('.');
    if (dot == std::string_view::npos) {
        digits = mantissa;
        point = static_cast<long>(mantissa.size());
    } else {
        // Joins the digits without the dot and remembers where it stood: "1.5e-05" gives digits
        // "15" and point 1.
        digits = std::string(mantissa.substr(0, dot)) + std::string(mantissa.substr(dot + 1));
        point = static_cast<long>(dot);
    }
    // The exponent is copied into a string because strtol needs a terminated one. Base 10 reads
    // "-05" as -5, so point 1 becomes -4.
    point += std::strtol(std::string(text.substr(e + 1)).c_str(), nullptr, 10);

    const long count = static_cast<long>(digits.size());
    // The number is below one: digits "15" with point -4 give "0.", four zeros and "15", that is
    // "0.000015". At point 0 the digits follow "0." directly.
    if (point <= 0) {
        return sign + "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    }
    // A whole number: "1e+10" has one digit and point 11, so ten zeros are appended. When point
    // equals count, none are.
    if (point >= count) {
        return sign + digits + std::string(static_cast<std::size_t>(point - count), '0');
    }
    // The point falls inside the digits: "1.25e+01" would have digits "125" and point 2, giving
    // "12.5".
    return sign + digits.substr(0, static_cast<std::size_t>(point)) + "." +
           digits.substr(static_cast<std::size_t>(point));
}

} // namespace inkwarden::client
