// libFuzzer's entry point for one fuzz target, chosen when the program is built
// (PLOMVEX_FUZZ_TARGET names the function). Built with clang only.
#include "fuzz_targets.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    plomvex::fuzz::PLOMVEX_FUZZ_TARGET(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
