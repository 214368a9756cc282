#include "sim/model/switcher_model.h"

namespace lumtor::sim {

Bytes SwitcherModel::receive(const Bytes&, int) { return {}; }

}  // namespace lumtor::sim
