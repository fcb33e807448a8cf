#include "json/writer.hpp"

#include "base/utf8.hpp"

namespace inkwarden::json {
namespace {

// nlohmann's `replace` handler substitutes U+FFFD for invalid UTF-8 instead of
// throwing, which the strict handler would do.
constexpr auto on_invalid_utf8 = nlohmann::json::error_handler_t::replace;

} // namespace

std::string write_compact(const OrderedValue& v) { return v.dump(-1, ' ', /*ensure_ascii=*/false, on_invalid_utf8); }

std::string write_compact(const Value& v) { return v.dump(-1, ' ', /*ensure_ascii=*/false, on_invalid_utf8); }

std::string write_indented(const OrderedValue& v) { return v.dump(2, ' ', /*ensure_ascii=*/false, on_invalid_utf8); }

std::string string_literal(std::string_view text) { return write_compact(OrderedValue(text::replace_invalid(text))); }

} // namespace inkwarden::json
