// The global trigger values written from a trigger set in one commit.
#include <gtest/gtest.h>

#include "base/AppSettings.h"
#include "platform/registry/RegistryStore.h"
#include "rules/RuleStore.h"
#include "rules/TriggerSettings.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

TEST(TriggerSettingsTest, TheTwelveValuesGoInTheirStoredOrderAndReadBackAsTheSet) {
    // Each resource gets a value of its own, from 100 upward in kAllResources order, so two fields
    // swapped on the way would make the comparisons below fail.
    TriggerSet set;
    std::uint32_t v = 100;
    for (ResourceKind kind : kAllResources) {
        set[kind] = v++;
    }
    // 4294967295 is the largest 32-bit unsigned value, so a narrower type anywhere in the save or
    // the reads would change it.
    set[ResourceKind::NetworkTotal] = 4294967295U;
    const SettingWrites writes = globalTriggerWrites(set);
    std::vector<SettingId> order;
    for (const auto& w : writes.writes()) {
        order.push_back(w.id);
    }
    using S = SettingId;
    EXPECT_EQ(order,
              (std::vector<SettingId>{S::MemUsedTrig, S::MemPagesTrig, S::MemPagefileTrig,
                                      S::DiskReadTrig, S::DiskWriteTrig, S::DiskTotalTrig,
                                      S::CpuLoadTrig, S::CpuProcessTrig, S::CpuThreadTrig,
                                      S::NetworkRxTrig, S::NetworkTxTrig, S::NetworkTotalTrig}));

    test::TempDir dir;
    RegistryStore store(dir.path());
    AppSettings settings;
    settings.load(store);
    // Fatal on failure, because the two reads below mean nothing unless the save went through.
    ASSERT_TRUE(settings.save(store, writes));
    EXPECT_EQ(globalTriggersOf(settings), set);
    // The same values again through RuleStore, which reads from the store and does not use the
    // settings object.
    EXPECT_EQ(RuleStore(store).readGlobalTriggers(), set);
}

}  // namespace
}  // namespace velkaro
