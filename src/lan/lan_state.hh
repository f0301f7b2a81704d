#pragma once
#include <mutex>

namespace dafrel {

// The shop-network state: pending replies, the request-id counter and the running server.
class LanState {
  public:
    std::mutex mutex;
};

}  // namespace dafrel
