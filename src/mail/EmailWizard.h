#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mail/EmailSettingsStore.h"

namespace velkaro::mail {

// One check box of the Email Message Wizard: its label, what it adds to the subject, and
// its text in the body (either may be empty).
struct WizardBox {
    std::string_view label;
    std::string_view subject;
    std::string_view body;
};

// Boxes whose body texts stand together. The group is written only when a ticked box has
// a body text: its heading, the texts of the ticked boxes in order, and a line end. A
// group that strings its texts on one line ("Uptime: ... days, ... hours, ") drops the
// separator after the last text before that line end.
struct WizardGroup {
    std::string_view name;  // the frame around its boxes
    std::string_view heading;
    std::span<const WizardBox> boxes;
    bool oneLine = false;
};

struct WizardPage {
    std::string_view caption;
    std::span<const WizardGroup> groups;
    // One more line end after the groups when any of them was written.
    bool lineEndAfterGroups = false;
};

inline constexpr std::size_t kWizardPageCount = 3;

// The wizard's pages in order: Host, Settings, Resources.
std::span<const WizardPage> wizardPages();
// How many boxes a page has, over all its groups.
std::size_t boxCount(const WizardPage& page);

// The ticks of one page, a flag per box in the order of its groups and their boxes.
using WizardTicks = std::vector<bool>;
// The ticks of each page in page order; none for a page that was never shown.
using WizardChoices = std::array<std::optional<WizardTicks>, kWizardPageCount>;

// What one page adds to the subject and the body. Missing ticks count as unticked.
EmailTemplates pageFragments(const WizardPage& page, const WizardTicks& ticks);

// The template the wizard makes: the pages' subject fragments joined in page order, and
// their body fragments likewise, each without trailing blanks, tabs and line ends. A page
// never shown adds nothing.
EmailTemplates composeWizardTemplate(const WizardChoices& choices);

// `text` without the blanks, tabs, CRs and LFs at its end.
std::string withoutTrailingSpace(std::string text);

}  // namespace velkaro::mail
