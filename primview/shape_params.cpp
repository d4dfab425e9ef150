#include "shape_params.h"

using namespace prim;

std::vector<ParamRow> paramRows(const ShapeInfo& shape)
{
    std::vector<ParamRow> rows;
    for (const ShapeParam& p : shape.params) {
        for (int c = 0; c < p.components; c++) {
            ParamRow s{p.name, p.defaults[c], p.min, p.max, p.step, p.kind != ParamKind::Real, c, p.components, {}};
            for (const char* name : p.choices)
                s.choices.push_back(name);
            rows.push_back(std::move(s));
        }
    }
    return rows;
}
