/*
 * Flattens a shape's field table into rows and writes the edited rows back by the field and
 * component numbers each one carries, so a state has to come from the same shape's rows.
 */
#include "shape_params.h"

std::vector<ParamRow> paramRows(const prim::ShapeInfo& shape)
{
    std::vector<ParamRow> rows;
    for (std::size_t f = 0; f < shape.fields.size(); f++) {
        const prim::Field& field = shape.fields[f];
        for (int c = 0; c < field.components; c++) {
            // Every kind but Real is marked integer, which makes steppedValue round to whole
            // numbers.
            ParamRow row{field.name, field.defaults[c], field.min, field.max, field.step,
                         field.kind != prim::FieldKind::Real, c, field.components, field.single, f, {}};
            if (field.kind == prim::FieldKind::Text || field.kind == prim::FieldKind::Points) {
                row.text = true;  // in a file name, as every row, only once changed
                row.defaultText = field.textDefault;
            }
            for (const char* name : field.choices)
                row.choices.push_back(name);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

prim::ShapeValues shapeValues(const prim::ShapeInfo& shape, const ParamState& state)
{
    // Starting from the defaults leaves a component as it was when the state holds no value for
    // its row.
    prim::ShapeValues values = shape.defaults;
    for (std::size_t k = 0; k < state.rows.size() && k < state.values.size(); k++) {
        if (state.rows[k].text)
            prim::setFieldText(shape, values, state.rows[k].field, k < state.texts.size() ? state.texts[k] : "");
        else
            prim::setFieldValue(shape, values, state.rows[k].field, state.rows[k].component, state.values[k]);
    }
    return values;
}
