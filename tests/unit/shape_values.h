#pragma once
// A catalog shape's values from its defaults and options written as on
// primgen's command line, for the tests.
#include "field_text.h"
#include "shape_catalog.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace prim::tests {

inline ShapeValues valuesOf(const char* name, const std::vector<std::pair<const char*, const char*>>& options)
{
    const ShapeInfo& shape = *findShape(name);
    ShapeValues v = shape.defaults;
    for (const auto& [field, text] : options) {
        const int f = findField(shape, field);
        EXPECT_GE(f, 0) << field;
        EXPECT_EQ(parseField(shape, v, std::size_t(f), text), "") << field << " " << text;
    }
    return v;
}

} // namespace prim::tests
