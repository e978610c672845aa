#pragma once
// The "Custom Fields" buttons of the Description, Pictures, Receipt and
// Disposition tabs, and the statistics SELECT the Statistics tab opens.
class frmCollection;

namespace arq {
void connectCustomFieldButtons(frmCollection& w);
}
