/*
 * Reads whole numbers from line edits and turns bad entries away. parse() sorts the text into a
 * number, no number, or one too large for 64 bits. integerIn() reduces that to an optional and
 * stays silent, while readInteger() also checks the range and goes through refuse() to show the
 * message.
 */
#include "ui/IntegerBox.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <charconv>

#include "base/Prompt.h"

namespace velkaro::ui {

std::string integerRangeMessage(std::int64_t low, std::int64_t high) {
    return "Please enter an integer between " + std::to_string(low) + " and " +
           std::to_string(high) + ".";
}

void acceptDigitsOnly(QLineEdit* box) {
    // The validator matches the whole text, so the pattern needs no anchors. The star also admits
    // an empty box, which parse() later reports as NoNumber.
    static const QRegularExpression digits(QStringLiteral("[0-9]*"));
    // setValidator() takes no ownership; the box deletes the validator as its parent.
    box->setValidator(new QRegularExpressionValidator(digits, box));
}

namespace {

enum class Parsed { Number, NoNumber, TooLarge };

Parsed parse(const QLineEdit* box, std::int64_t& value) {
    const std::string text = box->text().trimmed().toStdString();
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);  // from_chars takes a minus sign but not a plus
        // Without this test "+-5" would be read as -5.
        if (!digits.empty() && digits.front() == '-') {
            return Parsed::NoNumber;
        }
    }
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    // "12a" stops at the letter and is no number. Twenty nines are consumed to the end despite the
    // overflow, so they reach the error test below and become TooLarge.
    if (digits.empty() || stop != end) {
        return Parsed::NoNumber;
    }
    return error == std::errc::result_out_of_range ? Parsed::TooLarge
           : error == std::errc()                  ? Parsed::Number
                                                   : Parsed::NoNumber;
}

std::nullopt_t refuse(QLineEdit* box, std::string_view message, Prompt& prompt) {
    prompt.show(message, PromptIcon::Warning);
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
    return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> integerIn(const QLineEdit* box) {
    std::int64_t value = 0;
    if (parse(box, value) != Parsed::Number) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int64_t> readInteger(QLineEdit* box, std::int64_t low, std::int64_t high,
                                        Prompt& prompt) {
    std::int64_t value = 0;
    switch (parse(box, value)) {
        case Parsed::NoNumber:
            return refuse(box, kIntegerMessage, prompt);
        // On overflow from_chars leaves value at 0, which could pass the range check below, so
        // this case is refused here.
        case Parsed::TooLarge:
            return refuse(box, integerRangeMessage(low, high), prompt);
        case Parsed::Number:
            break;
    }
    if (value < low || value > high) {
        return refuse(box, integerRangeMessage(low, high), prompt);
    }
    return value;
}

std::optional<std::uint32_t> readInteger(QLineEdit* box, SettingRange range, Prompt& prompt) {
    const auto value = readInteger(box, range.low, range.high, prompt);
    if (!value) {
        return std::nullopt;
    }
    // The value already lies within the range, so the cast keeps it as long as both bounds fit an
    // unsigned 32-bit number.
    return static_cast<std::uint32_t>(*value);
}

}  // namespace velkaro::ui
