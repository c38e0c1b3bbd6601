// EXP's bits at points on both of its paths, up to the denormals and 0, computed
// independently with mpmath (tests/formula/ExpGolden.py prints the rows): the checked
// EXP and its unchecked twin must both give them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace exp_golden {

struct Row {
    long double x;
    std::uint16_t signAndExponent;  // the bits of EXP(x): the top 16 of the 80
    std::uint64_t mantissa;         // and the 64 below them

    long double Expected() const {
        long double v = 0;
        std::memcpy(&v, &mantissa, sizeof mantissa);
        std::memcpy(reinterpret_cast<char*>(&v) + sizeof mantissa, &signAndExponent,
                    sizeof signAndExponent);
        return v;
    }
};

// "4000:ADF85458A2BB4A9B": the bits as the rows write them, for a failure's message.
inline std::string BitsText(long double v) {
    std::uint64_t mantissa = 0;
    std::uint16_t signAndExponent = 0;
    std::memcpy(&mantissa, &v, sizeof mantissa);
    std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&v) + sizeof mantissa,
                sizeof signAndExponent);
    char text[32];
    std::snprintf(text, sizeof text, "%04X:%016llX", static_cast<unsigned>(signAndExponent),
                  static_cast<unsigned long long>(mantissa));
    return text;
}

inline constexpr Row kRows[] = {
    {0, 0x3FFF, 0x8000000000000000},
    {1, 0x4000, 0xADF85458A2BB4A9B},
    {0x1.62e42fefa39ef356p-2L, 0x3FFF, 0xB504F333F9DE6484},
    {0.693359375, 0x4000, 0x8006F43470C14381},
    {0x1.79ca10c9242235d6p-67L, 0x3FFF, 0x8000000000000000},
    {-100, 0x3F6E, 0xD460F8A7157AE54A},
    {700, 0x43F0, 0xECA2EFA7C76471E9},
    {5000, 0x5C2C, 0xB1EF4B7BF715D08B},
    {-5000, 0x23D1, 0xB8284B537225ED47},
    {11000, 0x7DFC, 0xC838961A26B2AA74},
    {11090.5, 0x7E7F, 0x93FD4FAC511D5688},
    {11356, 0x7FFE, 0x97AE01B5ED4A4C85},
    {11356.5, 0x7FFE, 0xFA13DBA329DD75C2},
    {-11300, 0x0050, 0xBAE3966C2032F9DC},
    {-11356, 0x0000, 0x36022FBAC6CAF2E2},
    {-11360, 0x0000, 0x00FD3C45AC0E26D5},
    {-11390, 0x0000, 0x0000000000001A0E},
    {-11399, 0x0000, 0x0000000000000001},
    {-11400, 0x0000, 0x0000000000000000},
};

}  // namespace exp_golden
