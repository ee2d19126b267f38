#pragma once

#include <string_view>

namespace velkaro {

// None: a message box without an icon.
enum class PromptIcon { Error, Warning, Information, Question, None };
enum class PromptButtons { Ok, OkCancel, YesNo };
enum class PromptAnswer { Ok, Cancel, Yes, No };

// Modal message boxes with the caption "Velkaro". A call blocks the calling thread until
// the operator answers; a view that is closing answers at once (Ok, Cancel or No).
class Prompt {
public:
    virtual ~Prompt() = default;
    virtual PromptAnswer show(std::string_view text, PromptIcon icon,
                              PromptButtons buttons = PromptButtons::Ok) = 0;
};

}  // namespace velkaro
