#pragma once
// What a format function gives back: its value, or the reason there is none. Damage in an
// entry and a model that cannot be written are ordinary outcomes, not exceptions; the reason
// is a short phrase about the entry ("frame 3 ends early") that the caller puts after the
// entry's name.

#include <optional>
#include <string>
#include <utility>

// The reason a format function has no value; converts to a Result of any type.
struct Problem {
    std::string reason;
};

template <class T>
struct Result {
    Result(T result) : value(std::move(result)) {}
    Result(Problem failure) : problem(std::move(failure.reason)) {}

    explicit operator bool() const { return value.has_value(); }

    std::optional<T> value;
    std::string problem;  // empty when there is a value
};
