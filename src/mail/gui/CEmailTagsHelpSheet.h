#pragma once

#include "ui/TagsHelpSheet.h"

namespace velkaro {

// The modeless "Email Tags Help" sheet: the tags a subject or body may hold, on three
// pages (Host, Settings, Resources, dialogs 174, 176, 178). It has no buttons of its own
// and is deleted when closed.
class CEmailTagsHelpSheet final : public ui::TagsHelpSheet {
    Q_OBJECT
public:
    explicit CEmailTagsHelpSheet(QWidget* owner);
};

}  // namespace velkaro
