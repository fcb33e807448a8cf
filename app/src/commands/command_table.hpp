// How one command is registered: from its body function, whose parameter
// types give the argument readers, with the names the page sends for them,
// the thread it runs on and the kind of answer it gives.
#pragma once

#include "commands/answer.hpp"
#include "commands/arguments.hpp"
#include "commands/dispatcher.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace inkwarden::commands {

enum class Runs { Main, Worker };

// What a successful call answers: JSON of the named interface type (as the
// interface's bridge names it: "SessionUser | null", "null", ...), the raw
// bytes of a page, or nothing at all (the process ends).
struct AnswerKind {
    enum class Kind { Json, Bytes, Never };
    Kind kind;
    std::string_view type;
};
constexpr AnswerKind json_answer(std::string_view type) { return {AnswerKind::Kind::Json, type}; }
constexpr AnswerKind bytes_answer{AnswerKind::Kind::Bytes, "bytes"};
constexpr AnswerKind no_answer{AnswerKind::Kind::Never, "never"};

struct Command {
    std::string_view name;
    Runs runs;
    AnswerKind answers;
    std::vector<ArgSpec> args;
    Answer (*body)(Context&, std::vector<ArgValue>&);
};

// The argument type a parameter of a body reads.
template <typename T>
struct ArgumentOf;
template <>
struct ArgumentOf<std::uint32_t> {
    static constexpr ArgType type = ArgType::U32;
};
template <>
struct ArgumentOf<float> {
    static constexpr ArgType type = ArgType::F32;
};
template <>
struct ArgumentOf<bool> {
    static constexpr ArgType type = ArgType::Bool;
};
template <>
struct ArgumentOf<std::string> {
    static constexpr ArgType type = ArgType::String;
};

template <typename F>
struct BodyOf;
template <typename... Params>
struct BodyOf<Answer (*)(Context&, Params...)> {
    using Arguments = std::tuple<std::remove_cvref_t<Params>...>;
    static constexpr std::size_t arity = sizeof...(Params);
};

namespace detail {

template <auto Body, std::size_t... I>
Answer call_body(Context& context, std::vector<ArgValue>& args, std::index_sequence<I...>) {
    using Arguments = typename BodyOf<decltype(Body)>::Arguments;
    return Body(context, std::get<std::tuple_element_t<I, Arguments>>(std::move(args[I]))...);
}

template <typename Arguments, std::size_t... I>
std::vector<ArgSpec> specs_of(const std::array<std::string_view, sizeof...(I)>& names, std::index_sequence<I...>) {
    return {ArgSpec{names[I], ArgumentOf<std::tuple_element_t<I, Arguments>>::type}...};
}

} // namespace detail

// command<body>("name", Runs::Worker, json_answer("T"), "argName", ...): one
// name per parameter after the context, in order.
template <auto Body, typename... Names>
Command command(std::string_view name, Runs runs, AnswerKind answers, Names... arg_names) {
    using Signature = BodyOf<decltype(Body)>;
    static_assert(sizeof...(Names) == Signature::arity, "one argument name for each parameter of the body");
    constexpr auto indices = std::make_index_sequence<Signature::arity>{};
    return Command{
        name,
        runs,
        answers,
        detail::specs_of<typename Signature::Arguments>({std::string_view(arg_names)...}, indices),
        [](Context& context, std::vector<ArgValue>& args) {
            return detail::call_body<Body>(context, args, std::make_index_sequence<BodyOf<decltype(Body)>::arity>{});
        },
    };
}

// Every command, in the order of the page's documentation.
const std::vector<Command>& command_table();

// The table as the interface's contract: JSON with each command's name,
// thread, answer and arguments (name and type), in table order, and the
// records the answers carry, member by member.
std::string contract_json();

} // namespace inkwarden::commands
