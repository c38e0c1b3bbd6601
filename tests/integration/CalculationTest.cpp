// The shared steps of a calculation: the fields converted in the window's order with
// the first failure winning, the count refusal, and the result's format.
#include <array>
#include <string>

#include <gtest/gtest.h>

#include "integration/Calculation.h"
#include "platform/Exceptions.h"

namespace {

using quadint::ConvertFields;
using quadint::FieldTexts;

// The message of the error ConvertFields raises, or "" when it raises none.
std::string ConversionError(const FieldTexts& fields, char separator = '.') {
    try {
        ConvertFields(fields, separator);
    } catch (const platform::EConvertError& e) {
        return e.what();
    }
    return "";
}

TEST(ConvertFields, InitialTextsGiveTheDefaultSquare) {
    const auto in = ConvertFields(FieldTexts{}, '.');
    const quadint::Corners& p = in.corners;
    EXPECT_EQ((std::array{p.x1, p.y1, p.x2, p.y2, p.x3, p.y3, p.x4, p.y4}),
              (std::array<long double, 8>{1, 1, 1, -1, -1, -1, -1, 1}));
    EXPECT_EQ(in.XCount, 10u);
    EXPECT_EQ(in.YCount, 10u);
}

TEST(ConvertFields, EachTextGoesToItsOwnField) {
    FieldTexts f{"1.5", "2.5", "3.5", "4.5", "5.5", "6.5", "7.5", "8.5", "$10", " 7"};
    const auto in = ConvertFields(f, '.');
    const quadint::Corners& p = in.corners;
    EXPECT_EQ((std::array{p.x1, p.y1, p.x2, p.y2, p.x3, p.y3, p.x4, p.y4}),
              (std::array<long double, 8>{1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5}));
    EXPECT_EQ(in.XCount, 16u);
    EXPECT_EQ(in.YCount, 7u);
}

TEST(ConvertFields, UsesTheGivenDecimalSeparator) {
    FieldTexts f;
    f.x1 = "0,25";
    EXPECT_EQ(ConvertFields(f, ',').corners.x1, 0.25L);
    EXPECT_EQ(ConversionError(f, '.'), "'0,25' is not a valid floating point value");
}

// The window converts y4, x4, y3, x3, y2, x2, y1, x1, then YCount, XCount; the first
// bad text is the one reported.
TEST(ConvertFields, FirstBadFieldInTheWindowsOrderIsReported) {
    const std::string kBadFloat = " is not a valid floating point value";
    struct Case {
        FieldTexts fields;
        std::string message;
    };
    FieldTexts y4AndX1, x1AndYCount, y1AndX2, countsBoth, xCountOnly;
    y4AndX1.y4 = "y4!", y4AndX1.x1 = "x1!";
    x1AndYCount.x1 = "abc", x1AndYCount.YCount = "def";
    y1AndX2.y1 = "1..", y1AndX2.x2 = "2..";
    countsBoth.XCount = "ten", countsBoth.YCount = "eleven";
    xCountOnly.XCount = "10 ";
    const Case cases[] = {
        {y4AndX1, "'y4!'" + kBadFloat},
        {x1AndYCount, "'abc'" + kBadFloat},
        {y1AndX2, "'2..'" + kBadFloat},
        {countsBoth, "'eleven' is not a valid integer value"},
        {xCountOnly, "'10 ' is not a valid integer value"},
    };
    for (const Case& c : cases) EXPECT_EQ(ConversionError(c.fields), c.message);
}

TEST(ConvertFields, NegativeCountsAreRefusedWithTheirWholeText) {
    FieldTexts negativeY, negativeX, negativeYBadX;
    negativeY.YCount = "  -5";
    negativeX.XCount = "-$1";
    negativeYBadX.YCount = "-1", negativeYBadX.XCount = "abc";
    EXPECT_EQ(ConversionError(negativeY), "'  -5' is not a valid count: it must be at least 1");
    EXPECT_EQ(ConversionError(negativeX), "'-$1' is not a valid count: it must be at least 1");
    // Refused as soon as it is converted, before XCount is looked at.
    EXPECT_EQ(ConversionError(negativeYBadX), "'-1' is not a valid count: it must be at least 1");
}

TEST(ConvertFields, ZeroCountsPassToTheIntegration) {
    FieldTexts f;
    f.XCount = "0", f.YCount = "-0";
    const auto in = ConvertFields(f, '.');
    EXPECT_EQ(in.XCount, 0u);
    EXPECT_EQ(in.YCount, 0u);
}

TEST(FormatResult, GeneralFormatExamples) {
    const struct {
        long double value;
        const char* text;
    } cases[] = {
        {4, "4"},
        {1.0L / 3, "0.333333333333333"},
        {2.0L / 3, "0.666666666666667"},
        {0.0001L, "0.0001"},
        {0.00001L, "1E-5"},
        {1E15L, "1E15"},
        {-1.36L, "-1.36"},
        {0, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(quadint::FormatResult(c.value, '.'), c.text);
    EXPECT_EQ(quadint::FormatResult(1.36L, ','), "1,36");
}

}  // namespace
