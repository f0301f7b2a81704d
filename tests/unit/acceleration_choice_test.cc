// Which web views composite on the GPU: only where the machine's GL is a real driver.
#include "platform/linux/shell/acceleration_choice.hh"

#include <gtest/gtest.h>

namespace dafrel::shell {
namespace {

// One renderer text as the GL driver might report it, paired with the acceleration the shell
// should choose for it.
struct RendererCase {
    const char* renderer;
    Acceleration expected;
};

class AccelerationChoice : public testing::TestWithParam<RendererCase> {};

TEST_P(AccelerationChoice, FollowsTheRenderer) {
    // The renderer text is streamed on failure so that a failing row shows which renderer it was.
    EXPECT_EQ(acceleration_for_renderer(GetParam().renderer), GetParam().expected)
        << GetParam().renderer;
}

// Software rasterisers are recognised in any letter case ("LLVMPIPE") and as a suffix after a
// slash, and empty or blank text counts as software too. Only hardware driver names keep the
// engine's default.
INSTANTIATE_TEST_SUITE_P(
    Renderers, AccelerationChoice,
    testing::Values(RendererCase{"llvmpipe (LLVM 15.0.6, 256 bits)", Acceleration::never},
                    RendererCase{"Gallium 0.4 on softpipe", Acceleration::never},
                    RendererCase{"Mesa DRI Intel(R) Ivybridge / swrast", Acceleration::never},
                    RendererCase{"Software Rasterizer", Acceleration::never},
                    RendererCase{"LLVMPIPE", Acceleration::never},
                    RendererCase{"", Acceleration::never}, RendererCase{"  ", Acceleration::never},
                    RendererCase{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)",
                                 Acceleration::engine_default},
                    RendererCase{"AMD Radeon RX 580 (polaris10, LLVM 15.0.6, DRM 3.49)",
                                 Acceleration::engine_default},
                    RendererCase{"NVIDIA GeForce GT 710/PCIe/SSE2", Acceleration::engine_default}));

}  // namespace
}  // namespace dafrel::shell
