#include "config/ConfigView.h"

namespace {

// Never destroyed: a view may be read while the process ends.
const DockConfig& UnboundDefaults() {
    static const DockConfig* defaults = new DockConfig();
    return *defaults;
}

}  // namespace

ConfigView::ConfigView() : live(&UnboundDefaults()) {}
