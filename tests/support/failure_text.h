#pragma once
// What a failing action reports, "kind: message" as the report's two lines give it, or
// "no error": tests compare it whole with the report they expect.

#include <functional>
#include <string>

#include "failure.h"

inline std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Failure& failure) {
        return failure.kind() + ": " + failure.what();
    }
    return "no error";
}
