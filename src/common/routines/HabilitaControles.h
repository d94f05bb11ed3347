#pragma once

class QWidget;

// Enables or disables a screen's edit controls, depth first in child order: single-line edits
// become read-only (they stay enabled); buttons, check boxes, radio groups, combo boxes, date
// edits, other editors and grids get their enabled state set; labels, panels and pages are left
// as they are.
void HabilitaControles(QWidget *container, bool habilita);
