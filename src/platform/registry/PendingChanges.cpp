/*
 * Queues registry changes in order and shows how a key would look with them applied. append stores
 * each change in changes_, lists its position under its key in byKey_, and notes in madeToExist_
 * the keys that come into being. overlay replays one key's positions over a view, and take hands
 * over the queue and leaves the object empty.
 */
#include "platform/registry/PendingChanges.h"

namespace velkaro {

void PendingChanges::append(RegistryChanges changes) {
    // A key's writes come in runs: the key is looked up once a run.
    auto run = byKey_.end();
    bool runMadeToExist = false;
    for (auto& change : changes) {
        if (run == byKey_.end() || !(run->first == change.key)) {
            run = byKey_.try_emplace(change.key).first;
            runMadeToExist = madeToExist_.contains(change.key);
        }
        // A key made to exist brings all its parents with it.
        if (change.op != RegistryChange::Op::DeleteValue && !runMadeToExist) {
            const std::string& path = change.key.path;
            for (std::size_t i = 0; i < path.size(); ++i) {
                // For `A\B\C` this adds `A` and `A\B`; the root and the full path follow below.
                if (path[i] == '\\') {
                    madeToExist_.insert(KeyName{change.key.root, path.substr(0, i)});
                }
            }
            madeToExist_.insert(KeyName{change.key.root, ""});
            madeToExist_.insert(change.key);
            runMadeToExist = true;
        }
        // The size before the push is this change's index, which stays valid when the vector
        // grows.
        run->second.push_back(changes_.size());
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
            // madeToExist_ has already marked the key as existing.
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
