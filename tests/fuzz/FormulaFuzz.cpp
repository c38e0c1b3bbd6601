// Arbitrary bytes as a formula: compile, evaluate a compiled tree at a few points,
// release it. Errors are the expected outcome for most inputs; crashes, leaks and
// undefined behaviour are the findings.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formula/Valfxy.h"
#include "platform/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Valfxy::ElemDrzewa* tree = nullptr;
    try {
        Valfxy::SkladniaFun(text, tree);
    } catch (const platform::Exception&) {
        if (tree) __builtin_trap();  // the output link is assigned only on success
        return 0;
    }
    if (!tree) __builtin_trap();
    constexpr long double kPoints[][2] = {{0, 0},        {1, -1},   {0.5L, 3}, {-1e300L, 1e-300L},
                                          {1e4000L, -2}, {-0.0L, 7}};
    for (const auto& p : kPoints) {
        try {
            Valfxy::ValFun(tree, p[0], p[1]);
        } catch (const platform::EMathError&) {
        }
    }
    Valfxy::UsunFun(tree);
    return 0;
}
