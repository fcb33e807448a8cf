/*
 * Builds a request by value: request() joins the client's base and the path, and the other
 * functions each change a Request and return it, so calls can be nested. An address that does not
 * parse leaves url empty, which passes through unreported until send.
 */
#include "client/request.hpp"

#include <algorithm>
#include <cctype>

#include "json/writer.hpp"

namespace inkwarden::client {
namespace {

bool same_name(std::string_view a, std::string_view b) {
    // std::tolower is undefined for negative values, hence the unsigned char parameters.
    return std::ranges::equal(a, b,
                              [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

} // namespace

Request request(const ApiClient& client, Method method, std::string_view path) {
    std::string address = client.base;
    address += path;
    return Request{method, url::parse(address), client.token, {}, std::nullopt, method == Method::Get};
}

Request as_repeatable(Request request) {
    request.repeatable = true;
    return request;
}

Request with_query(Request request, const url::FormPairs& pairs) {
    if (request.url && !pairs.empty()) {
        std::string serialized = url::form_urlencoded_serialize(pairs);
        auto& query = request.url->query;
        // Query "a=1" with pairs serialized as "b=2" gives "a=1&b=2"; an absent or empty query is
        // replaced, so no stray "&" leads.
        query = query && !query->empty() ? *query + "&" + serialized : std::move(serialized);
    }
    return request;
}

Request with_json(Request request, const json::OrderedValue& body) {
    request.body = json::write_compact(body);
    if (!header_value(request, "Content-Type")) request.headers.push_back({"Content-Type", "application/json"});
    return request;
}

std::optional<std::string_view> header_value(const Request& request, std::string_view name) {
    for (const auto& header : request.headers)
        if (same_name(header.name, name)) return header.value;
    return std::nullopt;
}

} // namespace inkwarden::client
