#include "core/app/tool_actions.h"

namespace lumtor {

void ToolActions::ToolButton1Click() {}
void ToolActions::ToolButton2Click() {}
void ToolActions::ToolButton6Click() {}
void ToolActions::ToolButton7Click() {}
void ToolActions::ManualClick() {}

}  // namespace lumtor
