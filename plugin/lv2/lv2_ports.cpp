#include "plugin/lv2/lv2_ports.h"

#include "instrument/parameter_catalogue.h"

namespace lv2port {

PortKind portKind(int parameter) {
    switch (kParameterCatalogue[parameter].kind) {
    case ParameterKind::toggle: return PortKind::Toggle;
    case ParameterKind::stepped: return PortKind::Steps;
    default: return PortKind::Continuous;
    }
}

int scalePointCount(int parameter) { return kParameterCatalogue[parameter].steps; }

ScalePoint scalePoint(int parameter, int point) { return {stepValue(parameter, point), stepLabel(parameter, point)}; }

} // namespace lv2port
