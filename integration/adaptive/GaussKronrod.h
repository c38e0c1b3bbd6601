// The 10-point Gauss-Legendre rule on [-1, 1] and its 21-point Kronrod extension: the
// embedded pair the adaptive rule combines on each cell (CellRule.h).
//
// Derivation (GaussKronrod.py beside this file prints the table with mpmath, 36 digits):
// the Gauss nodes are the roots of the Legendre polynomial P_10; the Kronrod extension
// adds the 11 roots of the Stieltjes polynomial E_11, orthogonal to every polynomial of
// degree 10 or less with the weight P_10 on [-1, 1]; each rule's weights solve the moment
// equations on its nodes. Gauss integrates polynomials of degree 19 exactly, Kronrod those
// of degree 31. The Gauss nodes are every second Kronrod node, so the pair costs 21
// evaluations, and the difference of the two values estimates the error of the cruder.
// References: A. S. Kronrod, Nodes and Weights of Quadrature Formulas (1965); D. P. Laurie,
// Calculation of Gauss-Kronrod quadrature rules, Math. Comp. 66 (1997).
#pragma once

#include <array>
#include <cstddef>

namespace quadint::adaptive {

inline constexpr std::size_t kKronrodPoints = 21;
inline constexpr std::size_t kGaussPoints = 10;

// The nodes x >= 0, from the outermost in; Gauss nodes at the odd places (1, 3, ..., 9).
struct KronrodHalfRow {
    long double node, kronrodWeight, gaussWeight;  // gaussWeight 0: not a Gauss node
};
inline constexpr std::array<KronrodHalfRow, 11> kKronrodHalf{{
    // clang-format off
    {0.995657163025808080735527280689002848L, 0.0116946388673718742780643960621920484L, 0.0L},
    {0.973906528517171720077964012084452053L, 0.0325581623079647274788189724593897606L, 0.0666713443086881375935688098933317929L},
    {0.930157491355708226001207180059508346L, 0.0547558965743519960313813002445801764L, 0.0L},
    {0.865063366688984510732096688423493049L, 0.0750396748109199527670431409161900094L, 0.149451349150580593145776339657697332L},
    {0.780817726586416897063717578345042377L, 0.0931254545836976055350654650833663444L, 0.0L},
    {0.679409568299024406234327365114873576L, 0.10938715880229764189921059032580496L, 0.219086362515982043995534934228163192L},
    {0.562757134668604683339000099272694141L, 0.12349197626206585107795810983107416L, 0.0L},
    {0.433395394129247190799265943165784162L, 0.134709217311473325928054001771706833L, 0.269266719309996355091226921569469353L},
    {0.294392862701460198131126603103865566L, 0.142775938577060080797094273138717061L, 0.0L},
    {0.148874338981631210884826001129719985L, 0.147739104901338491374841515972068046L, 0.295524224714752870173892994651338329L},
    {0.0L, 0.149445554002916905664936468389821204L, 0.0L},
    // clang-format on
}};

// The whole rule in ascending order of the nodes: index k of kKronrodPoints.
struct GaussKronrodRule {
    std::array<long double, kKronrodPoints> node{};
    std::array<long double, kKronrodPoints> kronrodWeight{};
    std::array<long double, kKronrodPoints> gaussWeight{};  // 0 off the Gauss nodes
    std::array<std::size_t, kGaussPoints> gaussIndex{};     // the Gauss nodes' indices
};

constexpr GaussKronrodRule MakeGaussKronrodRule() {
    GaussKronrodRule r;
    constexpr std::size_t half = kKronrodPoints / 2;
    for (std::size_t k = 0; k < kKronrodPoints; ++k) {
        const std::size_t row = k <= half ? k : kKronrodPoints - 1 - k;
        const KronrodHalfRow& h = kKronrodHalf[static_cast<std::size_t>(row)];
        r.node[k] = k < half ? -h.node : h.node;
        r.kronrodWeight[k] = h.kronrodWeight;
        r.gaussWeight[k] = h.gaussWeight;
    }
    std::size_t g = 0;
    for (std::size_t k = 0; k < kKronrodPoints; ++k)
        if (r.gaussWeight[k] != 0) r.gaussIndex[g++] = k;
    return r;
}

inline constexpr GaussKronrodRule kGaussKronrod = MakeGaussKronrodRule();

}  // namespace quadint::adaptive
