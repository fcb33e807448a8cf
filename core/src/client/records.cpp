#include "client/records.hpp"

#include <array>
#include <charconv>
#include <cstdlib>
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

std::expected<SessionUser, DecodeError> session_user_from(const Value& v) {
    Fields f(v);
    SessionUser user{f.string("id"), f.string("email"), f.string("name"), f.string("role")};
    return f.finish(std::move(user));
}

std::expected<PageMeta, DecodeError> page_meta_from(const Value& v) {
    Fields f(v);
    PageMeta meta{f.u32("page"), f.u32("limit"), f.u32("total"), f.u32("totalPages")};
    return f.finish(meta);
}

std::expected<LibraryItem, DecodeError> library_item_from(const Value& v) {
    Fields f(v);
    LibraryItem item{f.string("id"),
                     f.string("title"),
                     f.optional_string("description"),
                     f.string("delivery"),
                     f.boolean("allowOffline"),
                     f.string("availability"),
                     f.optional_string("expiresAt")};
    return f.finish(std::move(item));
}

std::expected<Row, DecodeError> row_from(const Value& v) {
    Fields f(v);
    Row row{f.string("id"), f.string("status")};
    return f.finish(std::move(row));
}

std::expected<PagesSession, DecodeError> pages_session_from(const Value& v) {
    Fields f(v);
    PagesSession session{f.string("id"),     f.string("title"), f.string("sessionId"),
                         f.u32("pageCount"), f.u32("window"),   f.string("watermark")};
    return f.finish(std::move(session));
}

template <typename T, typename Decode>
std::expected<Paginated<T>, DecodeError> paginated_from(const Value& v, Decode decode_item) {
    Fields f(v);
    Paginated<T> page;
    page.items = f.array<T>("items", decode_item);
    page.meta = f.record<PageMeta>("meta", page_meta_from);
    return f.finish(std::move(page));
}

// Parses the whole text, then decodes the record from its value.
template <typename Decode>
auto decode_text(std::string_view text, Decode decode_value) -> decltype(decode_value(std::declval<const Value&>())) {
    const Value v = TRY(json::parse(text));
    return decode_value(v);
}

OrderedValue optional_text(const std::optional<std::string>& s) { return s ? OrderedValue(*s) : OrderedValue(nullptr); }

OrderedValue to_value(const SessionUser& user) {
    OrderedValue v = OrderedValue::object();
    v["id"] = user.id;
    v["email"] = user.email;
    v["name"] = user.name;
    v["role"] = user.role;
    return v;
}

OrderedValue to_value(const LibraryItem& item) {
    OrderedValue v = OrderedValue::object();
    v["id"] = item.id;
    v["title"] = item.title;
    v["description"] = optional_text(item.description);
    v["delivery"] = item.delivery;
    v["allowOffline"] = item.allow_offline;
    v["availability"] = item.availability;
    v["expiresAt"] = optional_text(item.expires_at);
    return v;
}

OrderedValue to_value(const PageMeta& meta) {
    OrderedValue v = OrderedValue::object();
    v["page"] = meta.page;
    v["limit"] = meta.limit;
    v["total"] = meta.total;
    v["totalPages"] = meta.total_pages;
    return v;
}

} // namespace

std::expected<SessionUser, DecodeError> decode_session_user(std::string_view text) {
    return decode_text(text, session_user_from);
}

std::expected<LoginResponse, DecodeError> decode_login_response(std::string_view text) {
    return decode_text(text, [](const Value& v) {
        Fields f(v);
        LoginResponse login{f.string("token"), f.record<SessionUser>("user", session_user_from)};
        return f.finish(std::move(login));
    });
}

std::expected<LibraryPage, DecodeError> decode_library_page(std::string_view text) {
    return decode_text(text, [](const Value& v) { return paginated_from<LibraryItem>(v, library_item_from); });
}

std::expected<DevicePage, DecodeError> decode_device_page(std::string_view text) {
    return decode_text(text, [](const Value& v) { return paginated_from<Row>(v, row_from); });
}

std::expected<DeviceInfo, DecodeError> decode_device_info(std::string_view text) {
    return decode_text(text, [](const Value& v) -> std::expected<DeviceInfo, DecodeError> {
        Row row = TRY(row_from(v));
        return DeviceInfo{std::move(row.id), std::move(row.status)};
    });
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
        return TRY(pages_session_from(v));
    });
}

std::string encode(const SessionUser& user) { return json::write_compact(to_value(user)); }

std::string encode(const LibraryPage& page) {
    OrderedValue items = OrderedValue::array();
    for (const auto& item : page.items) {
        items.push_back(to_value(item));
    }
    OrderedValue v = OrderedValue::object();
    v["items"] = std::move(items);
    v["meta"] = to_value(page.meta);
    return json::write_compact(v);
}

std::string encode(const PagesSession& session) {
    OrderedValue v = OrderedValue::object();
    v["id"] = session.id;
    v["title"] = session.title;
    v["sessionId"] = session.session_id;
    v["pageCount"] = session.page_count;
    v["window"] = session.window;
    v["watermark"] = session.watermark;
    return json::write_compact(v);
}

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

std::string format_scale(float scale) {
    // Shortest round-trip digits; to_chars picks scientific form when it is
    // shorter, which a query must not carry, so that form is written out.
    std::array<char, 64> buf{};
    const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), scale);
    if (ec != std::errc{}) {
        return "0"; // cannot happen: 64 characters hold every float
    }
    const std::string_view text(buf.data(), static_cast<std::size_t>(end - buf.data()));
    const auto e = text.find('e');
    if (e == std::string_view::npos) {
        return std::string(text); // also "inf", "-inf" and "nan"
    }

    std::string_view mantissa = text.substr(0, e);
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
        digits = std::string(mantissa.substr(0, dot)) + std::string(mantissa.substr(dot + 1));
        point = static_cast<long>(dot);
    }
    point += std::strtol(std::string(text.substr(e + 1)).c_str(), nullptr, 10);

    const long count = static_cast<long>(digits.size());
    if (point <= 0) {
        return sign + "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    }
    if (point >= count) {
        return sign + digits + std::string(static_cast<std::size_t>(point - count), '0');
    }
    return sign + digits.substr(0, static_cast<std::size_t>(point)) + "." +
           digits.substr(static_cast<std::size_t>(point));
}

} // namespace inkwarden::client
