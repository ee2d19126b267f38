#pragma once

#include <stop_token>

namespace velkaro {

// A stop token that is requested as soon as either of two others is: a notice ends when
// its own thread is stopped or when the program closes.
class EitherStop {
public:
    EitherStop(const std::stop_token& a, const std::stop_token& b)
        : onA_(a, Request{&source_}), onB_(b, Request{&source_}) {}
    EitherStop(const EitherStop&) = delete;
    EitherStop& operator=(const EitherStop&) = delete;

    [[nodiscard]] std::stop_token token() const { return source_.get_token(); }

private:
    struct Request {
        std::stop_source* source;
        void operator()() const { source->request_stop(); }
    };
    std::stop_source source_;
    std::stop_callback<Request> onA_;
    std::stop_callback<Request> onB_;
};

}  // namespace velkaro
