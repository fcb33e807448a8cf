// GET /api/library?page=N: the shared documents, twelve to a page (or as many as --big-library says).

#include "http_support.hpp"
#include "routes.hpp"

namespace devserver {

void add_library_routes(httplib::Server& server, ServerContext& context) {
    server.Get("/api/library",
               with_user(context, [](ServerContext& context, const httplib::Request& req, const User&) -> Outcome {
                   // A repeated "page" leaves here with the 400 that query_param made, before the
                   // number is looked at.
                   const auto page_text = TRY(query_param(req, "page"));
                   // No parameter means page 1, while text that parse_positive rejects, such as
                   // "0" or "1.5", gives the 400 below.
                   const auto page = page_text ? parse_positive(*page_text) : std::optional<unsigned>(1);
                   if (!page) return std::unexpected(Refusal{400, "\"page\" must be a whole number from 1"});

                   const std::size_t page_size = context.options.big_library.value_or(library_page_size);
                   const std::size_t total = context.library.size();
                   // The page is at least 1, so the subtraction cannot wrap. Page 3 of twelve
                   // starts at index 24; a page beyond the end skips the loop and answers 200 with
                   // no items.
                   const std::size_t first = static_cast<std::size_t>(*page - 1) * page_size;
                   Json items = Json::array();
                   for (std::size_t i = first; i < total && i < first + page_size; ++i) {
                       items.push_back(library_item_json(context.library[i]));
                   }
                   // The largest counts the API can carry.
                   constexpr std::size_t claimed = 4294967295;
                   const bool extreme = context.options.extreme_library;
                   // The page count rounds up: 25 documents at 12 to a page give (25 + 11) / 12 =
                   // 3, and an empty library gives 0.
                   return json_answer(
                       200,
                       Json{{"items", std::move(items)},
                            {"meta", Json{{"page", *page},
                                          {"limit", page_size},
                                          {"total", extreme ? claimed : total},
                                          {"totalPages", extreme ? claimed : (total + page_size - 1) / page_size}}}});
               }));
}

} // namespace devserver
