#include "shape_params.h"

std::vector<ParamRow> paramRows(const prim::ShapeInfo& shape)
{
    std::vector<ParamRow> rows;
    for (std::size_t f = 0; f < shape.fields.size(); f++) {
        const prim::Field& field = shape.fields[f];
        for (int c = 0; c < field.components; c++) {
            ParamRow row{field.name, field.defaults[c], field.min, field.max, field.step,
                         field.kind != prim::FieldKind::Real, c, field.components, field.single, f, {}};
            for (const char* name : field.choices)
                row.choices.push_back(name);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

prim::ShapeValues shapeValues(const prim::ShapeInfo& shape, const ParamState& state)
{
    prim::ShapeValues values = shape.defaults;
    for (std::size_t k = 0; k < state.rows.size() && k < state.values.size(); k++)
        prim::setFieldValue(shape, values, state.rows[k].field, state.rows[k].component, state.values[k]);
    return values;
}
