#pragma once
// The catalog's fields of a shape as the explorer's rows, one row per component,
// and the rows' values as the shape's record.

#include "param_model.h"
#include "shape_catalog.h"

std::vector<ParamRow> paramRows(const prim::ShapeInfo& shape);
// The shape's values with every row's value set through the field table.
prim::ShapeValues shapeValues(const prim::ShapeInfo& shape, const ParamState& state);
