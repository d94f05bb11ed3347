#pragma once

class QWidget;

// Registers the addressing (F6), label lookup (F7) and box transfer (F12) screens with the
// pallet screen. Called once when the library loads.
void registerWarehouseScreens();

// Opens "Consulta Pallet" (the addresses holding allocated pallets) modally over `dono`.
void abreConsultaPallet(QWidget *dono);
