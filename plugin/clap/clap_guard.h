#pragma once
// Every call a CLAP host makes into the module goes through one of these:
// nothing thrown inside reaches the host, which gets the call's failure
// answer instead.
#include <cstdio>
#include <exception>

namespace clapshell {

inline void reportFailure(const char* call, const char* what) {
    std::fprintf(stderr, "Aurivelle: host call %s failed%s%s\n", call, what ? ": " : "", what ? what : "");
}

template <typename Result, typename Body>
Result guarded(const char* call, Result failed, Body body) noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        reportFailure(call, e.what());
    } catch (...) {
        reportFailure(call, nullptr);
    }
    return failed;
}

template <typename Body>
void guardedVoid(const char* call, Body body) noexcept {
    try {
        body();
    } catch (const std::exception& e) {
        reportFailure(call, e.what());
    } catch (...) {
        reportFailure(call, nullptr);
    }
}

} // namespace clapshell
