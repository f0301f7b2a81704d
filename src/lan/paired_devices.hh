#pragma once
// The devices the page lets in, as the host knows them. A request the page's router would refuse
// for its token is answered at the host, so guests on the shop's Wi-Fi cannot keep the till's
// page busy while the paired phones wait.
#include <string>

namespace dafrel::lan {

class PairedDevices {
  public:
    virtual ~PairedDevices() = default;
    // An unrevoked tablet whose token has this hash (lower-case hexadecimal SHA-256).
    virtual bool knows_tablet(const std::string& token_hash) = 0;
    // A till with this device id, revoked or not: the page tells a revoked till so itself.
    virtual bool knows_till(const std::string& device_id) = 0;
};

}  // namespace dafrel::lan
