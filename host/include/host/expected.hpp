#pragma once

#include <string>
#include <utility>
#include <variant>

namespace host {

// A value or the display text of what went wrong. Dropping one unread is an error: a caller
// that means to ignore a failure says so.
template <class T> class [[nodiscard]] Expected {
  public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    static Expected failure(std::string text) {
        return Expected(std::in_place_index<1>, std::move(text));
    }

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(state_); }
    const T& value() const { return std::get<0>(state_); }
    const std::string& error() const { return std::get<1>(state_); }

  private:
    template <std::size_t I, class A>
    Expected(std::in_place_index_t<I> index, A&& arg) : state_(index, std::forward<A>(arg)) {}
    std::variant<T, std::string> state_;
};

struct Done {};

// Success with nothing to give back, or a failure text.
using Status = Expected<Done>;

inline Status success() { return Status(Done{}); }
inline Status failure(std::string text) { return Status::failure(std::move(text)); }

} // namespace host
