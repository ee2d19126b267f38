#include "platform/registry/PendingChanges.h"

namespace velkaro {

void PendingChanges::append(RegistryChanges changes) {
    for (auto& change : changes) {
        if (change.op != RegistryChange::Op::DeleteValue) {
            const std::string& path = change.key.path;
            for (std::size_t i = 0; i < path.size(); ++i) {
                if (path[i] == '\\') {
                    madeToExist_.insert(KeyName{change.key.root, path.substr(0, i)});
                }
            }
            madeToExist_.insert(KeyName{change.key.root, ""});
            madeToExist_.insert(change.key);
        }
        byKey_[change.key].push_back(changes_.size());
        changes_.push_back(std::move(change));
    }
}

void PendingChanges::overlay(KeyView& view, const KeyName& key) const {
    if (madeToExist_.contains(key)) {
        view.exists = true;
    }
    auto it = byKey_.find(key);
    if (it == byKey_.end()) {
        return;
    }
    for (std::size_t index : it->second) {
        const RegistryChange& change = changes_[index];
        switch (change.op) {
            case RegistryChange::Op::CreateKey:
                break;
            case RegistryChange::Op::SetValue:
                view.values.insert_or_assign(change.name, change.value);
                break;
            case RegistryChange::Op::DeleteValue:
                view.values.erase(change.name);
                break;
        }
    }
}

RegistryChanges PendingChanges::take() {
    RegistryChanges out = std::move(changes_);
    *this = PendingChanges{};
    return out;
}

}  // namespace velkaro
