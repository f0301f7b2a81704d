#pragma once
#include <mutex>

namespace dafrel {

// The managed database state: one lock around an optional open connection.
class DbState {
public:
    std::mutex mutex;
};

}  // namespace dafrel
