// The explorer's parameter model: ranges, steps, clamping, selection and file names,
// alone and over every parameter of primgen's catalog.
#include "param_model.h"
#include "shape_params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace prim;

namespace {

// The values after the name are default, lowest, highest, step and a whole-number flag. The tests
// lean on radius stopping at 0.001 rather than at 0.
const ParamRow radius{"radius", 1.0, 0.001, 100.0, 0.01, false};
const ParamRow density{"density", 100, 4, 1e8, 1, true};
const ParamRow twist{"twist", 0.9, -10.0, 10.0, 0.05, false};
// This is the first half of a two-part parameter; the file name test copies it and sets component
// to 1 to make the second half.
const ParamRow angleFrom{"theta", 2.0, -12.5663706, 12.5663706, 0.01, false, 0, 2};

TEST(PrimviewParams, StepsMoveByTheStepAndClampToTheRange)
{
    struct Case {
        const ParamRow* row;
        double value;
        int steps;
        double expected;
    } const cases[] = {
        {&radius, 1.0, 1, 1.01},
        {&radius, 1.0, -10, 0.9},
        {&radius, 1.1, 10, 1.2},          // no 1.2000000000000002
        {&radius, 0.005, -1, 0.001},      // clamped at the bottom
        {&radius, 99.995, 1, 100.0},      // clamped at the top
        {&radius, 100.0, 10, 100.0},
        {&density, 100, 1, 101},
        {&density, 5, -10, 4},
        {&density, 1e8, 10, 1e8},
        {&twist, 0.9, 3, 1.05},
        {&twist, -9.99, -1, -10.0},
        {&angleFrom, 6.2831853, 1, 6.2931853},  // the decimals of the value are kept
        {&radius, std::numeric_limits<double>::quiet_NaN(), 1, 0.001},
    };
    // Results are compared exactly, so a sum one bit off its decimal fails: 1.1 plus ten steps of
    // 0.01 must be the very double that 1.2 reads as. A NaN comes back as the lowest value of the
    // range.
    for (const Case& c : cases)
        EXPECT_EQ(steppedValue(*c.row, c.value, c.steps), c.expected)
            << c.row->name << " " << c.value << " by " << c.steps;
}

TEST(PrimviewParams, ManySmallStepsStayOnTheDecimalGrid)
{
    double v = 0.0;
    const ParamRow s{"x", 0.0, -100.0, 100.0, 0.1, false};
    // Each result feeds the next call, so rounding errors would pile up: adding 0.1 ten times in
    // plain doubles gives 0.9999999999999999, not 1.
    for (int k = 1; k <= 100; k++) {
        v = steppedValue(s, v, 1);
        EXPECT_EQ(compactNumber(s, v), compactNumber(s, k / 10.0)) << "after " << k << " steps";
    }
}

TEST(PrimviewParams, SelectionWrapsRoundBothEnds)
{
    ParamState p = defaultParams({radius, density, twist});
    EXPECT_EQ(p.selected, 0u);
    EXPECT_EQ(p.values, (std::vector<double>{1.0, 100, 0.9}));
    moveSelection(p, -1);
    EXPECT_EQ(p.selected, 2u);
    moveSelection(p, 1);
    EXPECT_EQ(p.selected, 0u);
    // A move longer than the list must wrap more than once: from row 0 of three, 7 modulo 3 gives
    // row 1.
    moveSelection(p, 7);
    EXPECT_EQ(p.selected, 1u);
}

TEST(PrimviewParams, NumbersAreShortExactAndNeverInExponentForm)
{
    struct Case {
        double value;
        const char* text;
    } const cases[] = {
        {1.0, "1"}, {0.5, "0.5"}, {-2.25, "-2.25"}, {6.2831853, "6.2831853"}, {-0.0, "0"},
        {1e-7, "0.0000001"}, {1e8, "100000000"}, {0.1 + 0.2, "0.30000000000000004"},
    };
    // Some of these values, such as 1e8 and -2.25, lie outside radius's range, so formatting must
    // not clamp them.
    for (const Case& c : cases) {
        EXPECT_EQ(compactNumber(radius, c.value), c.text);
        // The text has to read back as the same double, which is why 0.1 + 0.2 keeps all its 17
        // digits. Negative zero passes as "0" because the two zeros compare equal.
        EXPECT_EQ(std::stod(compactNumber(radius, c.value)), c.value);
    }
}

TEST(PrimviewParams, FileNamesNameTheShapeAndTheParametersOffTheirDefaults)
{
    ParamState p = defaultParams({radius, density});
    EXPECT_EQ(exportFileName("sphere", p, "ply"), "sphere.ply");
    p.values[1] = 20;
    EXPECT_EQ(exportFileName("sphere", p, "ply"), "sphere_density20.ply");

    ParamRow to = angleFrom;
    to.component = 1;
    to.defaultValue = -1.5;
    ParamRow method{"method", 1, 0, 1, 1, true};
    method.choices = {"quads", "triangles"};
    p = defaultParams({angleFrom, to, method});
    p.values[1] = -1;  // one component off its default: the whole range is named
    EXPECT_EQ(exportFileName("wedge", p, "obj"), "wedge_theta2x-1.obj");
    p.values[2] = 0;
    EXPECT_EQ(exportFileName("wedge", p, "obj"), "wedge_theta2x-1_methodquads.obj");
    EXPECT_EQ(paramText(p, 0), "2,-1");
    EXPECT_EQ(paramText(p, 2), "quads");

    // Nothing in a name can lead out of the current folder.
    p = defaultParams({ParamRow{"a/b c", 1, 0, 2, 1, true}});
    p.values[0] = 2;
    EXPECT_EQ(exportFileName("../x", p, "p/ng"), "..-x_a-b-c2.p-ng");
    EXPECT_EQ(exportFileName("..", ParamState{}, "png"), "shape.png");

    // A name past 255 bytes is cut to 255, its end a hash of the whole, so that
    // names that differ only past the cut still differ.
    const std::string a = exportFileName(std::string(300, 's') + "a", ParamState{}, "ply");
    const std::string b = exportFileName(std::string(300, 's') + "b", ParamState{}, "ply");
    EXPECT_EQ(a.size(), 255u);
    EXPECT_EQ(b.size(), 255u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.substr(0, 242), std::string(242, 's'));
    EXPECT_EQ(a.substr(242, 1), "-");
    EXPECT_EQ(a.substr(251), ".ply");
    EXPECT_EQ(exportFileName(std::string(251, 's'), ParamState{}, "ply"), std::string(251, 's') + ".ply");
}

// Every parameter of every catalog shape: a default inside its range, steps that
// stop at the ends, and file names of safe characters only.
TEST(PrimviewParams, EveryCatalogParameterStepsWithinItsRange)
{
    for (const ShapeInfo& shape : shapeCatalog()) {
        const std::vector<ParamRow> rows = paramRows(shape);
        std::size_t components = 0;
        for (const Field& f : shape.fields)
            components += std::size_t(f.components);
        ASSERT_EQ(rows.size(), components) << shape.name;
        ParamState p = defaultParams(rows);
        for (std::size_t k = 0; k < rows.size(); k++)
            EXPECT_EQ(p.values[k], fieldValue(shape, shape.defaults, rows[k].field, rows[k].component))
                << shape.name << " " << rows[k].name;
        for (const ParamRow& s : rows) {
            EXPECT_GE(s.defaultValue, s.min) << shape.name << " " << s.name;
            EXPECT_LE(s.defaultValue, s.max) << shape.name << " " << s.name;
            EXPECT_GT(s.step, 0.0) << shape.name << " " << s.name;
            EXPECT_EQ(steppedValue(s, s.max, 10), s.max) << shape.name << " " << s.name;
            EXPECT_EQ(steppedValue(s, s.min, -10), s.min) << shape.name << " " << s.name;
            const double up = steppedValue(s, s.defaultValue, 1);
            EXPECT_TRUE(up > s.defaultValue || s.defaultValue == s.max) << shape.name << " " << s.name;
            if (s.integer) {
                EXPECT_EQ(up, std::round(up)) << shape.name << " " << s.name;
            }
        }
        const std::string name = exportFileName(shape.name, p, "ply");
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-"),
                  std::string::npos) << name;
        EXPECT_EQ(name, std::string(shape.name) + ".ply") << "every value at its default";
    }
}

} // namespace

// A single-precision field shows and steps as its float reads: the cone's top
// at 0.6f steps to 0.7, not to 0.700000023842, and names its file so.
TEST(PrimviewParams, SinglePrecisionRowsStepAsTheyRead)
{
    const ShapeInfo& cone = *findShape("cone");
    ParamState p = defaultParams(paramRows(cone));
    std::size_t y = 0;
    while (!(p.rows[y].name == "top" && p.rows[y].component == 1))
        y++;
    EXPECT_EQ(compactNumber(p.rows[y], p.values[y]), "0.6");
    p.values[y] = steppedValue(p.rows[y], p.values[y], 1);
    EXPECT_EQ(compactNumber(p.rows[y], p.values[y]), "0.7");
    EXPECT_EQ(std::get<ConeShape>(shapeValues(cone, p).record).top.y, 0.7f);
    EXPECT_EQ(exportFileName("cone", p, "ply"), "cone_top0x0.7x0.ply");
}
