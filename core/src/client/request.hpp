// Preparing a request to the document server.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/api_client.hpp"
#include "json/value.hpp"
#include "url/url.hpp"

namespace inkwarden::client {

enum class Method { Get, Post };

struct Header {
    std::string name;
    std::string value;
};

struct Request {
    Method method = Method::Get;
    std::optional<url::Url> url;      // none when base + path is not a URL: send gives Unreachable
    std::optional<std::string> token; // sent as "Authorization: Bearer ..."
    std::vector<Header> headers;      // besides User-Agent, Accept and Authorization
    std::optional<std::string> body;
    // Whether reaching the server twice has the same effect as reaching it
    // once; only such a request may use a warm connection (see send.hpp).
    bool repeatable = false;
};

// A request for base + path; `path` begins with "/". A GET is repeatable, a
// POST is not unless the caller says so with `as_repeatable`.
Request request(const ApiClient& client, Method method, std::string_view path);

// Marks a request whose repetition changes nothing on the server.
Request as_repeatable(Request request);

// Appends the pairs, form-urlencoded in the order given, to the query.
Request with_query(Request request, const url::FormPairs& pairs);

// Sets the body to the compact JSON text of `body`, with Content-Type
// "application/json" unless the request already names a content type.
Request with_json(Request request, const json::OrderedValue& body);

// The value of a header set on the request (names compared without case).
std::optional<std::string_view> header_value(const Request& request, std::string_view name);

} // namespace inkwarden::client
