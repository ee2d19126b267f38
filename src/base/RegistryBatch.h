#pragma once

#include "platform/registry/RegistryStore.h"

namespace velkaro {

// Groups every key this thread closes while the batch lives into one commit, so that a
// store function writing many keys (500 rules) replaces the file once.
//
//   RegistryBatch batch(store);
//   ... create, write and close keys ...
//   bool ok = batch.finish();   // or let the destructor commit
class RegistryBatch {
public:
    explicit RegistryBatch(RegistryStore& store) : store_(&store) { store_->beginBatch(); }
    ~RegistryBatch() { finish(); }
    RegistryBatch(const RegistryBatch&) = delete;
    RegistryBatch& operator=(const RegistryBatch&) = delete;

    // Commits now; false when the settings file could not be written. Later calls and
    // the destructor do nothing.
    bool finish() {
        if (store_ == nullptr) {
            return ok_;
        }
        ok_ = store_->endBatch();
        store_ = nullptr;
        return ok_;
    }

private:
    RegistryStore* store_;
    bool ok_ = true;
};

}  // namespace velkaro
