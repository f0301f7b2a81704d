// An asset table without index.html: a broken build the program must refuse to start with.
#include "asset_resolver.hh"

namespace dafrel {

std::span<const EmbeddedAsset> embedded_assets() { return {}; }

}  // namespace dafrel
