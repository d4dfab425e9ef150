#include "shape_params.h"

std::vector<ParamSpec> paramSpecs(const ShapeInfo& shape)
{
    std::vector<ParamSpec> specs;
    for (const ShapeParam& p : shape.params) {
        for (int c = 0; c < p.components; c++) {
            ParamSpec s{p.name, p.defaults[c], p.min, p.max, p.step, p.kind != ParamKind::Real, c, p.components, {}};
            for (const char* name : p.choices)
                s.choices.push_back(name);
            specs.push_back(std::move(s));
        }
    }
    return specs;
}
