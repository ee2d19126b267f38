/*
 * Translates an event category to and from its log letter, its mask bit and its display name.
 * letterOf() and categoryFromLetter() must stay inverses, or lines already in a log lose their
 * category when read.
 */
#include "records/EventCategory.h"

namespace velkaro {

char letterOf(EventCategory category) {
    switch (category) {
        case EventCategory::Information:
            return 'I';
        case EventCategory::Problem:
            return 'P';
        case EventCategory::Condition:
            return 'C';
        case EventCategory::Action:
            return 'A';
    }
    // Reached only by a value outside the enumerators; categoryFromLetter() maps '?' to none.
    return '?';
}

// The bit follows the order of the enumerators: Information 1, Problem 2, Condition 4, Action 8.
// Reordering them would change what a stored mask selects.
std::uint32_t bitOf(EventCategory category) {
    return 1U << static_cast<unsigned>(category);
}

std::string_view nameOf(EventCategory category) {
    switch (category) {
        case EventCategory::Information:
            return "Information";
        case EventCategory::Problem:
            return "Problem";
        case EventCategory::Condition:
            return "Condition";
        case EventCategory::Action:
            return "Action";
    }
    return "";
}

// Case matters: 'P' is Problem, 'p' is none.
std::optional<EventCategory> categoryFromLetter(char letter) {
    switch (letter) {
        case 'I':
            return EventCategory::Information;
        case 'P':
            return EventCategory::Problem;
        case 'C':
            return EventCategory::Condition;
        case 'A':
            return EventCategory::Action;
        default:
            return std::nullopt;
    }
}

}  // namespace velkaro
