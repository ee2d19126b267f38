#include "platform/perf/PcpCalls.h"

#include <cstdlib>

#include "platform/perf/CallThread.h"
#include "platform/perf/ProcfsStatFiles.h"

namespace velkaro::perf::pcp {

namespace {

// Runs `call` with the context current on the call thread; false when the wait ended first,
// and the call's results must then be left alone. The call owns its copies and shared
// results; the context stays alive for it through `context`.
bool runOn(CallThread& thread, const ContextRef& context, std::chrono::milliseconds bound,
           std::function<int()> call, int& status) {
    auto result = std::make_shared<int>(PM_ERR_TIMEOUT);
    const bool ran = thread.run(
        [context, result, call = std::move(call)] {
            *result = context && pmUseContext(context->handle()) < 0 ? PM_ERR_NOCONTEXT : call();
        },
        bound);
    status = ran ? *result : PM_ERR_TIMEOUT;
    return ran;
}

// Runs `call` on the context's own thread, the context current there.
bool runOn(const ContextRef& context, std::chrono::milliseconds bound, std::function<int()> call,
           int& status) {
    if (!context) {
        status = PM_ERR_NOCONTEXT;
        return false;
    }
    return runOn(context->thread(), context, bound, std::move(call), status);
}

// A fetch's result whose waiter may have left: freed by whoever holds it last.
struct OwnedResult {
    pmResult* result = nullptr;
    ~OwnedResult() {
        if (result != nullptr) pmFreeResult(result);
    }
};

}  // namespace

Context::~Context() {
    const int handle = handle_;
    thread_->post([handle] { pmDestroyContext(handle); });
}

int newContext(const std::string& host, const std::shared_ptr<CallThread>& thread,
               std::chrono::milliseconds bound, ContextRef& out) {
    // libpcp waits on its sockets with select(): the stat files move out of its way.
    procfs::leaveLowDescriptorsToPcp();
    auto made = std::make_shared<ContextRef>();
    int status = PM_ERR_TIMEOUT;
    // A context made after its waiter left is destroyed with `made`, on the call thread. The
    // call holds the thread only through what it makes, so that it never owns its own thread.
    const std::weak_ptr<CallThread> weak = thread;
    const bool ran = runOn(
        *thread, nullptr, bound,
        [host, made, weak] {
            const int handle = pmNewContext(PM_CONTEXT_HOST, host.c_str());
            if (handle < 0) return handle;
            if (auto owner = weak.lock()) {
                *made = std::make_shared<const Context>(handle, std::move(owner));
            } else {
                pmDestroyContext(handle);  // nobody is left to use it
            }
            return handle;
        },
        status);
    if (ran && status >= 0) out = *made;
    return status;
}

int lookupNames(const ContextRef& context, const std::vector<std::string>& names,
                std::chrono::milliseconds bound, std::vector<NamedMetric>& out) {
    auto found = std::make_shared<std::vector<NamedMetric>>(names.size());
    int status = PM_ERR_TIMEOUT;
    const bool ran = runOn(
        context, bound,
        [names, found] {
            std::vector<const char*> texts;
            texts.reserve(names.size());
            for (const std::string& n : names) texts.push_back(n.c_str());
            std::vector<pmID> ids(names.size(), PM_ID_NULL);
            const int n = pmLookupName(static_cast<int>(texts.size()), texts.data(), ids.data());
            if (n < 0) return n;
            // The descriptors of every name found, in one more request.
            std::vector<pmID> known;
            for (pmID id : ids) {
                if (id != PM_ID_NULL) known.push_back(id);
            }
            std::vector<pmDesc> descs(known.size());
            const int d = known.empty() ? 0
                                        : pmLookupDescs(static_cast<int>(known.size()),
                                                        known.data(), descs.data());
            std::size_t k = 0;
            for (std::size_t i = 0; i < ids.size(); ++i) {
                NamedMetric& m = (*found)[i];
                m.id = ids[i];
                if (ids[i] == PM_ID_NULL) continue;
                const pmDesc& desc = descs[k++];
                if (d < 0) {
                    m.descStatus = d;  // the request failed, or its only metric did
                } else if (desc.pmid == PM_ID_NULL) {
                    m.descStatus = PM_ERR_PMID;
                } else {
                    m.descStatus = 0;
                    m.desc = desc;
                }
            }
            return n;
        },
        status);
    out = ran ? *found : std::vector<NamedMetric>(names.size());
    return status;
}

int instanceDomain(const ContextRef& context, pmInDom domain, std::chrono::milliseconds bound,
                   std::vector<std::pair<int, std::string>>& out) {
    auto list = std::make_shared<std::vector<std::pair<int, std::string>>>();
    int status = PM_ERR_TIMEOUT;
    const bool ran = runOn(
        context, bound,
        [domain, list] {
            int* ids = nullptr;
            char** names = nullptr;
            const int n = pmGetInDom(domain, &ids, &names);
            for (int i = 0; i < n; ++i) list->emplace_back(ids[i], names[i]);
            std::free(ids);
            std::free(names);
            return n;
        },
        status);
    out = ran ? *list : std::vector<std::pair<int, std::string>>{};
    return status;
}

int fetch(const ContextRef& context, const std::vector<pmID>& ids,
          const std::vector<ProfileEntry>& profile, std::chrono::milliseconds bound,
          pmResult*& out) {
    auto owned = std::make_shared<OwnedResult>();
    int status = PM_ERR_TIMEOUT;
    const bool ran = runOn(
        context, bound,
        [ids = ids, profile = profile, owned]() mutable {
            for (ProfileEntry& p : profile) {
                if (p.all) {
                    pmAddProfile(p.domain, 0, nullptr);
                    continue;
                }
                pmDelProfile(p.domain, 0, nullptr);
                if (!p.instances.empty()) {
                    pmAddProfile(p.domain, static_cast<int>(p.instances.size()),
                                 p.instances.data());
                }
            }
            return pmFetch(static_cast<int>(ids.size()), ids.data(), &owned->result);
        },
        status);
    out = nullptr;
    if (ran && status >= 0) std::swap(out, owned->result);
    return status;
}

std::chrono::milliseconds boundFromEnvironment(const char* variable,
                                               std::chrono::milliseconds fallback) {
    const char* text = std::getenv(variable);
    if (text == nullptr) return fallback;
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(seconds > 0) || seconds > 86400) return fallback;
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

}  // namespace velkaro::perf::pcp
