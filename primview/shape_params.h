#pragma once
// The catalog's parameters of a shape as the explorer's rows: one row per component.

#include "param_model.h"
#include "shape_catalog.h"

std::vector<ParamRow> paramRows(const ShapeInfo& shape);
